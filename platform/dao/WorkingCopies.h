#pragma once
// The hidden working copies that compaction, repair and conversion build
// beside a database file before one of them takes the file's place. A run
// that is killed leaves its copy behind, as large as the database; the next
// run on that file, or its next opening, clears them away.
//
// They are made and removed in the folder a tool found the file in, through
// that folder's handle (files::ThroughHandle), never by the folder's path.
#include "platform/files/Causes.h"

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace dao {

// The tags of the tools' hidden files, as alternatives of a pattern
// ("compact|repair|...").
QString WorkingCopyTags();

// The name of the backup the tools keep of the file called name (a name, no
// folder): "club.mdb" -> "club.bak". A name without a three-letter
// extension, or ending in .bak already, gains ".bak" whole ("club.db" ->
// "club.db.bak"): cutting it would name another file's backup, or the file.
QString BackupName(const QString &name);

// The hidden names the backups take while the working copy copy (a name that
// MakeWorkingCopy gave) takes the place of the file called name and the file
// is kept as its backup: the new backup while it is made (fresh,
// ".<name>.bak-<hex>.tmp") and the older backup while the swap may still be
// undone (older, ".<name>.old-<hex>.tmp"), both with copy's <hex>. The copy
// stands until the swap has finished, so whoever finds an older backup set
// aside knows by the copy whether to put it back or to let it go.
struct BackupWorkingNames {
    QString fresh, older;
};
BackupWorkingNames BackupWorkingNamesFor(const QString &name, const QString &copy);

// Makes an empty working copy for the file name in the folder open at dirFd,
// under a new name, mode 0600 whatever the umask: the engine fills it and it
// keeps that mode, so no copy of a private file is readable by others.
// Returns its name through the folder's handle (files::ThroughHandle), valid
// while the handle is open. Error 75 when it cannot be made.
QString MakeWorkingCopy(int dirFd, const QString &name, const QString &tag);

// What stands at the name of the working copy copy (a name MakeWorkingCopy
// gave) when it is no copy this user made: another account's link or file
// there, or a link, a folder or a second name of a file (another account
// that may write the folder can put one at the name once the copy is made).
// Its cause, to tell by that name; none while the name holds a regular file
// of the user's with one name, or nothing (what removed it is told by what
// failed). Whatever stands there is left alone.
std::optional<files::Cause> WorkingCopyTaken(const QString &copy);
// The same from one look at the name, whose result is kept in *seen (all
// zero where nothing could be seen there), so that a caller judges what it
// needs more of what stands there by that same look, never by another that
// could meet something else.
std::optional<files::Cause> WorkingCopyTaken(const QString &copy, struct stat *seen);

// Removes the working copies of path left by runs that ended without clearing
// them (with the journals SQLite kept beside them), and returns how many were
// removed: the file's own, never a name of another file's (a hidden database
// ".<name>" beside it has working names that start as these do). A run cut
// off while its copy took the file's place is finished or undone: while the
// run's copy still stands (the file was not replaced), an older backup it
// had set aside is put back at the backup's name (where the drive refuses
// even that, the copy stays with it, for a later opening), and where none
// was set aside, a backup's name that holds the database itself (a second
// name of it, no backup) goes without being opened; once the copy has taken
// the file's place, the older backup goes. Where path is a link, they are
// looked for beside the file it names, where the tools build them; links are
// followed only as the file writer follows them (a link another account
// planted in a shared folder is not, and nothing is removed). A copy a lock
// is still held on (by any process) is left alone; a second name of a file
// (of the database itself, made as a backup) is removed without being
// opened, so the locks of the database this process holds stay. Call only
// while holding path open exclusively: every run keeps its file locked until
// its copies are gone, so none of them can still be at work. Files of other
// names are never touched.
int RemoveStaleWorkingCopies(const QString &path);
// The same for the file name in the folder open at dirFd.
int RemoveStaleWorkingCopies(int dirFd, const QString &name);

} // namespace dao
