#pragma once
// Files that cannot be written, for the tests of the program's writers: a
// small file system filled to the last byte (where the process may mount
// one), and a device that fails every write as a full disk does; and what
// those tests look at afterwards or run as another account (TestFiles).
#include "platform/shell/FileWrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A tmpfs of the given size mounted on dir for the life of the object.
class SmallFileSystem {
public:
    SmallFileSystem(const QString &dir, unsigned long flags = 0, const char *size = "size=16k")
        : m_dir(QFile::encodeName(dir))
    {
        m_ok = ::mount("tmpfs", m_dir.constData(), "tmpfs", flags, size) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_ok)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool ok() const { return m_ok; }

    // Fills the file system with a file of filler until no byte is left.
    void fill() const
    {
        const QByteArray path = m_dir + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'f');
        for (size_t size = 4096; size > 0; size /= 2)
            while (::write(fd, block.constData(), size) == ssize_t(size)) {
            }
        ::close(fd);
    }

private:
    QByteArray m_dir;
    bool m_ok = false;
};

// While alive, the writer's bytes go to /dev/full (every write fails with
// ENOSPC), or, with failSync, its fsync fails with EIO.
class FailingDevice {
public:
    explicit FailingDevice(bool failSync = false)
    {
        m_previous = FileWrite::SetSystemCallsForTests(
            {failSync ? &::write : &WriteToFull, failSync ? &FailSync : &::fsync});
    }
    ~FailingDevice() { FileWrite::SetSystemCallsForTests(m_previous); }
    FailingDevice(const FailingDevice &) = delete;
    FailingDevice &operator=(const FailingDevice &) = delete;

private:
    static ssize_t WriteToFull(int, const void *data, size_t size)
    {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const ssize_t n = ::write(full, data, size);
        const int e = errno;
        ::close(full);
        errno = e;
        return n;
    }
    static int FailSync(int)
    {
        errno = EIO;
        return -1;
    }
    FileWrite::SystemCalls m_previous{};
};

// While alive, the system calls answer as a USB drive of FAT32 mounted
// through FUSE does, a drive that keeps no owners, modes or second names:
// chmod and chown are not supported there (ENOSYS), a second name of a file
// is refused (EPERM) and a rename with flags is not understood (EINVAL).
class DriveWithoutOwners {
public:
    DriveWithoutOwners()
    {
        FileWrite::SystemCalls calls;
        calls.fchmod = [](int, mode_t) { return Refuse(ENOSYS); };
        calls.fchown = [](int, uid_t, gid_t) { return Refuse(ENOSYS); };
        calls.linkat = [](int, const char *, int, const char *, int) { return Refuse(EPERM); };
        calls.renameat2 = [](int fromDir, const char *from, int toDir, const char *to, unsigned flags) {
            return flags ? Refuse(EINVAL) : ::renameat(fromDir, from, toDir, to);
        };
        m_previous = FileWrite::SetSystemCallsForTests(calls);
    }
    ~DriveWithoutOwners() { FileWrite::SetSystemCallsForTests(m_previous); }
    DriveWithoutOwners(const DriveWithoutOwners &) = delete;
    DriveWithoutOwners &operator=(const DriveWithoutOwners &) = delete;

private:
    static int Refuse(int e)
    {
        errno = e;
        return -1;
    }
    FileWrite::SystemCalls m_previous{};
};

namespace TestFiles {

// A path as the system calls take it.
inline QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// What a file holds, or "<missing>" where it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What stands at path itself (a link is not followed).
inline struct stat StatOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Every entry of dir, hidden ones, pipes and sockets too, by name.
inline QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Reads what a child says until it closes its end, for at most 30 s.
inline QByteArray ReadChild(int fd)
{
    QByteArray said;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 30000) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, n);
    }
    return said;
}

