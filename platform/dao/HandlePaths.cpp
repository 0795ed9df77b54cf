// The engine's file system layer for every connection the layer opens: the
// system's own, except that a name through one of this process's folder
// handles ("/proc/self/fd/<folder>/<name>", files::ThroughHandle) is kept as
// given. The system's layer resolves links in a name to make it absolute,
// which would turn the handle into the path its folder has at that moment
// and open the file by path again, in whatever folder that path names by
// then; kept, the name reaches the folder the handle holds, for the file and
// for the journal beside it.
//
// A rollback journal beside a database is opened here, by its name without
// following a link, and checked through that handle: a regular file of one
// name, this user's or the database owner's. The engine then reads and writes
// the journal through that same handle (Journal below), so the name is never
// opened again between the check and the use. In a shared folder another
// account may make a file at a journal's name before the user's program does;
// opened by name, as the engine opens it, it would be played back into the
// database (a hot journal), or take the database's pages while a change is
// written.
#include "platform/dao/DaoDetail.h"

#include "platform/files/Walk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dao::detail {

namespace {

sqlite3_vfs g_keeping;
sqlite3_vfs *g_system = nullptr;

int fullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (name && files::HandleOf(QFile::decodeName(name)) >= 0) {
        const size_t length = std::strlen(name);
        if (size <= 0 || length >= size_t(size))
            return SQLITE_CANTOPEN;
        std::memcpy(out, name, length + 1);
        return SQLITE_OK;
    }
    return g_system->xFullPathname(g_system, name, size, out);
}

thread_local std::string t_refusedJournal;
thread_local files::Cause t_refusedCause = files::Cause::UnknownCause;

int refuse(const char *name, files::Cause cause)
{
    t_refusedJournal = name;
    t_refusedCause = cause;
    return SQLITE_CANTOPEN;
}

// The database a rollback journal's name belongs to: its name less
// "-journal" (empty for a super-journal, which belongs to no one file).
std::string databaseOf(const char *journal, int flags)
{
    static constexpr char kSuffix[] = "-journal";
    constexpr size_t n = sizeof kSuffix - 1;
    const std::string name(journal);
    if (!(flags & SQLITE_OPEN_MAIN_JOURNAL) || name.size() <= n || name.compare(name.size() - n, n, kSuffix) != 0)
        return {};
    return name.substr(0, name.size() - n);
}

// A journal as the engine reads and writes it, on the handle that was checked.
// A journal is never locked (the database beside it is) and never mapped.
struct Journal {
    sqlite3_file base;
    int fd;
};

int journalClose(sqlite3_file *f)
{
    auto *j = reinterpret_cast<Journal *>(f);
    if (j->fd >= 0)
        ::close(j->fd);
    j->fd = -1;
    return SQLITE_OK;
}

int journalRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    const int fd = reinterpret_cast<Journal *>(f)->fd;
    auto *out = static_cast<char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(fd, out + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        done += int(n);
    }
    if (done < amount) {
        std::memset(out + done, 0, size_t(amount - done));   // the engine reads past the end as zeros
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int journalWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    const int fd = reinterpret_cast<Journal *>(f)->fd;
    const auto *in = static_cast<const char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(fd, in + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        done += int(n);
    }
    return SQLITE_OK;
}

int journalTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return ::ftruncate(reinterpret_cast<Journal *>(f)->fd, off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int journalSync(sqlite3_file *f, int flags)
{
    const int fd = reinterpret_cast<Journal *>(f)->fd;
    const int rc = (flags & SQLITE_SYNC_DATAONLY) ? ::fdatasync(fd) : ::fsync(fd);
    return rc == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

int journalFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    struct stat st {};
    if (::fstat(reinterpret_cast<Journal *>(f)->fd, &st) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}

int journalLock(sqlite3_file *, int) { return SQLITE_OK; }
int journalCheckReservedLock(sqlite3_file *, int *out)
{
    *out = 0;
    return SQLITE_OK;
}
int journalFileControl(sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; }
int journalSectorSize(sqlite3_file *) { return 4096; }
int journalDeviceCharacteristics(sqlite3_file *) { return 0; }

const sqlite3_io_methods kJournalMethods = {
    1, journalClose, journalRead, journalWrite, journalTruncate, journalSync, journalFileSize,
    journalLock, journalLock, journalCheckReservedLock, journalFileControl, journalSectorSize,
    journalDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int openJournal(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    constexpr int kJournals = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL;
    if (!name || !(flags & kJournals))
        return g_system->xOpen(g_system, name, file, flags, outFlags);
    file->pMethods = nullptr;   // a failed opening leaves nothing to close

    struct stat db {};
    const std::string database = databaseOf(name, flags);
    const bool haveDb = !database.empty() && ::stat(database.c_str(), &db) == 0;
    const bool create = flags & SQLITE_OPEN_CREATE;
    const bool write = flags & SQLITE_OPEN_READWRITE;
    int how = write ? O_RDWR : O_RDONLY;
    if (create)
        how |= O_CREAT;
    const mode_t mode = haveDb ? (db.st_mode & 0777) : 0600;
    const int fd = ::open(name, how | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        struct stat link {};
        if (errno == ELOOP && ::lstat(name, &link) == 0 && S_ISLNK(link.st_mode))
            return refuse(name, link.st_uid == ::geteuid() ? files::Cause::NotARegularFile
                                                           : files::Cause::LinkOfAnotherUser);
        if (errno == EISDIR)
            return refuse(name, files::Cause::NotARegularFile);
        if (errno == ENOSPC)
            return SQLITE_FULL;
        return SQLITE_CANTOPEN;   // none there (a hot-journal check), or a cause the engine meets itself
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return SQLITE_CANTOPEN;
    }
    const bool ownersOwn = st.st_uid == ::geteuid() || (haveDb && st.st_uid == db.st_uid);
    if (!S_ISREG(st.st_mode) || !ownersOwn || st.st_nlink != 1) {
        ::close(fd);
        return refuse(name, !S_ISREG(st.st_mode) ? files::Cause::NotARegularFile : files::Cause::FileOfAnotherUser);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (create && st.st_size == 0 && haveDb && ::geteuid() == 0 && st.st_uid != db.st_uid) {
        // Root working on a user's file makes the journal the file's owner's,
        // as the engine does, so that the owner may open it after a crash.
        if (::fchown(fd, db.st_uid, db.st_gid) != 0) {
            ::close(fd);
            return SQLITE_CANTOPEN;
        }
    }
    if (create) {
        // A new journal's name lasts with its folder before the database is
        // changed.
        const std::string path(name);
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    auto *j = reinterpret_cast<Journal *>(file);
    j->fd = fd;
    file->pMethods = &kJournalMethods;
    if (outFlags)
        *outFlags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    t_refusedJournal.clear();
    return SQLITE_OK;
}

// A database file that lost its last name while open: a folder moved to
// another drive (copied, then removed) or a file deleted. The engine would
// go on writing into the nameless file, and every change would be lost as it
// closes. The system's layer keeps its descriptor of the file to itself, so
// it is caught as that layer opens the file (its "open" call, replaced in the
// layer's own table of system calls) and kept in the room past the layer's
// file structure. A descriptor answers for the file it was opened on, under
// whatever name, so a folder renamed on the same drive keeps every change.
using OpenCall = int (*)(const char *, int, int);
OpenCall g_open = nullptr;
thread_local int *t_caught = nullptr;
size_t g_slot = 0;   // where the descriptor is kept in a file's structure

int catchingOpen(const char *name, int how, int mode)
{
    const int fd = g_open(name, how, mode);
    if (t_caught && fd >= 0)
        *t_caught = fd;   // the last one: the layer may first fill 0 to 2 with /dev/null
    return fd;
}

void keepDescriptor(sqlite3_file *file, int fd)
{
    std::memcpy(reinterpret_cast<char *>(file) + g_slot, &fd, sizeof fd);
}

int openFile(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    int fd = -1;
    if ((flags & SQLITE_OPEN_MAIN_DB) && g_open)
        t_caught = &fd;
    const int rc = openJournal(vfs, name, file, flags, outFlags);
    t_caught = nullptr;
    // None where the layer took a descriptor it kept from an earlier
    // connection to the file: that file is then not checked.
    struct stat held {}, named {};
    if (fd >= 0 && (rc != SQLITE_OK || !name || ::fstat(fd, &held) != 0 || ::stat(name, &named) != 0
                    || held.st_dev != named.st_dev || held.st_ino != named.st_ino))
        fd = -1;
    keepDescriptor(file, fd);
    return rc;
}

// Turns a commit into a rollback (SQLITE_CONSTRAINT_COMMITHOOK) where the
// database file has no name left. Once per change, whatever its rows.
int refuseNameless(void *connection)
{
    auto *h = static_cast<sqlite3 *>(connection);
    sqlite3_vfs *vfs = nullptr;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || vfs != &g_keeping
        || sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return 0;
    int fd = -1;
    std::memcpy(&fd, reinterpret_cast<const char *>(file) + g_slot, sizeof fd);
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

} // namespace

void refuseChangesToNamelessFile(sqlite3 *h) { sqlite3_commit_hook(h, refuseNameless, h); }

bool takeRefusedJournal(QString *path, files::Cause *cause)
{
    if (t_refusedJournal.empty())
        return false;
    *path = QFile::decodeName(QByteArray::fromStdString(t_refusedJournal));
    // Told by the folder's path, not by this process's handle of it.
    QString name;
    if (const int folder = files::HandleOf(*path, &name); folder >= 0) {
        const QString folderPath = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folder)).symLinkTarget();
        if (!folderPath.isEmpty())
            *path = files::InFolder(folderPath, name);
    }
    *cause = t_refusedCause;
    t_refusedJournal.clear();
    return true;
}

const char *keepHandlePaths()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_system = sqlite3_vfs_find(nullptr);
        // Everything else is the system layer's own, its private data too
        // (its methods read it through the layer they are called with).
        g_keeping = *g_system;
        g_keeping.pNext = nullptr;
        g_keeping.zName = "vettaro-handle-paths";
        g_keeping.xFullPathname = fullPathname;
        g_keeping.xOpen = openFile;
        g_slot = std::max(size_t(g_system->szOsFile), sizeof(Journal));
        g_keeping.szOsFile = int(g_slot + sizeof(int));
        if (g_system->xGetSystemCall && g_system->xSetSystemCall) {
            g_open = reinterpret_cast<OpenCall>(g_system->xGetSystemCall(g_system, "open"));
            if (!g_open || g_system->xSetSystemCall(g_system, "open", reinterpret_cast<sqlite3_syscall_ptr>(catchingOpen)) != SQLITE_OK)
                g_open = nullptr;
        }
        sqlite3_vfs_register(&g_keeping, 0);
    });
    return g_keeping.zName;
}

} // namespace dao::detail
