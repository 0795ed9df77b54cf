#pragma once
// The rule of no new power: another account's file or link is taken only
// where it gives that account no power it did not already have. Wherever the
// program meets, in a folder, something another account may have put there
// (a club's group folder, a shared folder, /tmp), it asks here, so the rule
// is told and changed in this one place: the walk that finds every file the
// program writes or opens (files::Walk: which links it follows), the
// database layer's journals (a journal played back into its database or
// handed its changes) and the sweep of the database tools' working copies (a
// copy or an older backup taken for a run of the user's).
//
// - A link is followed where it is the user's own or root's, or where its
//   folder may be written by the folder's owner alone: the owner already
//   decides what every name there holds, and nobody else can put a link
//   there or change one (a link's target is fixed). In a folder that others
//   may write too (its group, or everyone, sticky or not) any of them could
//   have put the link there, to turn the user's write into a file of the
//   user's they cannot write themselves: refused, and told by the link.
// - A file at a name that belongs to another file (a database's rollback
//   journal, a tool's working copy or the older backup it set aside) is
//   taken as that file's where it is a regular file with no other name and
//   is the user's own, or its owner may write the file it belongs to itself
//   (by owner, group or mode; root may write any): what it changes there, its
//   owner could change directly. A member of a club whose program was killed
//   mid-change leaves a journal that every member who opens the database
//   next rolls back. Anything else was planted, and stays refused: a file of
//   an account that may not write the database, whose journal would write
//   its bytes into it, and any file with a second name, which may be a
//   private file of the user's whose pages would be handed the database's.
//
// The tests of an account's group read the system's account database; an
// account it does not list is a member of no group.
#include "platform/files/Causes.h"

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace files {

// Whether the account uid may write the file described by file: its owner
// (who may give itself the right at any time), root, a member of its group
// where the group may write it, anyone where everyone may.
bool MayWrite(uid_t uid, const struct stat &file);

// Whether accounts other than the folder's owner may write the folder
// described by folder (by its group or by everyone; the sticky bit keeps
// them from removing others' entries, not from adding their own).
bool OthersMayWrite(const struct stat &folder);

// Whether this user follows the link described by link, which stands in the
// folder open at dirFd (the first point above). The walk applies it whether
// or not the system protects its shared folders against planted links, since
// it resolves links itself.
bool MayFollow(int dirFd, const struct stat &link);

// Why the file described by entry (not followed), found at a name that
// belongs to the file described by file, is not to be taken as that file's
// (the second point above): another account's link, anything else that is
// not a regular file, a file of an account that may not write file, a file
// with a second name. None where it is taken.
std::optional<Cause> RefusalBeside(const struct stat &entry, const struct stat &file);

// The same for a name whose file belongs to this user alone (a working copy
// a tool made, a journal with no database file beside it): only a regular
// file of the user's with one name is taken.
std::optional<Cause> RefusalOfOwn(const struct stat &entry);

} // namespace files
