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
// following a link, and checked through that handle by the rule of no new
// power (files::RefusalBeside, platform/files/NoNewPower.h): a regular file
// of one name, this user's or an account's that may write the database file
// itself (a member of a club whose program was killed mid-change leaves one
// that the next member rolls back, as the engine would). The engine then
// reads and writes the journal through that same handle (Journal below), so
// the name is never opened again between the check and the use. In a shared
// folder another account may make a file at a journal's name before the
// user's program does; opened by name, as the engine opens it, it would be
// played back into the database (a hot journal), or take the database's
// pages while a change is written. A journal this layer makes has the
// database file's own mode, and, where the system lets the user give them,
// its owner and group, as the engine gives them, before it takes its name,
// so that every account that may write the database may roll it back after
// a crash.
//
// Whatever stops a journal is told by its name and cause (and where the user
// can do something about it, what): a refused entry at its name, a folder
// where none can be made, a failed read or write of it.
//
// A database file that lost its last name while open (its folder moved to
// another drive, which copies and then removes the original; the file
// deleted) takes no change: the engine would go on writing into the nameless
// file, and every change would be lost as it closes. Its journal still has
// the old name, where a restored copy or a new file may stand by then: a
// journal marked there to be played back (hot) would be played into that
// file at its next opening, with the pages of another. So the journal of a
// database with no name is never opened anew, and never takes the engine's
// mark at the start of a journal header: the engine writes that mark and
// syncs it before it writes any page of the database, at a commit or where
// a long change spills pages from its cache, so the change stops there,
// once, and is rolled back through the journal it holds. A descriptor
// answers for the file it was opened on, under whatever name, so a folder
// renamed on the same drive keeps every change.
#include "platform/dao/DaoDetail.h"

#include "platform/files/NoNewPower.h"
#include "platform/files/SystemCalls.h"
#include "platform/files/Walk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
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

// What stopped a journal, kept for the error the engine's answer becomes.
struct Refused {
    std::string name;   // the journal's, as the engine named it
    files::Cause cause = files::Cause::UnknownCause;
    int error = 0;          // the system's, where no cause of the refusal's own says why
    bool advise = false;    // the user cannot remove what stands there
    bool folder = false;    // the journal's folder refused a new journal
};
thread_local std::optional<Refused> t_refused;

// A journal that could not be read or written: its name, the system's error
// and the engine's code it was answered with.
struct Failure {
    std::string name;
    int error = 0;
    int code = 0;
};
thread_local std::optional<Failure> t_failure;

// The last journal found and opened read-only: the engine opens one so to
// see whether it holds a change to roll back.
thread_local std::optional<std::string> t_lookedAt;