// Whether another process would find path locked (a second copy of the
// program opening the database this one holds): asked from a child, since a
// descriptor this process opened and closed would drop its own locks.
inline bool LockedForOthers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int answer[2];
    if (::pipe(answer) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls in the child of a threaded program.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char held = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? '1' : '0';
        (void)::write(answer[1], &held, 1);
        ::_exit(0);
    }
    ::close(answer[1]);
    char held = '0';
    if (pid > 0 && ::read(answer[0], &held, 1) != 1)
        held = '0';
    ::close(answer[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return held == '1';
}

// Runs body in a child process that has become the plain account uid (group
// gid, extra groups), and returns the text body returned. prepare, where
// given, runs first in the child as the caller (false: the child says "not
// prepared" and runs nothing).
inline QString AsAccount(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::function<QString()> &body,
                         const std::function<bool()> &prepare = {})
{
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::alarm(30);
        QByteArray said;
        if (prepare && !prepare())
            said = "not prepared";
        else if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            said = "cannot become the account";
        else
            said = body().toUtf8();
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t n = ::write(out[1], said.constData() + done, size_t(said.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    const QByteArray said = pid > 0 ? ReadChild(out[0]) : QByteArray("no child");
    ::close(out[0]);
    int status = 0;
    if (pid > 0 && (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)))
        return QStringLiteral("the child died: ") + QString::fromUtf8(said);
    return QString::fromUtf8(said);
}

// Accounts the system does not list (the tests' numeric accounts), listed
// for the children that act as them: copies of the system's account files
// with lines added, put over /etc/passwd and /etc/group in a mount namespace
// of the child's own, so the program finds an account's groups as it would
// on a machine where they are real. Needs root and the right to mount.
class ListedAccounts {
public:
    // passwd and group: whole lines, each ended by a new line.
    ListedAccounts(const QByteArray &passwd, const QByteArray &group)
    {
        ::chmod(Native(m_dir.path()).constData(), 0755);
        for (const auto &[system, added] : {std::pair{"/etc/passwd", passwd}, std::pair{"/etc/group", group}}) {
            QFile from(QString::fromLatin1(system)), to(copyOf(system));
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
                return;
            QByteArray lines = from.readAll();
            if (!lines.isEmpty() && !lines.endsWith('\n'))
                lines += '\n';
            to.write(lines + added);
            to.close();
            ::chmod(Native(to.fileName()).constData(), 0644);
        }
    }
    // AsAccount in a child that sees the accounts: "no mounts" where the
    // child may not make the namespace.
    QString as(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::function<QString()> &body) const
    {
        const QString said = AsAccount(uid, gid, groups, body, [this] {
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount(Native(copyOf("/etc/passwd")).constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0
                && ::mount(Native(copyOf("/etc/group")).constData(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
        });
        return said == QLatin1String("not prepared") ? QStringLiteral("no mounts") : said;
    }

private:
    QString copyOf(const char *system) const { return m_dir.filePath(QFileInfo(QString::fromLatin1(system)).fileName()); }
    QTemporaryDir m_dir;
};

// Puts a link to target at the name at (a new file that just appeared) in
// one step, a link made beside it and renamed over it, as another account
// watching a folder it may write does: as the plain account uid where the
// tests run as root (the folder must let that account write), else as this
// user. "planted", or why not.
inline QString PlantLink(const QString &at, const QString &target, uid_t uid)
{
    const auto plant = [&] {
        const QString beside = QFileInfo(at).dir().filePath(QStringLiteral(".planted-link"));
        if (::symlink(Native(target).constData(), Native(beside).constData()) != 0)
            return QStringLiteral("no link: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (::rename(Native(beside).constData(), Native(at).constData()) != 0) {
            const int e = errno;
            ::unlink(Native(beside).constData());
            return QStringLiteral("not renamed: ") + QString::fromLocal8Bit(std::strerror(e));
        }
        return QStringLiteral("planted");
    };
    return ::geteuid() == 0 ? AsAccount(uid, gid_t(uid), {}, plant) : plant();
}

// A folder another account may write (its own, open to the user; where the
// tests run as root, the plain account otherAccount's) and, in a private
// folder of the user's, a file whose bytes must stay as they are. While it
// lives, every new file a writer makes in the shared folder has a link to
// that private file put at its name the moment it appears.
class PlantedFolder {
public:
    static constexpr uid_t otherAccount = 4001;
    static constexpr const char *secret = "the user's private notes";

    PlantedFolder()
    {
        ::chmod(Native(m_dir.path()).constData(), 0755);
        m_shared = m_dir.filePath(QStringLiteral("shared"));
        m_private = m_dir.filePath(QStringLiteral("private"));
        m_file = m_private + QStringLiteral("/notes.txt");
        QDir().mkpath(m_shared);
        QDir().mkpath(m_private);
        if (::geteuid() == 0)
            (void)::chown(Native(m_shared).constData(), otherAccount, otherAccount);
        ::chmod(Native(m_shared).constData(), 0777);
        ::chmod(Native(m_private).constData(), 0700);
        QFile f(m_file);
        if (f.open(QIODevice::WriteOnly))
            f.write(secret);
        f.close();
        ::chmod(Native(m_file).constData(), 0600);
        FileWrite::SetNewFileHookForTests([this](const QString &made) {
            if (made.startsWith(m_shared + QLatin1Char('/')))
                m_planted << PlantLink(made, m_file, otherAccount);
        });
    }
    ~PlantedFolder() { FileWrite::SetNewFileHookForTests({}); }
    PlantedFolder(const PlantedFolder &) = delete;
    PlantedFolder &operator=(const PlantedFolder &) = delete;

    QString shared() const { return m_shared; }
    // What each planting said ("planted").
    QStringList planted() const { return m_planted; }
    // The private file as it was, and nothing new beside it.
    bool privateUntouched() const
    {
        return ReadAll(m_file) == secret && Entries(m_private) == QStringList{QStringLiteral("notes.txt")};
    }

private:
    QTemporaryDir m_dir;
    QString m_shared, m_private, m_file;
    QStringList m_planted;
};

} // namespace TestFiles
