#include "platform/files/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>

namespace files {

namespace {

SystemCalls g_calls;

// The call does not exist on the file system (a FUSE drive of FAT32 answers
// chmod and chown so).
bool Unsupported(int e) { return e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP; }

} // namespace

int OpenAt(int dirFd, const char *name, int flags, mode_t mode) { return ::openat(dirFd, name, flags, mode); }

const SystemCalls &Calls() { return g_calls; }

SystemCalls SetSystemCallsForTests(SystemCalls calls)
{
    const SystemCalls previous = g_calls;
    g_calls = calls;
    return previous;
}

int GiveMode(int fd, mode_t mode)
{
    mode &= 07777;
    if (g_calls.fchmod(fd, mode) == 0)
        return 0;
    const int e = errno;
    if (Unsupported(e))
        return 0;
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) == mode)
        return 0;
    return e;
}

void GiveOwner(int fd, uid_t owner, gid_t group)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == owner && now.st_gid == group))
        return;
    if (g_calls.fchown(fd, owner, group) != 0 && !Unsupported(errno) && now.st_gid != group)
        (void)g_calls.fchown(fd, uid_t(-1), group);
}

bool SameFile(int dirFd, const char *a, const char *b)
{
    struct stat first {}, second {};
    return ::fstatat(dirFd, a, &first, AT_SYMLINK_NOFOLLOW) == 0 && ::fstatat(dirFd, b, &second, AT_SYMLINK_NOFOLLOW) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int RenameOver(int dirFd, const char *from, const char *to)
{
    struct stat moved {};
    if (::fstatat(dirFd, from, &moved, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // A rename between two names of one file does nothing: the first goes.
    if (SameFile(dirFd, from, to))
        return ::unlinkat(dirFd, from, 0) == 0 ? 0 : errno;
    if (g_calls.renameat(dirFd, from, dirFd, to) == 0)
        return 0;
    // Only a drive that has no renames takes the steps below; a refusal of
    // any other kind (permission: another account's file in a sticky folder)
    // leaves both names as they are.
    if (const int e = errno; !Unsupported(e))
        return e;
    if (::unlinkat(dirFd, to, 0) != 0 && errno != ENOENT)
        return errno;
    if (g_calls.linkat(dirFd, from, dirFd, to, 0) != 0)
        return errno;
    (void)::unlinkat(dirFd, from, 0);
    return 0;
}

} // namespace files
