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

std::function<void()> g_swapHook;

// Whether name in the folder open at dirFd is the file device:inode (not
// followed).
bool HoldsFile(int dirFd, const QByteArray &name, dev_t device, ino_t inode)
{
    struct stat st {};
    return dirFd >= 0 && ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device
        && st.st_ino == inode;
}

// Whether name can be a name in a folder: no folder in it, not "." nor "..".
bool PlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

void SetSwapHookForTests(std::function<void()> hook) { g_swapHook = std::move(hook); }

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

bool FileSwap::takeTargetsOwnership(const QByteArray &name, uid_t uid, gid_t gid, mode_t mode)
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
    ::close(fd);
    return ok || failWith(error);
}

bool FileSwap::renameOverTarget(const QByteArray &built)
{
    if (::renameat(m_dir, built.constData(), m_dir, Native(m_name).constData()) != 0) {
        const int e = errno;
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
    if (!open())
        return false;
    *copyName = builtName(built);
    return !copyName->isEmpty() && checkTarget(uid, gid, mode) && takeTargetsOwnership(*copyName, *uid, *gid, *mode);
}

bool FileSwap::replaceWith(const QString &built)
{
    QByteArray copyName;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    return prepareCopy(built, &copyName, &uid, &gid, &mode) && renameOverTarget(copyName);
}

bool FileSwap::makeBackup(const Backup &backup, uid_t uid, gid_t gid, mode_t mode, QByteArray *working,
                          struct stat *made)
{
    const auto nextName = [&] {
        const QString name = backup.workingName ? backup.workingName() : QString();
        *working = PlainName(name) && name != m_name ? Native(name) : QByteArray();
        return !working->isEmpty();
    };
    // A second name of the file found, made from its handle: whatever stands
    // at its name by now is never what the backup holds.
    const QByteArray found = Native(files::ThroughHandle(m_file));
    int linkError = EEXIST;
    for (int attempt = 0; attempt < 100 && linkError == EEXIST; ++attempt) {
        if (!nextName())
            return failWith(EINVAL);
        linkError = Calls().linkat(AT_FDCWD, found.constData(), m_dir, working->constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (linkError == 0) {
        if (::fstatat(m_dir, working->constData(), made, AT_SYMLINK_NOFOLLOW) == 0 && made->st_dev == m_device
            && made->st_ino == m_inode)
            return true;
        const int e = errno;
        return failWith(e ? e : EIO);
    }
    // The file found is gone: its name holds another by now, or nothing.
    if (linkError == ENOENT) {
        uid_t u;
        gid_t g;
        mode_t m;
        return checkTarget(&u, &g, &m) && failWith(ENOENT);
    }
    // A file system that refuses second names of a file: a copy, private
    // until it is whole, then given the file's owner, group and mode.
    if (!backup.copy)
        return failWith(linkError);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        if (!nextName())
            return failWith(EINVAL);
        fd = ::openat(m_dir, working->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return failWith(errno);
    }
    if (fd < 0)
        return failWith(EEXIST);
    int e = files::GiveMode(fd, 0600);
    const bool ok = e == 0 && ::fstat(fd, made) == 0;
    if (!ok && e == 0)
        e = errno;
    ::close(fd);
    const auto drop = [&] {
        if (HoldsFile(m_dir, *working, made->st_dev, made->st_ino))
            ::unlinkat(m_dir, working->constData(), 0);
    };
    if (!ok) {
        ::unlinkat(m_dir, working->constData(), 0);
        return failWith(e);
    }
    try {
        backup.copy(files::ThroughHandle(m_dir, QFile::decodeName(*working)));
    } catch (...) {
        drop();
        throw;
    }
    if (!HoldsFile(m_dir, *working, made->st_dev, made->st_ino)) {
        drop();
        return refuse(m_path, files::Words(files::Cause::ReplacedMeanwhile));
    }
    if (!takeTargetsOwnership(*working, uid, gid, mode)) {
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
    if (!PlainName(backup.name) || backup.name == m_name)
        return refuse(InFolder(m_folder, backup.name), files::Words(files::Cause::NotBesideTarget));

    QByteArray working;
    struct stat made {};
    if (!makeBackup(backup, uid, gid, mode, &working, &made))
        return false;
    const auto dropWorking = [&] {
        if (HoldsFile(m_dir, working, made.st_dev, made.st_ino))
            ::unlinkat(m_dir, working.constData(), 0);
    };
    // The older backup is touched only while the file is still the one found.
    if (!checkTarget(&uid, &gid, &mode)) {
        dropWorking();
        return false;
    }
    const QByteArray backupName = Native(backup.name);
    const QString backupPath = InFolder(m_folder, backup.name);

    // The new backup takes the backup's name: by an exchange with the older
    // one, which can be undone; by taking the free name where there is none;
    // where the file system cannot exchange, by moving the older one aside
    // first.
    enum class Put { Exchanged, Renamed, Aside } put = Put::Renamed;
    struct stat older {};
    QByteArray aside;
    bool placed = false;
    for (int attempt = 0; attempt < 10 && !placed; ++attempt) {
        if (::fstatat(m_dir, backupName.constData(), &older, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                const int e = errno;
                dropWorking();
                return failWith(e);
            }
            const int moved = RenameWithoutReplacing(m_dir, working, backupName);
            if (moved == EEXIST)
                continue;   // an older backup appeared meanwhile
            if (moved != 0) {
                dropWorking();
                return failWith(moved);
            }
            put = Put::Renamed;
            placed = true;
            break;
        }
        // What stands at the backup's name is replaced only where a write
        // would replace it.
        if (const auto refused = RefusalOf(m_dir, backup.name, older)) {
            dropWorking();
            return refuse(backupPath, files::Words(*refused));
        }
        if (::renameat2(m_dir, working.constData(), m_dir, backupName.constData(), RENAME_EXCHANGE) == 0) {
            put = Put::Exchanged;
            placed = true;
            break;
        }
        if (errno == ENOENT)
            continue;   // the older backup went meanwhile
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            const int e = errno;
            dropWorking();
            return failWith(e);
        }
        aside = backup.workingName ? Native(backup.workingName()) : QByteArray();
        if (!PlainName(QFile::decodeName(aside)) || aside == working) {
            dropWorking();
            return failWith(EINVAL);
        }
        int moved = RenameWithoutReplacing(m_dir, backupName, aside);
        if (moved == 0) {
            moved = RenameWithoutReplacing(m_dir, working, backupName);
            if (moved != 0)
                (void)RenameWithoutReplacing(m_dir, aside, backupName);
        }
        if (moved == ENOENT || moved == EEXIST)
            continue;
        if (moved != 0) {
            dropWorking();
            return failWith(moved);
        }
        put = Put::Aside;
        placed = true;
    }
    if (!placed) {
        dropWorking();
        return failWith(EEXIST);
    }
    // Puts the older backup back (the new one is at the working name again).
    const auto undo = [&] {
        if (!HoldsFile(m_dir, backupName, made.st_dev, made.st_ino))
            return;
        if (put == Put::Exchanged) {
            if (HoldsFile(m_dir, working, older.st_dev, older.st_ino))
                ::renameat2(m_dir, working.constData(), m_dir, backupName.constData(), RENAME_EXCHANGE);
        } else if (RenameWithoutReplacing(m_dir, backupName, working) == 0 && put == Put::Aside
                   && HoldsFile(m_dir, aside, older.st_dev, older.st_ino)) {
            (void)RenameWithoutReplacing(m_dir, aside, backupName);
        }
    };
    // The file is checked once more just before the rename: one restored over
    // it meanwhile keeps its place, and the older backup is put back.
    if (g_swapHook)
        g_swapHook();
    if (!checkTarget(&uid, &gid, &mode) || !renameOverTarget(copyName)) {
        undo();
        dropWorking();
        return false;
    }
    // The older backup, now at the working name, goes.
    const QByteArray olderAt = put == Put::Exchanged ? working : aside;
    if (put != Put::Renamed && HoldsFile(m_dir, olderAt, older.st_dev, older.st_ino))
        ::unlinkat(m_dir, olderAt.constData(), 0);
    m_kept = std::make_shared<KeptFile>(m_dir, m_folder, backup.name, made.st_dev, made.st_ino);
    return true;
}

} // namespace FileWrite
