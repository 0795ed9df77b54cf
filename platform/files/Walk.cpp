/*
 * Resolves a path one entry at a time through O_PATH folder handles opened with openat, so each
 * step acts on the folder already reached and not on a name that could change in between. Walk
 * keeps an open handle and the list of folder names reached beside it. When it meets a link, it
 * puts the link's target parts in front of the parts still to walk, and an absolute target
 * restarts at the root. ThroughHandle and HandleOf share the g_handles prefix, so changing it
 * between the two calls leaves earlier names unrecognised. WhyNotReached turns a failed walk into
 * failure text.
 */
#include "platform/files/Walk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace files {

namespace {

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// An empty list gives "/", so the root folder's path is "/".
QString Joined(const QStringList &parts) { return QLatin1Char('/') + parts.join(QLatin1Char('/')); }

} // namespace

QString InFolder(const QString &folder, const QString &name)
{
    // Keeps one slash when folder is the root: InFolder("/", "a") is "/a", not "//a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString Place::folderPath() const { return Joined(folder); }

namespace {

const QString kProcHandles = QStringLiteral("/proc/self/fd/");
// Set by tests only, before any name is made.
QString g_handles = kProcHandles;

} // namespace

QString ThroughHandle(int dirFd, const QString &name)
{
    const QString handle = g_handles + QString::number(dirFd);
    return name.isEmpty() ? handle : handle + QLatin1Char('/') + name;
}

bool ThroughHandleWorks(int dirFd)
{
    struct stat held {}, reached {};
    // The name through the handle must reach the same device and inode the handle holds; without
    // /proc the stat fails and the answer is false.
    return ::fstat(dirFd, &held) == 0 && ::stat(Native(ThroughHandle(dirFd)).constData(), &reached) == 0
        && held.st_dev == reached.st_dev && held.st_ino == reached.st_ino;
}

void SetHandlesRootForTests(const QString &root)
{
    g_handles = root.isEmpty() ? kProcHandles : (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

int HandleOf(const QString &path, QString *rest)
{
    // With the /proc prefix, "/proc/self/fd/7/a/b" gives 7 with rest "a/b", and "/proc/self/fd/7"
    // gives 7 with an empty rest.
    const QString &handles = g_handles;
    if (!path.startsWith(handles))
        return -1;
    qsizetype end = path.indexOf(QLatin1Char('/'), handles.size());
    if (end < 0)
        end = path.size();
    bool ok = false;
    const int fd = QStringView(path).mid(handles.size(), end - handles.size()).toInt(&ok);
    if (!ok || fd < 0 || end == handles.size())
        return -1;
    if (rest)
        *rest = path.mid(end + 1);
    return fd;
}

bool Walk(const QString &path, bool followFinal, Place *place, bool makeFolders)
{
    QStringList pending = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList folder;
    int dir = -1;
    // A name through a folder handle starts at the folder the handle holds,
    // as the system takes it: never at what its path names now. The walk
    // stays below it.
    QString below;
    qsizetype floor = -1;
    if (const int handle = HandleOf(path, &below); handle >= 0) {
        // Opening "." through the handle gives the walk its own handle to close, so the caller's
        // handle stays open.
        dir = ::openat(handle, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        pending = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        folder = ThroughHandle(handle).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // floor is the depth of the handle's own path; a ".." at that depth is refused below.
        floor = folder.size();
    } else {
        dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    int links = 0, made = 0;
    const auto failWith = [&](int error) {
        if (dir >= 0)
            ::close(dir);
        place->error = error;
        return false;
    };
    if (dir < 0)
        return failWith(errno);
    QString name;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (folder.size() <= floor)
                return failWith(EACCES);
            const int up = ::openat(dir, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (up < 0)
                return failWith(errno);
            ::close(dir);
            dir = up;
            if (!folder.isEmpty())
                folder.removeLast();
            continue;
        }
        // With makeFolders no entry counts as final, so the final one must also be a folder.
        const bool last = pending.isEmpty() && !makeFolders;
        const int entry = ::openat(dir, Native(part).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (entry < 0) {
            const int e = errno;
            if (last && e == ENOENT) {
                name = part;
                break;
            }
            // At most 256 folders are made in one walk; past that the ENOENT is returned.
            if (makeFolders && e == ENOENT && ++made <= 256) {
                // Made, then walked into like any entry found there (what
                // stands at the name by then is judged as a found one is).
                if (::mkdirat(dir, Native(part).constData(), 0777) != 0 && errno != EEXIST)
                    return failWith(errno);
                pending.prepend(part);
                continue;
            }
            return failWith(e);
        }
        struct stat st {};
        if (::fstat(entry, &st) != 0) {
            const int e = errno;
            ::close(entry);
            return failWith(e);
        }
        if (S_ISLNK(st.st_mode) && (!last || followFinal)) {
            // More than 40 links gives ELOOP; refusedLink is set only when MayFollow refuses.
            if (++links > 40 || !MayFollow(dir, st)) {
                ::close(entry);
                if (links <= 40)
                    place->refusedLink = InFolder(Joined(folder), part);
                return failWith(links > 40 ? ELOOP : EACCES);
            }
            QByteArray target(PATH_MAX, '\0');
            // The empty name reads the link the O_PATH handle holds; a result filling the whole
            // buffer may be cut short, so it counts as ENAMETOOLONG.
            const ssize_t n = ::readlinkat(entry, "", target.data(), size_t(target.size()));
            const int e = errno;
            ::close(entry);
            if (n <= 0 || n >= target.size())
                return failWith(n < 0 ? e : ENAMETOOLONG);
            target.truncate(n);
            if (target.startsWith('/')) {
                const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return failWith(errno);
                ::close(dir);
                dir = root;
                folder.clear();
                // An absolute target leaves the handle's folder, so ".." is no longer bounded by
                // it.
                floor = -1;
            }
            // A relative target is walked from the folder holding the link: "../b" read at "/a/l"
            // climbs out of "/a" and then enters "b".
            pending = QFile::decodeName(target).split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            continue;
        }
        if (last) {
            ::close(entry);
            name = part;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(entry);
            return failWith(ENOTDIR);
        }
        ::close(dir);
        dir = entry;
        folder.append(part);
    }
    if (makeFolders) {
        place->dir = dir;
        place->folder = folder;
        return true;
    }
    // An empty name means the path was "/" or ended in "." or "..".
    if (name.isEmpty())
        return failWith(EISDIR);   // the path names a folder
    place->dir = dir;
    place->folder = folder;
    place->name = name;
    return true;
}

QString WhyNotReached(const QString &path)
{
    Place place;
    // A relative path is taken from the current folder, as the system would take it.
    if (Walk(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path, true, &place)) {
        ::close(place.dir);
        return QString();
    }
    if (!place.refusedLink.isEmpty())
        return FailureText(place.refusedLink, Cause::LinkOfAnotherUser);
    // A missing final entry succeeds above, so ENOENT here is a missing folder on the way, told as
    // not found rather than refused.
    if (place.error == ENOENT)
        return QString();
    return FailureText(path, CauseOfAnyErrno(place.error));
}

} // namespace files
