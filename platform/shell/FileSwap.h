#pragma once
// A file a library builds whole by name (the database engine's compacted,
// repaired or converted copy) takes its target's place through FileSwap. The
// swap finds the target once, by the same walk, and keeps its folder and the
// file found by handles; whoever works on the file reads it, builds its copies
// and removes them through the folder's handle (FileSwap::throughHandle),
// never by the path again, so the file read, the copies and the backup are
// all in the one folder checked, even where its path has since been given to
// a link or another folder. Names through a folder's handle need the
// system's /proc: without it the swap is refused at open() in words that say
// so. The backup is the file found (a second name of it, made from its
// handle, never from the name, or a copy of it where the drive refuses
// second names, which the caller reads back before it is used), and
// replaces an older backup only once the swap will finish; a swap refused
// leaves the older backup as it was. A file kept for the user to decide on
// later (KeptFile) is removed through its folder's handle, and only while
// its name still holds it.
//
// Cut off at any instant (power lost, the program killed), a swap with a
// backup leaves names from which its next step (the next opening of the
// file, or the next run of a tool on it, dao::RemoveStaleWorkingCopies)
// either finishes it or puts everything back; the copy C, the new backup's
// working name W and the older backup's O carry one number, so they are
// told apart from another run's, and the file's whole name, matched exactly,
// so never taken for another file's (a hidden ".club.mdb" beside
// "club.mdb"):
//  1. C built, W being made: C and W (a second name of the file, or a part
//     of a copy) are removed; W is never opened, so the locks the program
//     holds on the file stay.
//  2. W made (BackupMade): the same.
//  3. The older backup renamed from the backup's name B to O (OlderAside),
//     where there is one: C still stands, so the file was not replaced: O
//     goes back to B, and W and C are removed.
//  4. W renamed to B (BackupNamed): C still stands: O goes back to B in one
//     rename over the new backup (which, as a second name of the file, is
//     not opened), and C is removed. Without an older backup there was no
//     backup before: B, a second name of the file itself (the same device
//     and inode), is no backup, since it changes with every write, and goes
//     without being opened, before C; a copy of the file, made where the
//     drive refuses second names, is a file of its own holding the file as
//     it is, and stays.
//  5. C renamed over the file (Replaced): the swap is done; C is gone, so O
//     is the older backup of a finished swap and is removed.
// A swap that fails undoes the same steps, the last first, before it returns,
// with the same fallbacks as the steps (where the drive refuses renames, a
// second name at the new name and the old one removed). Where the drive
// refuses even that, the swap stays unfinished (leftUnfinished): its names,
// the copy among them, stay for the next opening, which puts the older
// backup back as at step 3 or 4; putting it back at the next opening goes
// the same way, and keeps C while O cannot have its name back.
//
// Step 5 is the writer's commit (FileWrite.h): the copy, held open, takes the
// file's name by an exchange of the two names where the drive has one (the
// file found then waits at C's name until it goes), and the swap is done only
// once the file's name is seen to hold the copy. Something else put at C's
// name in the instant before (another account's link) is exchanged back,
// the file keeps its name and the swap is undone as any failed one; without
// exchanges, the plain rename is checked the same way, the failure is told,
// and the file found is left at the backup's name.
//
// The walk, the rules for what may be replaced and the system calls are the
// writer's (FileWrite.h).
#include "platform/shell/FileWrite.h"

#include <QString>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

namespace FileWrite {

// A file made beside another one that the user may still decline (the backup
// a compaction kept), by the folder's handle, its name and its identity.
class KeptFile {
public:
    KeptFile(int folderFd, const QString &folder, const QString &name, dev_t device, ino_t inode);
    ~KeptFile();
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    // The file's path when it was made, for messages.
    QString path() const;
    // Removes the file through its folder's handle, only while its name still
    // holds the file made (a file put at the name since stays). True when it
    // was removed.
    bool remove() const;

private:
    int m_dir = -1;
    QString m_folder, m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// A database engine builds a compacted, repaired or converted copy of a file
// by name, beside it; FileSwap then puts that copy in the file's place under
// the writer's rules for the file it replaces: a link on the way is followed
// only as SafeFileWriter follows it (so the link stays and the file it names
// is the one replaced), a file the user cannot write is refused as
// "read-only", anything but a regular file is refused, and the copy takes the
// replaced file's owner, group (as far as the system lets the user give them)
// and mode, is synced, and is renamed over it through the folder's handle.
//
// Everything between open() and the swap is done in the folder open()
// checked: the file is opened, and the copies made and removed, by names
// through the folder's handle (throughHandle), never by targetPath().
class FileSwap {
public:
    explicit FileSwap(const QString &path);
    ~FileSwap();
    FileSwap(const FileSwap &) = delete;
    FileSwap &operator=(const FileSwap &) = delete;

