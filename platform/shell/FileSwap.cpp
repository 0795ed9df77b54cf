#include "platform/shell/FileSwap.h"

#include "platform/files/Causes.h"
#include "platform/files/SystemCalls.h"
#include "platform/files/Walk.h"
#include "platform/shell/FileWriteDetail.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWrite {

using namespace detail;
using files::InFolder;
using files::Place;
using files::Walk;

namespace {

std::function<void(SwapStep)> g_swapHook;

void Step(SwapStep step)
{
    if (g_swapHook)
        g_swapHook(step);
}

// Whether name can be a name in a folder: no folder in it, not "." nor "..".
bool PlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

void SetSwapHookForTests(std::function<void(SwapStep)> hook) { g_swapHook = std::move(hook); }

KeptFile::KeptFile(int folderFd, const QString &folder, const QString &name, dev_t device, ino_t inode)
    : m_dir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0)), m_folder(folder), m_name(name), m_device(device), m_inode(inode)
{
}

KeptFile::~KeptFile()
{
    if (m_dir >= 0)
        ::close(m_dir);
}

QString KeptFile::path() const { return InFolder(m_folder, m_name); }

bool KeptFile::remove() const
{
    const QByteArray name = Native(m_name);
    return HoldsFile(m_dir, name, m_device, m_inode) && ::unlinkat(m_dir, name.constData(), 0) == 0;
}

FileSwap::FileSwap(const QString &path) : m_path(path) {}

FileSwap::~FileSwap()
{
    if (m_copyFd >= 0)
        ::close(m_copyFd);
    if (m_file >= 0)
        ::close(m_file);
    if (m_dir >= 0)
        ::close(m_dir);
}

QString FileSwap::errorText() const { return FailureTextOf(m_failed, m_path, m_failurePath, m_cause); }

void FileSwap::raise() const { RaiseFailureOf(m_path, m_failurePath, m_cause); }

bool FileSwap::refuse(const QString &obstacle, const QString &cause)
{
    if (!m_failed) {
        m_cause = cause;
        m_failurePath = obstacle;
    }
    m_failed = true;
    return false;
}

bool FileSwap::failWith(int systemError)
{
    return refuse(m_path, Cause(m_target.isEmpty() ? m_path : m_target, systemError,
                                systemError ? QString::fromLocal8Bit(std::strerror(systemError)) : QString()));
}

