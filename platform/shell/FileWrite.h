#pragma once
// Writing files so that a failure never costs the old content: every file the
// program writes goes through SafeFileWriter (or WriteWhole, its one-call
// form). The bytes go to a new file beside the target; every write, the close
// and an fsync are checked, and only then is the new file renamed over the
// target. A failure leaves the old file as it was, removes the new one and
// says why in words the user can act on, with the path. A file a library
// builds whole by itself takes its target's place through FileSwap
// (FileSwap.h), under the same rules.
//
// Everything after finding the target's folder is done through a handle of
// that folder, so the folder cannot be swapped between the checks and the
// rename. The new file is locked while it is written; the new files a write
// killed midway left beside the same target are removed at its next write,
// never one a live writer still holds (found by the few names the writer
// uses, and by reading the folder at the first write of a target in a run).
// Once its lock is gone, another write of the same target may take the new
// file's name for its own, so a write acts on that name only while it holds
// the lock, and only on the file it made: one that gives up removes its new
// file before letting the lock go, and only where the name still holds that
// file; a commit checks under the lock, just before each rename, that the
// name still holds the file it wrote, and otherwise fails ("new file removed
// or replaced meanwhile") with the target as it was. Other writes wait for
// the lock; something that ignores it (another account that may write the
// folder, with a link to a file of the user's) can still put its own file at
// the name in the instant between that check and the rename, since no system
// call renames a name only while it holds a given file. So each rename is
// checked after too, without following: a save is told done only where the
// target's name then holds the very file the writer holds (the same device
// and inode), and otherwise fails with the same words. Where the drive
// exchanges two names in one step, the rename over an existing file is such
// an exchange, from a random name the new file steps to first (the replaced
// file then waits there, at a name no other write of the target takes for
// one of its own, until it goes), and a wrong file that came to the target's
// name is exchanged back: the target keeps its file. What a rename to a
// free name took there instead goes back where it came from, so nothing
// stays at the target's name.
//
// Links. Another account's file or link is taken only where it gives that
// account no power it did not already have: the rule of no new power,
// written once in platform/files/NoNewPower.h for the writer, the database
// layer's journals and the tools' working copies. For the writer it says
// which links the walk follows (below, Mode::Shared).
//
// The walk. `..` is taken on the folder the walk has reached, as the system
// takes it (after a link, the parent of where the link led), never cut out of
// the path as text. Folders the program makes for itself (the settings folder,
// the class registry's) are made by the same walk (OpenOrMakeFolder), never by
// mkpath, so a link on the way is followed only as a write would follow it.
//
// The new file. Its name is .<name>.<slot>.tmp: <name> is the target's name
// cut to 100 bytes between two characters (a name of 255 bytes in any script
// can be written), <slot> one of 16 numbers in 8 hex digits derived from it;
// only where all 16 are taken (many writes of one file at once, names another
// account planted) does it take a random number. It is the user's alone while
// it is written when it replaces a file, and is locked (an open-file-
// description lock, leftovers::Hold). The next write of the same target
// removes the new files killed writes left, never one a lock is still held
// on: by those 16 names at every write (a write costs the same in a folder of
// 20,000 files; bench/write_bench), and the others (random names, older
// versions) at the first write of that target in a run, from one list of the
// writer's names per folder and run, so a large folder is read once per run
// however many files are written in it.
//
// The commit. Where nothing stands at the name, the new file takes it only
// while it is free (renameat2 with RENAME_NOREPLACE; where the file system
// cannot, a second link that fails on a taken name; where it refuses links in
// any other way, a plain rename), and what appeared in between is judged as a
// found file is; each rename is checked after as told above. A writer
// commits once. QSaveFile is not used: on Qt 6.4 its commit() reports
// success after a failed buffered flush.
#include "platform/files/Causes.h"
#include "platform/files/SystemCalls.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace FileWrite {

// The cause of a failed write of path in the interface language: "disk full",
// "read-only", "permission denied", "folder not found", "is a folder" ...
// systemError is the errno the failing call left (0 when unknown), deviceError
// the text the file object gave. Where neither names a cause, the target's
// folder is looked at (a read-only or full file system, a folder that cannot
// be written); an errno no cause stands for is told by its number ("system
// error 16"), a text that is no errno's as it is.
QString Cause(const QString &path, int systemError, const QString &deviceError);
// The same cause as its key, for callers that act on it: SystemError for an
// errno no cause stands for, UnknownCause where nothing names one (Cause then
// gives the file object's own text, where it gave one).
files::Cause CauseKey(const QString &path, int systemError, const QString &deviceError);

// Error 75 "Path/File access error: <cause>: '<path>'".
[[noreturn]] void RaiseFailure(const QString &path, int systemError, const QString &deviceError);
[[noreturn]] void RaiseCause(const QString &path, const QString &cause);
// The description RaiseCause gives, for callers that report without throwing.
using files::FailureText;