    // Finds the file path names and checks it can be replaced. False with
    // errorText() on a refusal (a planted link, a read-only or missing file,
    // names through the folder's handle unusable for want of /proc).
    // The file found is kept by a handle that neither reads nor locks it.
    bool open();
    // The file that will be replaced, by a path without links, as it was
    // found: for messages only. Empty before a successful open().
    QString targetPath() const { return m_target; }
    // The file's name in its folder ("club.mdb").
    QString name() const { return m_name; }
    // The folder open() checked, open for reading (-1 before open()).
    int folderHandle() const { return m_dir; }
    // name in the folder open() checked, through the folder's handle
    // ("/proc/self/fd/<folder>/<name>"): the name to give a library that
    // opens files by name. The file found itself with an empty name.
    QString throughHandle(const QString &name = QString()) const;
    // Whether the file's name still holds the file open() found.
    bool stillFound() const;

    // Puts built, a file in the target's folder (by a name through the
    // folder's handle, or a path in targetPath()'s folder), in the target's
    // place; the target is checked again first, and must still be the file
    // open() found (a file put at its name meanwhile, by anything that did
    // not wait for the caller's lock, is refused as "file replaced
    // meanwhile": the copy holds the older content). False with errorText()
    // on a failure, the target then as it was and built where it was.
    bool replaceWith(const QString &built);

    // The backup kept beside the file when it is replaced.
    struct Backup {
        QString name;    // in the file's folder ("club.bak")
        // Hidden names in the file's folder, unused and of this swap alone:
        // the new backup's while it is made (W), the older backup's while the
        // swap may still be undone (O).
        QString fresh, older;
        // Copies the file found into the empty private file at the name given
        // (through the folder's handle), for a file system that refuses a
        // second name of a file, and reads the copy back: it throws where the
        // copy is not whole, which fails the swap before the older backup is
        // touched. The working file is then removed.
        std::function<void(const QString &)> copy;
    };
    // The same, keeping the file found as backup.name: the new backup is
    // made at backup.fresh from the file's handle (a second name of the file
    // found, or a copy where the file system refuses those, which takes the
    // file's owner, group and mode); once the target is checked the older
    // backup steps aside to backup.older and the new one takes the backup's
    // name, the steps told in the header above, undone if the target fails
    // its last check before the rename. So the older backup goes only once
    // the file is replaced, and a refusal leaves it as it was. Whatever
    // stands at the backup's name is judged as a write's target is.
    bool replaceWith(const QString &built, const Backup &backup);
    // The backup the last replaceWith() kept, for the caller to remove should
    // the user decline it; null when none.
    std::shared_ptr<KeptFile> keptBackup() const { return m_kept; }
    // Whether the last replaceWith(built, backup) failed without undoing its
    // steps (the drive refused them): the older backup may still be at its
    // working name. built must then stay: by it the next opening tells that
    // the file was not replaced, and puts the older backup back.
    bool leftUnfinished() const { return m_unfinished; }

    QString cause() const { return m_cause; }
    // "Path/File access error: <cause>: '<path>'", empty before a failure.
    QString errorText() const;
    // Throws the failure as error 75.
    [[noreturn]] void raise() const;

private:
    bool refuse(const QString &obstacle, const QString &cause);
    bool failWith(int systemError);
    // The target as it stands now: a regular file the user may write; its
    // owner, group and mode.
    bool checkTarget(uid_t *uid, gid_t *gid, mode_t *mode);
    // The name of built in the target's folder, or empty after a refusal.
    QByteArray builtName(const QString &built);
    // Opens the swap, checks the target and gives the built copy its owner,
    // group and mode: what both forms of replaceWith do before the rename.
    bool prepareCopy(const QString &built, QByteArray *copyName, uid_t *uid, gid_t *gid, mode_t *mode);
    // Gives the file at name the target's owner, group and mode and syncs it;
    // with keep, it is the copy to swap in, held open (m_copyFd, m_copy).
    bool takeTargetsOwnership(const QByteArray &name, uid_t uid, gid_t gid, mode_t mode, bool keep = false);
    // Renames the copy at built over the target and checks the target's name
    // holds the copy then; *givenAway where the name holds neither the copy
    // nor the file found (a drive without exchanges of names).
    bool renameOverTarget(const QByteArray &built, bool *givenAway);
    // Makes the new backup at backup.fresh; *made is what it holds.
    bool makeBackup(const Backup &backup, uid_t uid, gid_t gid, mode_t mode, struct stat *made);

    QString m_path, m_target, m_folder, m_name;
    int m_dir = -1;    // the target's folder
    int m_file = -1;   // the file open() found (O_PATH: it neither reads nor locks)
    dev_t m_device = 0;   // the file open() found
    ino_t m_inode = 0;
    struct stat m_copy {};   // the copy prepared to take its place, held open
    int m_copyFd = -1;
    bool m_failed = false;
    bool m_unfinished = false;
    QString m_cause, m_failurePath;
    std::shared_ptr<KeptFile> m_kept;
};

// The steps of FileSwap::replaceWith(built, backup), each done (see the
// header above): the new backup made at its working name; the older backup
// at its working name (where there is one); the new backup at the backup's
// name; the copy in the file's place.
enum class SwapStep { BackupMade, OlderAside, BackupNamed, Replaced };
// A test seam: called after each step (BackupNamed just before the last look
// at the target), where a test may change the folder or cut the swap off by
// throwing. An empty function removes it.
void SetSwapHookForTests(std::function<void(SwapStep)> hook);

} // namespace FileWrite