// The folder part of a name the engine uses, as a path ("." for none).
std::string folderPath(const char *name)
{
    const std::string path(name);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The folder a name made by the engine stands in, held open while it lives.
struct FolderOf {
    explicit FolderOf(const char *name)
    {
        QString rest;
        if (const int handle = files::HandleOf(QFile::decodeName(name), &rest); handle >= 0 && !rest.contains(QLatin1Char('/'))) {
            fd = handle;
            return;
        }
        fd = owned = ::open(folderPath(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~FolderOf()
    {
        if (owned >= 0)
            ::close(owned);
    }
    FolderOf(const FolderOf &) = delete;
    FolderOf &operator=(const FolderOf &) = delete;
    int fd = -1, owned = -1;
};

// Whether this user could remove the entry at name (described by entry)
// from its folder: root can; a user needs a folder it may write, and in a
// sticky folder, an entry or a folder of its own.
bool userMayRemove(const char *name, const struct stat &entry)
{
    if (::geteuid() == 0)
        return true;
    const FolderOf folder(name);
    struct stat dir {};
    if (folder.fd < 0 || ::fstat(folder.fd, &dir) != 0)
        return true;   // nothing known, nothing to advise
    if (::faccessat(folder.fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    return !(dir.st_mode & S_ISVTX) || entry.st_uid == ::geteuid() || dir.st_uid == ::geteuid();
}

// Refuses what stands at the journal's name (described by entry), with
// what to do where the user cannot remove it.
int refuse(const char *name, files::Cause cause, const struct stat &entry)
{
    t_refused = Refused{name, cause, 0, !userMayRemove(name, entry), false};
    return SQLITE_CANTOPEN;
}

// A journal the engine could not open for another cause: told by the
// system's.
int refuseForError(const char *name, int error)
{
    t_refused = Refused{name, files::Cause::UnknownCause, error, false, false};
    return SQLITE_CANTOPEN;
}

void failed(const char *name, int error, int code)
{
    t_failure = Failure{name ? name : "", error, code};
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

// The system's layer keeps its descriptor of a database file to itself, so
// it is caught as that layer opens the file (its "open" call, replaced in the
// layer's own table of system calls) and kept in the room past the layer's
// file structure, at g_slot (openFile below).
size_t g_slot = 0;

int heldDescriptor(const sqlite3_file *file)
{
    int fd = -1;
    if (file)
        std::memcpy(&fd, reinterpret_cast<const char *>(file) + g_slot, sizeof fd);
    return fd;
}

bool hasNoName(int fd)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

// The engine's mark at the start of a journal header: a journal that starts
// with it is played back at the database's next opening.
constexpr unsigned char kHotMark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// A journal step refused because its database has no name left, for the
// error the engine's answer becomes. Answered as a failed write: the engine
// then rolls back the whole change, not just the statement.
thread_local bool t_nameless = false;

int refuseForNoName()
{
    t_nameless = true;
    return SQLITE_IOERR_WRITE;
}

// A journal as the engine reads and writes it, on the handle that was checked.
// A journal is never locked (the database beside it is) and never mapped.
struct Journal {
    sqlite3_file base;
    int fd;
    const char *name;   // the engine keeps it until the journal is closed
    int database;       // the descriptor of the database it belongs to (-1: none known)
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
    const auto *j = reinterpret_cast<Journal *>(f);
    const int fd = j->fd;
    auto *out = static_cast<char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pread(fd, out + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed(j->name, errno, SQLITE_IOERR_READ);
            return SQLITE_IOERR_READ;
        }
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
    const auto *j = reinterpret_cast<Journal *>(f);
    const int fd = j->fd;
    const auto *in = static_cast<const char *>(buffer);
    if (amount >= int(sizeof kHotMark) && std::memcmp(in, kHotMark, sizeof kHotMark) == 0 && hasNoName(j->database))
        return refuseForNoName();
    int done = 0;
    while (done < amount) {
        const ssize_t n = ::pwrite(fd, in + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (errno == ENOSPC || errno == EDQUOT)
                return SQLITE_FULL;
            failed(j->name, errno, SQLITE_IOERR_WRITE);
            return SQLITE_IOERR_WRITE;
        }
        done += int(n);
    }
    return SQLITE_OK;
}

int journalTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    const auto *j = reinterpret_cast<Journal *>(f);
    if (::ftruncate(j->fd, off_t(size)) == 0)
        return SQLITE_OK;
    failed(j->name, errno, SQLITE_IOERR_TRUNCATE);
    return SQLITE_IOERR_TRUNCATE;
}

int journalSync(sqlite3_file *f, int flags)
{
    const auto *j = reinterpret_cast<Journal *>(f);
    // A whole sync through the system-call table, which tests may fail.
    if (((flags & SQLITE_SYNC_DATAONLY) ? ::fdatasync(j->fd) : files::Calls().fsync(j->fd)) == 0)
        return SQLITE_OK;
    failed(j->name, errno, SQLITE_IOERR_FSYNC);
    return SQLITE_IOERR_FSYNC;
}

int journalFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    const auto *j = reinterpret_cast<Journal *>(f);
    struct stat st {};
    if (::fstat(j->fd, &st) != 0) {
        failed(j->name, errno, SQLITE_IOERR_FSTAT);
        return SQLITE_IOERR_FSTAT;
    }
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

// Why no journal could be opened at name: error is the system's. A link or
// a folder at the name is refused; a folder that takes no new file is told
// as the engine tells it (read-only), naming the folder.
int refuseOpening(const char *name, int error, bool create)
{
    struct stat at {};
    const bool there = ::lstat(name, &at) == 0;
    if (error == ELOOP && there && S_ISLNK(at.st_mode))
        return refuse(name, files::RefusalOfOwn(at).value_or(files::Cause::NotARegularFile), at);
    if (error == EISDIR)
        return refuse(name, files::Cause::NotARegularFile, at);
    if (error == ENOSPC || error == EDQUOT)
        return SQLITE_FULL;
    if (error == ENOENT && !create)
        return SQLITE_CANTOPEN;   // none there: the engine looks for a journal left by a crash
    if (create && !there && (error == EACCES || error == EPERM || error == EROFS)) {
        t_refused = Refused{name, error == EROFS ? files::Cause::ReadOnly : files::Cause::FolderNotWritable, 0, false, true};
        return SQLITE_READONLY_DIRECTORY;
    }
    return refuseForError(name, error);
}

// Gives a new journal the database's owner and group where the system lets
// the user give them (root working on a user's file makes it the file's
// owner's, a user the file's group's where the user belongs to it), so that
// whoever may write the database may open the journal after a crash; then
// the database's mode, which the umask took bits from.
void giveDatabasesOwnerAndMode(int fd, const struct stat &db)
{
    files::GiveOwner(fd, db.st_uid, db.st_gid);
    (void)files::GiveMode(fd, db.st_mode & 0777);
}

// Makes the journal at name where nothing stands there (EEXIST otherwise),
// and hands back its handle, opened with how. It appears at its name with
// its owner and mode already given (where db describes the database): made
// nameless in its folder and named only then, so a program killed in the
// instant after never leaves a journal other members may not open. Where
// the drive makes no nameless file, made at its name and then given them.
int makeJournal(const char *name, int how, mode_t mode, const struct stat *db)
{
    const int nameless = ::open(folderPath(name).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (nameless >= 0) {
        if (db)
            giveDatabasesOwnerAndMode(nameless, *db);
        const QByteArray handle = QFile::encodeName(files::ThroughHandle(nameless));
        if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
            return nameless;
        const int e = errno;
        ::close(nameless);
        errno = e;
        if (e == EEXIST || e == EACCES || e == EPERM || e == EROFS || e == ENOSPC || e == EDQUOT)
            return -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
        return -1;   // the folder's refusal (permission, a full or read-only drive) is told as such
    }
    const int fd = ::open(name, how | O_CREAT | O_EXCL, mode);
    if (fd >= 0 && db)
        giveDatabasesOwnerAndMode(fd, *db);
    return fd;
}

int openJournal(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    constexpr int kJournals = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL;
    if (!name || !(flags & kJournals))
        return g_system->xOpen(g_system, name, file, flags, outFlags);
    file->pMethods = nullptr;   // a failed opening leaves nothing to close
    // The database a main journal belongs to, by the descriptor its file was
    // opened on.
    const int held = (flags & SQLITE_OPEN_MAIN_JOURNAL) ? heldDescriptor(sqlite3_database_file_object(name)) : -1;
    if (hasNoName(held))
        return refuseForNoName();

    struct stat db {};
    const std::string database = databaseOf(name, flags);
    const bool haveDb = !database.empty() && ::lstat(database.c_str(), &db) == 0 && S_ISREG(db.st_mode);
    const bool create = flags & SQLITE_OPEN_CREATE;
    const bool write = flags & SQLITE_OPEN_READWRITE;
    const int how = (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // The database file's own mode, as the engine gives a journal it makes.
    const mode_t mode = haveDb ? (db.st_mode & 0777) : 0600;
    int fd = -1, error = 0;
    bool created = false;
    // Made only where the name is free (so a journal this layer made is
    // told apart from one found), else opened as found; an entry removed in
    // between is made again.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        if (create) {
            fd = makeJournal(name, how, mode, haveDb ? &db : nullptr);
            created = fd >= 0;
            if (fd >= 0 || errno != EEXIST) {
                error = errno;
                break;
            }
        }
        fd = ::open(name, how);
        error = errno;
        if (fd < 0 && !(create && error == ENOENT))
            break;
    }
    if (fd < 0)
        return refuseOpening(name, error, create);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuseForError(name, e);
    }
    // Another account's file only where it gives that account no power it
    // did not have: where it may write the database itself.
    if (const std::optional<files::Cause> refused = haveDb ? files::RefusalBeside(st, db) : files::RefusalOfOwn(st)) {
        ::close(fd);
        return refuse(name, *refused, st);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (created) {
        // A new journal's name lasts with its folder before the database is
        // changed.
        const int dir = ::open(folderPath(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    auto *j = reinterpret_cast<Journal *>(file);
    j->fd = fd;
    j->name = name;
    j->database = held;
    file->pMethods = &kJournalMethods;
    if (outFlags)
        *outFlags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    t_refused.reset();
    if (!write)
        t_lookedAt = std::string(name);
    return SQLITE_OK;
}

// A name the engine used, told by its folder's path, not by this process's
// handle of the folder.
QString shown(const std::string &name)
{
    QString path = QFile::decodeName(QByteArray::fromStdString(name));
    QString rest;
    if (const int folder = files::HandleOf(path, &rest); folder >= 0) {
        const QString folderPath = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(folder)).symLinkTarget();
        if (!folderPath.isEmpty())
            path = files::InFolder(folderPath, rest);
    }
    return path;
}

// The descriptor of a database file, caught as the system's layer opens it.
using OpenCall = int (*)(const char *, int, int);
OpenCall g_open = nullptr;
thread_local int *t_caught = nullptr;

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

} // namespace

bool takeNamelessRefusal(int code)
{
    const bool refused = t_nameless && code == SQLITE_IOERR_WRITE;
    t_nameless = false;
    return refused;
}

bool takeRefusedJournal(int *number, QString *description)
{
    if (!t_refused)
        return false;
    const Refused refused = *t_refused;
    t_refused.reset();
    const QString journal = shown(refused.name);
    if (refused.folder) {
        const QString database = journal.endsWith(QLatin1String("-journal")) ? journal.chopped(8) : journal;
        const QString folder = QFileInfo(journal).path();
        const QString cause = refused.cause == files::Cause::FolderNotWritable
                                  ? files::WithAdvice(files::Words(refused.cause), files::Cause::MakeFolderWritable)
                                  : files::Words(refused.cause);
        *number = JetErr::ReadOnly;
        *description = QStringLiteral("Cannot update '%1'. Database or object is read-only: %2")
                           .arg(database, files::FailureText(folder, cause));
        return true;
    }
    QString cause = refused.error ? files::CauseOfAnyErrno(refused.error) : files::Words(refused.cause);
    if (refused.advise)
        cause = files::WithAdvice(cause, files::Cause::MoveOrRenameDatabase);
    *number = 75;
    *description = files::FailureText(journal, cause);
    return true;
}

bool takeJournalFailure(int code, QString *path, int *error)
{
    if (!t_failure || t_failure->code != code) {
        t_failure.reset();
        return false;
    }
    *path = shown(t_failure->name);
    *error = t_failure->error;
    t_failure.reset();
    return true;
}

bool takeLastJournalLookedAt(QString *path)
{
    if (!t_lookedAt)
        return false;
    *path = shown(*t_lookedAt);
    t_lookedAt.reset();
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
