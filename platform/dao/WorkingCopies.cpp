#include "platform/dao/WorkingCopies.h"

#include "platform/error/VbError.h"
#include "platform/files/Causes.h"
#include "platform/files/Leftovers.h"
#include "platform/files/NoNewPower.h"
#include "platform/files/SystemCalls.h"
#include "platform/files/Walk.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace dao {

namespace {

// Tags of the tools that build working copies.
const char *const kTags = "compact|repair|convert|bak|old|rebuild";
// Tags of the copies that take a file's place.
const char *const kBuilt = "compact|repair|convert";

const QRegularExpression kHex(QStringLiteral(R"(-([0-9a-f]{16})\.tmp$)"));

// ".<name>.<tag>-<hex>.tmp"
QString Hidden(const QString &name, const QString &tag, const QString &hex)
{
    return QStringLiteral(".%1.%2-%3.tmp").arg(name, tag, hex);
}

// The names Hidden gives name with one of tags and 16 hex digits; the tag
// and the digits are captured.
QRegularExpression HiddenNames(const QString &name, const QString &tags)
{
    return QRegularExpression(QStringLiteral(R"(^\.%1\.(%2)-([0-9a-f]{16})\.tmp$)")
                                  .arg(QRegularExpression::escape(name), tags));
}

// Puts the older backup at older back at the backup's name backup, over
// what a cut-off swap left there (the new backup: a second name of the file,
// or a copy of it), never a folder: one rename, or where the drive refuses
// renames the same steps as the swap's own undo. True when it has its name
// back.
bool PutBack(int dirFd, const QByteArray &older, const QByteArray &backup)
{
    struct stat st {};
    if (::fstatat(dirFd, older.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::fstatat(dirFd, backup.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return false;
    if (files::RenameOver(dirFd, older.constData(), backup.constData()) != 0)
        return false;
    ::fsync(dirFd);
    return true;
}

// Whether the file at entry is one a run on the database (whose stat is
// database) may have made: what the rule of no new power takes as the
// database's own (files::RefusalBeside: a regular file with no other name, as
// its copies and the older backup a swap set aside are, of the user's or of
// an account that may write the database itself, as a member of a club that
// compacted the club's file). Anything else at such a name was put there by
// someone else (another account that may write the folder): it says nothing
// of the user's runs, and is left alone, never put at the backup's name.
bool MadeByARun(int dirFd, const QByteArray &entry, const struct stat &database)
{
    struct stat st {};
    return ::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !files::RefusalBeside(st, database);
}

// A new hidden name for a working copy of the file called name (a name, no
// folder): ".<name>.<tag>-<16 hex digits>.tmp". tag says what builds it
// ("compact"). Random, not looked up: whoever makes a file by it makes it only
// where the name is free.
QString WorkingCopyName(const QString &name, const QString &tag)
{
    return Hidden(name, tag, QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

} // namespace

QString WorkingCopyTags() { return QLatin1String(kTags); }

QString BackupName(const QString &name)
{
    if (name.size() > 4 && name.at(name.size() - 4) == QLatin1Char('.')
        && !name.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive))
        return name.left(name.size() - 4) + QStringLiteral(".bak");
    return name + QStringLiteral(".bak");
}

BackupWorkingNames BackupWorkingNamesFor(const QString &name, const QString &copy)
{
    const QString hex = kHex.match(copy).captured(1);
    return {Hidden(name, QStringLiteral("bak"), hex), Hidden(name, QStringLiteral("old"), hex)};
}

QString MakeWorkingCopy(int dirFd, const QString &name, const QString &tag)
{
    int error = EEXIST;
    QString copy;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        copy = WorkingCopyName(name, tag);
        const int fd = files::Calls().openat(dirFd, QFile::encodeName(copy).constData(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // The umask can only take bits away; a umask of 0077 or 0022 alike
        // leaves the owner's alone. A file system without modes has none to
        // give.
        error = files::GiveMode(fd, 0600);
        ::close(fd);
        if (error == 0)
            return files::ThroughHandle(dirFd, copy);
        ::unlinkat(dirFd, QFile::encodeName(copy).constData(), 0);
    }
    RaiseError(75, files::FailureText(files::ThroughHandle(dirFd, copy), files::CauseOfAnyErrno(error)));
}

std::optional<files::Cause> WorkingCopyTaken(const QString &copy)
{
    struct stat seen {};
    return WorkingCopyTaken(copy, &seen);
}

std::optional<files::Cause> WorkingCopyTaken(const QString &copy, struct stat *seen)
{
    QString name;
    const int dirFd = files::HandleOf(copy, &name);
    struct stat &st = *seen;
    st = {};
    const int looked = dirFd >= 0 ? files::Calls().fstatat(dirFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW)
                                  : files::Calls().fstatat(AT_FDCWD, QFile::encodeName(copy).constData(), &st, AT_SYMLINK_NOFOLLOW);
    if (looked != 0) {
        st = {};
        return std::nullopt;
    }
    return files::RefusalOfOwn(st);
}

int RemoveStaleWorkingCopies(int dirFd, const QString &name)
{
    // The file's own working copies, ".<name>.<tag>-<hex>.tmp", and the
    // copy a repair rebuilds from one of them, "." before that name and
    // ".rebuild-<hex>.tmp" after it, each with the journal SQLite may have
    // left beside it. Never a name of another file's: a hidden database
    // ".<name>" beside it has copies "..<name>.<tag>-<hex>.tmp" of its own.
    const QString escaped = QRegularExpression::escape(name);
    const QRegularExpression pattern(
        QStringLiteral(R"(^(\.%1\.(%2)-[0-9a-f]{12,16}\.tmp|\.\.%1\.(%3)-[0-9a-f]{12,16}\.tmp\.rebuild-[0-9a-f]{16}\.tmp))"
                       R"((-journal|-wal|-shm)?$)")
            .arg(escaped, QLatin1String(kTags), QLatin1String(kBuilt)));
    const QList<QByteArray> found = leftovers::Matching(dirFd, QStringLiteral("."), pattern);

    // A run cut off while it put its copy in the file's place: where the copy
    // still stands, the file was not replaced and the older backup set aside
    // goes back; where it is gone, the swap finished and the older one goes.
    // Put back first, so that a cut here leaves what the next run needs.
    const QRegularExpression built = HiddenNames(name, QLatin1String(kBuilt));
    const QRegularExpression older = HiddenNames(name, QStringLiteral("old"));
    const QByteArray backup = QFile::encodeName(BackupName(name));
    struct stat database {};
    const bool databaseFound = ::fstatat(dirFd, QFile::encodeName(name).constData(), &database, AT_SYMLINK_NOFOLLOW) == 0;
    const auto ofARun = [&](const QByteArray &entry) { return databaseFound && MadeByARun(dirFd, entry, database); };
    QSet<QString> unfinished, aside, stuck;
    // Only a copy a run may have made marks it as unfinished: one planted at
    // a copy's name would otherwise put an older backup back over the newer
    // one of a swap that did finish.
    for (const QByteArray &entry : found)
        if (const QRegularExpressionMatch m = built.match(QFile::decodeName(entry));
            m.hasMatch() && ofARun(entry))
            unfinished.insert(m.captured(2));
    QSet<QByteArray> spared;   // put back, or left alone: not removed below
    for (const QByteArray &entry : found)
        if (const QRegularExpressionMatch m = older.match(QFile::decodeName(entry)); m.hasMatch()) {
            // Left alone, with nothing said: the user's own files are not
            // touched for it.
            if (!ofARun(entry)) {
                spared.insert(entry);
                continue;
            }
            if (!unfinished.contains(m.captured(2)))
                continue;   // the swap finished: the older one goes below
            aside.insert(m.captured(2));
            // Where the drive refuses even that, the copy stays with it: by
            // the copy a later opening still knows to put it back.
            if (!PutBack(dirFd, entry, backup))
                stuck.insert(m.captured(2));
            spared.insert(entry);
        }
    // A first backup (no older one set aside) that took the backup's name
    // as a second name of the database itself is no backup: it would change
    // with every write. The file was not replaced, so there was no backup
    // before, and none is left; the name goes without the file being opened.
    // Before the copy, which is how a later run would know.
    for (const QString &hex : std::as_const(unfinished))
        if (!aside.contains(hex) && files::SameFile(dirFd, backup.constData(), QFile::encodeName(name).constData())) {
            ::unlinkat(dirFd, backup.constData(), 0);
            break;
        }

    // The database itself is never opened here: a leftover that is a second
    // name of it has more than one name, and RemoveIfUnheld removes such a
    // name without opening it (closing a descriptor would drop our lock).
    int removed = 0;
    for (const QByteArray &entry : found) {
        if (spared.contains(entry))
            continue;
        if (const QRegularExpressionMatch m = built.match(QFile::decodeName(entry));
            m.hasMatch() && stuck.contains(m.captured(2)))
            continue;
        removed += leftovers::RemoveIfUnheld(dirFd, entry.constData()) ? 1 : 0;
    }
    return removed;
}

int RemoveStaleWorkingCopies(const QString &path)
{
    // The copies lie beside the file itself: behind a link, the file it
    // names, found as the file writer finds what it writes.
    files::Place place;
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    if (!files::Walk(absolute, true, &place))
        return 0;
    const int removed = RemoveStaleWorkingCopies(place.dir, place.name);
    ::close(place.dir);
    return removed;
}

} // namespace dao