bool FileSwap::open()
{
    if (m_failed)
        return false;
    if (m_dir >= 0)
        return true;
    Place place;
    const QString absolute = AbsoluteAsGiven(m_path);
    if (!Walk(absolute, true, &place)) {
        if (!place.refusedLink.isEmpty())
            return refuse(place.refusedLink, files::Words(files::Cause::LinkOfAnotherUser));
        return failWith(place.error);
    }
    // The walk's handle only finds; the folder is synced after the rename.
    const int opened = ::openat(place.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(place.dir);
    if (opened < 0)
        return failWith(errno);
    m_dir = opened;
    m_folder = place.folderPath();
    m_name = place.name;
    m_target = InFolder(m_folder, m_name);
    // Whoever works on the file reaches it by names through the folder's
    // handle, and so does the backup: without /proc there are none.
    if (!files::ThroughHandleWorks(m_dir))
        return refuse(m_path, files::Words(files::Cause::NoProcFolder));
    // The file found is kept by a handle that neither reads it nor takes part
    // in its locks (closing it drops none the database engine holds): the
    // backup is made from it, and every later check compares with it.
    m_file = ::openat(m_dir, Native(m_name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (m_file < 0)
        return errno == ENOENT ? refuse(m_path, files::Words(files::Cause::FileNotFound)) : failWith(errno);
    struct stat found {};
    if (::fstat(m_file, &found) != 0)
        return failWith(errno);
    m_device = found.st_dev;
    m_inode = found.st_ino;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    return checkTarget(&uid, &gid, &mode);
}

QString FileSwap::throughHandle(const QString &name) const
{
    if (m_dir < 0)
        return QString();
    return files::ThroughHandle(m_dir, name.isEmpty() ? m_name : name);
}

bool FileSwap::stillFound() const { return m_file >= 0 && HoldsFile(m_dir, Native(m_name), m_device, m_inode); }

bool FileSwap::checkTarget(uid_t *uid, gid_t *gid, mode_t *mode)
{
    const QByteArray name = Native(m_name);
    struct stat st {};
    if (::fstatat(m_dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? refuse(m_path, files::Words(files::Cause::FileNotFound)) : failWith(errno);
    // What a write refuses at the name (anything but a regular file,
    // another account's file in a shared sticky folder, a file its user
    // cannot write though the folder would let a rename replace it), the
    // swap refuses too.
    if (const auto refused = RefusalOf(m_dir, m_name, st))
        return refuse(m_path, files::Words(*refused));
    if (m_inode != 0 && (st.st_dev != m_device || st.st_ino != m_inode))
        return refuse(m_path, files::Words(files::Cause::ReplacedMeanwhile));
    *uid = st.st_uid;
    *gid = st.st_gid;
    *mode = st.st_mode & 07777;
    return true;
}

QByteArray FileSwap::builtName(const QString &built)
{
    QString name;
    QString rest;
    if (const int handle = files::HandleOf(built, &rest); handle >= 0) {
        if (handle == m_dir)
            name = rest;
    } else {
        const QFileInfo copy(built);
        if (copy.absolutePath() == m_folder)
            name = copy.fileName();
    }
    if (!PlainName(name) || name == m_name) {
        refuse(built, files::Words(files::Cause::NotBesideTarget));
        return QByteArray();
    }
    return Native(name);
}

bool FileSwap::takeTargetsOwnership(const QByteArray &name, uid_t uid, gid_t gid, mode_t mode, bool keep)
{
    const int fd = ::openat(m_dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failWith(errno);
    // The owner and group where the system lets the user give them (root
    // can), else the group where the user belongs to it; then the mode,
    // which a change of owner may clear (nothing to give where the file
    // system keeps neither).
    struct stat now {};
    bool ok = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
    int error = ok ? 0 : (errno ? errno : EINVAL);
    if (ok)
        files::GiveOwner(fd, uid, gid);
    if (ok && (error = files::GiveMode(fd, mode)) != 0)
        ok = false;
    if (ok && Calls().fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (ok && keep && ::fstat(fd, &m_copy) == 0) {
        // Held open until the rename is checked: its identity is then no
        // other file's, even where its name has since been emptied.
        if (m_copyFd >= 0)
            ::close(m_copyFd);
        m_copyFd = fd;
        return true;
    }
    if (ok && keep) {
        ok = false;
        error = errno;
    }
    ::close(fd);
    return ok || failWith(error);
}

bool FileSwap::renameOverTarget(const QByteArray &built, bool *givenAway)
{
    *givenAway = false;
    // The copy's name may hold another file by the instant of the rename (a
    // link another account that may write the folder put there): the rename
    // is checked after, and is no swap unless the file's name then holds the
    // copy. Where the drive exchanges names, the file has its name back.
    const int e = PutInPlace(m_dir, built, Native(m_name), m_copy);
    if (e == kNotMadeFile) {
        *givenAway = !HoldsFile(m_dir, Native(m_name), m_device, m_inode);
        return refuse(m_path, files::Words(files::Cause::NewFileTakenMeanwhile));
    }
    if (e != 0) {
        if (e == EACCES || e == EPERM)
            return refuse(m_folder, files::Words(files::Cause::FolderNotWritable));
        return failWith(e);
    }
    // The rename itself is made lasting with the folder's entry.
    ::fsync(m_dir);
    return true;
}

bool FileSwap::prepareCopy(const QString &built, QByteArray *copyName, uid_t *uid, gid_t *gid, mode_t *mode)
{
    m_kept.reset();
    m_unfinished = false;
    if (!open())
        return false;
    *copyName = builtName(built);
    return !copyName->isEmpty() && checkTarget(uid, gid, mode)
           && takeTargetsOwnership(*copyName, *uid, *gid, *mode, true);
}

bool FileSwap::replaceWith(const QString &built)
{
    QByteArray copyName;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool givenAway = false;
    return prepareCopy(built, &copyName, &uid, &gid, &mode) && renameOverTarget(copyName, &givenAway);
}

bool FileSwap::makeBackup(const Backup &backup, uid_t uid, gid_t gid, mode_t mode, struct stat *made)
{
    const QByteArray fresh = Native(backup.fresh);
    // A second name of the file found, made from its handle: whatever stands
    // at its name by now is never what the backup holds.
    const QByteArray found = Native(files::ThroughHandle(m_file));
    if (Calls().linkat(AT_FDCWD, found.constData(), m_dir, fresh.constData(), AT_SYMLINK_FOLLOW) == 0) {
        if (::fstatat(m_dir, fresh.constData(), made, AT_SYMLINK_NOFOLLOW) == 0 && made->st_dev == m_device
            && made->st_ino == m_inode)
            return true;
        const int e = errno;
        return failWith(e ? e : EIO);
    }
    const int linkError = errno;
    // The file found is gone: its name holds another by now, or nothing.
    if (linkError == ENOENT) {
        uid_t u;
        gid_t g;
        mode_t m;
        return checkTarget(&u, &g, &m) && failWith(ENOENT);
    }
    // A file system that refuses second names of a file: a copy, private
    // until it is whole, then given the file's owner, group and mode.
    if (linkError == EEXIST || !backup.copy)
        return failWith(linkError);
    const int fd = ::openat(m_dir, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(errno);
    int e = files::GiveMode(fd, 0600);
    const bool ok = e == 0 && ::fstat(fd, made) == 0;
    if (!ok && e == 0)
        e = errno;
    ::close(fd);
    const auto drop = [&] {
        if (HoldsFile(m_dir, fresh, made->st_dev, made->st_ino))
            ::unlinkat(m_dir, fresh.constData(), 0);
    };
    if (!ok) {
        ::unlinkat(m_dir, fresh.constData(), 0);
        return failWith(e);
    }
    try {
        backup.copy(files::ThroughHandle(m_dir, backup.fresh));
    } catch (...) {
        drop();
        throw;
    }
    if (!HoldsFile(m_dir, fresh, made->st_dev, made->st_ino)) {
        drop();
        return refuse(m_path, files::Words(files::Cause::ReplacedMeanwhile));
    }
    if (!takeTargetsOwnership(fresh, uid, gid, mode)) {
        drop();
        return false;
    }
    return true;
}

bool FileSwap::replaceWith(const QString &built, const Backup &backup)
{
    QByteArray copyName;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    if (!prepareCopy(built, &copyName, &uid, &gid, &mode))
        return false;
    const QString backupPath = InFolder(m_folder, backup.name);
    const QStringList names{m_name, QFile::decodeName(copyName), backup.name, backup.fresh, backup.older};
    for (const QString &name : names)
        if (!PlainName(name) || names.count(name) > 1)
            return refuse(InFolder(m_folder, name), files::Words(files::Cause::NotBesideTarget));
    const QByteArray backupName = Native(backup.name), fresh = Native(backup.fresh), olderAt = Native(backup.older);

    struct stat made {};
    if (!makeBackup(backup, uid, gid, mode, &made))
        return false;
    Step(SwapStep::BackupMade);

    // What stands at the names, by then: the older backup is touched only
    // while the file is still the one found, and only where a write would
    // replace it.
    struct stat older {};
    bool hasOlder = false;
    bool aside = false, named = false;
    // Undoes what was done, the last step first, with the same fallbacks as
    // the steps themselves (a drive that refuses renames): the older backup
    // takes its name back over the new one, and the new one goes. Where that
    // cannot be done, the swap stays unfinished: the names left (the copy
    // among them) are what the next opening needs to undo it.
    const auto undo = [&] {
        if (aside && HoldsFile(m_dir, olderAt, older.st_dev, older.st_ino)) {
            if (named && HoldsFile(m_dir, backupName, made.st_dev, made.st_ino))
                (void)files::RenameOver(m_dir, olderAt.constData(), backupName.constData());
            else
                (void)RenameWithoutReplacing(m_dir, olderAt, backupName);
        } else if (named && HoldsFile(m_dir, backupName, made.st_dev, made.st_ino)) {
            ::unlinkat(m_dir, backupName.constData(), 0);
        }
        if (HoldsFile(m_dir, fresh, made.st_dev, made.st_ino))
            ::unlinkat(m_dir, fresh.constData(), 0);
        m_unfinished = (aside && HoldsFile(m_dir, olderAt, older.st_dev, older.st_ino))
                       || (named && HoldsFile(m_dir, backupName, made.st_dev, made.st_ino));
    };
    const auto failed = [&](int e) {
        undo();
        return failWith(e);
    };
    if (!checkTarget(&uid, &gid, &mode)) {
        undo();
        return false;
    }
    if (::fstatat(m_dir, backupName.constData(), &older, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const auto refused = RefusalOf(m_dir, backup.name, older)) {
            undo();
            return refuse(backupPath, files::Words(*refused));
        }
        hasOlder = true;
    } else if (errno != ENOENT) {
        return failed(errno);
    }

    // The older backup steps aside to its working name, the new one takes
    // the backup's name, and the copy takes the file's: each a rename of a
    // name nothing else holds, so the next opening tells from the names
    // alone how far the swap came (FileSwap.h).
    if (hasOlder) {
        if (const int e = RenameWithoutReplacing(m_dir, backupName, olderAt))
            return failed(e);
        aside = true;
        Step(SwapStep::OlderAside);
    }
    if (const int e = RenameWithoutReplacing(m_dir, fresh, backupName))
        return failed(e);
    named = true;
    Step(SwapStep::BackupNamed);

    // The file is checked once more just before the rename: one restored over
    // it meanwhile keeps its place, and the older backup is put back.
    bool givenAway = false;
    if (!checkTarget(&uid, &gid, &mode) || !renameOverTarget(copyName, &givenAway)) {
        // A file's name given to something else than the copy: the file is
        // now only at the backup's name, which stays.
        if (!givenAway)
            undo();
        return false;
    }
    Step(SwapStep::Replaced);
    // The older backup, at its working name, goes.
    if (aside && HoldsFile(m_dir, olderAt, older.st_dev, older.st_ino))
        ::unlinkat(m_dir, olderAt.constData(), 0);
    m_kept = std::make_shared<KeptFile>(m_dir, m_folder, backup.name, made.st_dev, made.st_ino);
    return true;
}

} // namespace FileWrite
