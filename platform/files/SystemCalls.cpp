#include "platform/files/SystemCalls.h"

#include <cerrno>

namespace files {

namespace {

SystemCalls g_calls;

// The call does not exist on the file system (a FUSE drive of FAT32 answers
// chmod and chown so).
bool Unsupported(int e) { return e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP; }

} // namespace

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

} // namespace files
