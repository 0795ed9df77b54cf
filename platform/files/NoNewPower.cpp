#include "platform/files/NoNewPower.h"

#include <algorithm>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace files {

namespace {

// Whether the account uid belongs to the group gid: this process's own
// groups for the user, else the account database (its primary group, and
// the groups that list it). Reentrant calls: journals are opened on worker
// threads too.
bool InGroup(uid_t uid, gid_t gid)
{
    if (uid == ::geteuid()) {
        if (gid == ::getegid())
            return true;
        const int n = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(static_cast<size_t>(std::max(n, 0)));
        return n > 0 && ::getgroups(n, groups.data()) == n && std::find(groups.begin(), groups.end(), gid) != groups.end();
    }
    passwd account {};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &account, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (account.pw_gid == gid)
        return true;
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    if (::getgrouplist(account.pw_name, account.pw_gid, groups.data(), &n) < 0) {
        groups.resize(size_t(n));
        if (::getgrouplist(account.pw_name, account.pw_gid, groups.data(), &n) < 0)
            return false;
    }
    groups.resize(size_t(n));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

} // namespace

bool MayWrite(uid_t uid, const struct stat &file)
{
    if (uid == 0 || uid == file.st_uid || (file.st_mode & S_IWOTH))
        return true;
    return (file.st_mode & S_IWGRP) && InGroup(uid, file.st_gid);
}

bool OthersMayWrite(const struct stat &folder) { return folder.st_mode & (S_IWGRP | S_IWOTH); }

bool MayFollow(int dirFd, const struct stat &link)
{
    if (link.st_uid == ::geteuid() || link.st_uid == 0)
        return true;
    struct stat dir {};
    return ::fstat(dirFd, &dir) == 0 && !OthersMayWrite(dir);
}

namespace {

// Why entry is not taken as a file that belongs to file (none given: to a
// file of this user's alone).
std::optional<Cause> Refusal(const struct stat &entry, const struct stat *file)
{
    const bool others = entry.st_uid != ::geteuid();
    if (S_ISLNK(entry.st_mode) && others)
        return Cause::LinkOfAnotherUser;
    if (!S_ISREG(entry.st_mode))
        return Cause::NotARegularFile;
    if (others && !(file && MayWrite(entry.st_uid, *file)))
        return Cause::FileOfAnotherUser;
    if (entry.st_nlink != 1)
        return Cause::SecondName;
    return std::nullopt;
}

} // namespace

std::optional<Cause> RefusalBeside(const struct stat &entry, const struct stat &file) { return Refusal(entry, &file); }

std::optional<Cause> RefusalOfOwn(const struct stat &entry) { return Refusal(entry, nullptr); }

} // namespace files