class SafeFileWriter {
public:
    enum class Mode {
        // A file of the user's: a regular file or none at the name (a pipe,
        // a socket or a device is refused as "not a regular file"; so is a
        // file of another account in a sticky folder others may write, as
        // the system's fs.protected_regular refuses it, unless the folder is
        // that account's). An existing target keeps its mode, owner and
        // group (its group only, where the user may not give the file away
        // but belongs to the group); a target the user cannot write is
        // refused as "read-only", though its folder would allow a rename.
        // What stands at the name when commit() renames is judged again by
        // these rules; where nothing stands, the rename takes the name only
        // while it is free.
        // A link on the way is followed only by the rule of no new power
        // (files::MayFollow): the link is the user's or root's, or its folder
        // may be written by its owner alone. So a settings file linked into
        // the user's own dotfiles stays linked, a coach's folder of links is
        // followed, and another account's link in a folder others may write
        // (a club's group folder, a sticky one as /tmp) is refused, told by
        // the link, with nothing written.
        Shared,
        // A file of the program's own, in a folder of its user's that nobody
        // else can write (refused otherwise): mode 0600, and whatever stands
        // at the target's name (a link, a folder, a pipe) is replaced, never
        // followed nor opened.
        Private,
    };

    explicit SafeFileWriter(const QString &path, Mode mode = Mode::Shared);
    // The file name (a name, no folder) in the folder open at folderFd,
    // whose path is folder (for messages): nothing is looked up by path, so
    // the folder a caller checked on its handle is the folder written, even
    // where its path has since been given to another. The handle is
    // duplicated; the caller keeps its own.
    SafeFileWriter(int folderFd, const QString &folder, const QString &name, Mode mode = Mode::Private);
    ~SafeFileWriter();   // a file not committed is removed
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Each returns false once anything has failed; cause() then says why.
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs and closes the new file and renames it over the target. Once
    // only: after it, commit() and write() fail ("already written") and the
    // file stays as committed. A new file that something else removed or
    // replaced meanwhile is not renamed: "new file removed or replaced
    // meanwhile", the target as it was.
    bool commit();
    // Removes the new file (while it is still this writer's, never a file
    // that took its name since); the target stays as it was.
    void cancel();

    // The new file's name in its folder (for messages and tests). Never
    // hand it to a library that opens the file itself: another account that
    // may write the folder can put a link at that name in the meantime.
    QString temporaryPath() const { return m_temp; }
    // For a library that writes or reads a file by name itself: a name of
    // the new file through this writer's own handle of it
    // ("/proc/self/fd/<n>"), which reaches the very file the writer made and
    // holds, whatever stands at its name in the folder by then. The library
    // may replace the content; commit() then syncs and renames it. Opens the
    // new file first where open() was not called; empty after a failure, and
    // where the system has no /proc (the writer then fails with that cause).
    QString handlePath();
    // The file the rename replaces, by a path without links (in Shared mode
    // the file a link at the name leads to).
    QString targetPath() const { return m_target; }
    QString cause() const { return m_cause; }
    // The cause's key, for a caller that acts on it; none before a failure.
    std::optional<files::Cause> causeKey() const { return m_causeKey; }
    // "Path/File access error: <cause>: '<path>'", empty before a failure.
    // The path is the obstacle: the file, or its folder where the folder
    // refused the new file ("folder not writable"), or a refused link.
    QString errorText() const;
    // Throws the failure as error 75.
    [[noreturn]] void raise() const;
    // The mode the file takes at commit(), instead of the replaced file's or
    // the umask's (a copy keeps its source's).
    void setFinalMode(mode_t mode) { m_finalMode = mode & 07777; m_hasFinalMode = true; }

private:
    bool fail(int systemError);
    // A failure whose obstacle is path (a folder, a link) with its cause.
    bool failAt(const QString &path, files::Cause cause);
    void removeTemporary();

    QString m_path, m_target, m_temp;
    QString m_folder, m_name, m_tempName;   // the target's folder, its name, the new file's name
    Mode m_mode;
    int m_dir = -1;    // the target's folder
    int m_fd = -1;     // the new file
    int m_hold = -1;   // keeps the new file's lock from the close to the rename
    int m_givenDir = -1;   // the folder a caller handed over, with m_inFolder
    bool m_inFolder = false;
    bool m_committed = false;
    bool m_keep = false;   // an existing file's owner, group and mode to keep
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    mode_t m_keptMode = 0;
    mode_t m_finalMode = 0;
    bool m_hasFinalMode = false;
    bool m_failed = false;
    QString m_cause, m_failurePath;
    std::optional<files::Cause> m_causeKey;
};

// Writes data as the whole content of path (throws error 75 on failure).
void WriteWhole(const QString &path, const QByteArray &data,
                SafeFileWriter::Mode mode = SafeFileWriter::Mode::Shared);
// The same without throwing: false with *error set to the reason.
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error,
                         SafeFileWriter::Mode mode = SafeFileWriter::Mode::Shared);

// Opens the folder at path, making what is missing of it (mode 0777 less the
// umask, as mkdir -p), through handles and following a link on the way only
// where the writer would follow it. Returns a handle (read-only, closed on
// exec) the caller closes, or -1 with *error set to the reason.
int OpenOrMakeFolder(const QString &path, QString *error = nullptr);

// Copies source to target through the writer, keeping the source's
// permissions. False with *error set to the reason.
bool CopyWhole(const QString &source, const QString &target, QString *error = nullptr);

// The system calls the writer and the swap make for the bytes, the sync,
// the rename that takes a free name, second names, owners and modes, and the
// look at a full disk (files::SystemCalls). Tests replace them to make the
// device fail, to put something at the name in the instant before the
// rename, or to answer as a drive without owners, modes or second names.
using files::SetSystemCallsForTests;
using files::SystemCalls;

// A test seam: called with the new file's path the moment a writer has made
// and locked it, before anything is written, as another account watching
// the folder sees the name appear; an empty function ends it.
void SetNewFileHookForTests(std::function<void(const QString &newFile)> hook);

} // namespace FileWrite
