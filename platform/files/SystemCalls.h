#pragma once
// The system calls through which the file writer, the file swap and the
// database tools' working copies make, change and look at files, in one table
// that tests may replace (to fail a device, to answer as a drive that keeps
// no owners, modes or second names, or takes no renames, does, or to act as
// another account at the instant a new file appears or is looked at); the
// owner and mode given to a new file as far as its file system keeps them;
// and a file put in the place of another where the drive refuses renames.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

namespace files {

using StatVfs = struct statvfs;

// openat(2) with a mode always given: the system's call, for the table.
int OpenAt(int dirFd, const char *name, int flags, mode_t mode);

// Each member left out stays the system's call.
struct SystemCalls {
    ssize_t (*write)(int fd, const void *data, size_t size) = ::write;
    int (*fsync)(int fd) = ::fsync;
    // The rename that takes a free name (RENAME_NOREPLACE).
    int (*renameat2)(int fromDir, const char *from, int toDir, const char *to, unsigned flags) = ::renameat2;
    // The plain rename, which replaces what stands at the new name.
    int (*renameat)(int fromDir, const char *from, int toDir, const char *to) = ::renameat;
    int (*fchmod)(int fd, mode_t mode) = ::fchmod;
    int (*fchown)(int fd, uid_t owner, gid_t group) = ::fchown;
    int (*linkat)(int fromDir, const char *from, int toDir, const char *to, int flags) = ::linkat;
    int (*statvfs)(const char *path, StatVfs *fs) = ::statvfs;
    // The exclusive creation of a new file (O_CREAT | O_EXCL): the writer's
    // new file, a tool's working copy.
    int (*openat)(int dirFd, const char *name, int flags, mode_t mode) = OpenAt;
    // The look at what stands at a tool's working copy's name, without
    // following a link (AT_SYMLINK_NOFOLLOW).
    int (*fstatat)(int dirFd, const char *name, struct stat *st, int flags) = ::fstatat;
};

// The calls in use: the system's, or those a test put in.
const SystemCalls &Calls();
// Puts calls in use and returns the previous set (for tests only).
SystemCalls SetSystemCallsForTests(SystemCalls calls);

// Gives the file open at fd the mode (permission bits): 0, or the errno of
// the refusal. Where the file system keeps no modes (the call is not
// supported there), or the file has that mode already, there is nothing to
// give, and that is no failure: a file system that keeps modes and refuses
// one the file lacks still fails the caller.
int GiveMode(int fd, mode_t mode);

// Gives the file open at fd the owner and group where the system lets this
// user give them (root can), else the group alone where the user belongs to
// it; nothing where the file system keeps no owners. Never fails: a file
// the user cannot give away stays the user's.
void GiveOwner(int fd, uid_t owner, gid_t group);

// Whether the names a and b in the folder open at dirFd hold one file (the
// same device and inode; links not followed).
bool SameFile(int dirFd, const char *a, const char *b);

// Puts the file at from in the place of the file at to, both names in the
// folder open at dirFd: 0, or the errno of the failure. One rename where the
// drive takes it; where the drive has no renames (a drive through FUSE may
// answer every rename as not supported), the file at to is removed, from is
// made a second name at to and its first name goes: three steps, so only for
// names whose every state on
// the way is told apart by whoever finds them (the backups of a file swap:
// the older backup at its working name still stands until it has its name
// back). Any other refusal (permission) changes nothing. Where both names
// hold one file already, the first name goes.
int RenameOver(int dirFd, const char *from, const char *to);

} // namespace files
