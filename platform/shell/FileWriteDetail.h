#pragma once
// Internal to platform/shell: what the file writer (FileWrite.cpp) and the
// file swap (FileSwap.cpp) share. No file outside them includes it.
#include "platform/files/Causes.h"
#include "platform/shell/FileWrite.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace FileWrite::detail {

using files::Calls;

QByteArray Native(const QString &path);

// An absolute path without taking anything out of it: ".." is left to the
// walk, which takes it as the system does (after a link, the parent of the
// folder the link led to).
QString AbsoluteAsGiven(const QString &path);

// Why what stands at name in the folder open at dirFd (entry, not followed)
// is no file of the user's to replace; none when it is one.
std::optional<files::Cause> RefusalOf(int dirFd, const QString &name, const struct stat &entry);

// "Path/File access error: <cause>: '<obstacle>'" of a writer or a swap
// that failed (empty while it has not), and the same raised as error 75.
QString FailureTextOf(bool failed, const QString &path, const QString &obstacle, const QString &cause);
[[noreturn]] void RaiseFailureOf(const QString &path, const QString &obstacle, const QString &cause);

// Whether name in the folder open at dirFd is the file device:inode (not
// followed).
bool HoldsFile(int dirFd, const QByteArray &name, dev_t device, ino_t inode);

// What RenameWithoutReplacing answers when from no longer holds the file
// being renamed (an errno is never negative).
constexpr int kNotOwnFile = -1;

// Renames from to to in the folder open at dirFd unless something stands at
// to: 0, or the errno (EEXIST when the name is taken), or kNotOwnFile when,
// just before a step that would put from at to, ownFile() finds from no
// longer holds the file to rename (no ownFile: the caller holds from by
// other means, as the file swap's own names).
int RenameWithoutReplacing(int dirFd, const QByteArray &from, const QByteArray &to, std::function<bool()> ownFile = {});

// What PutInPlace answers when the name it checked after the rename held
// another file than made.
constexpr int kNotMadeFile = -2;

// Puts the file at from in the place of what stands at to, both names in the
// folder open at dirFd, and then looks, without following, whether to holds
// the file described by made: 0 when it does. A rename takes a name, not a
// file, and another account that may write the folder can put a link at
// from in the instant before (the commit race): what came to to is then not
// made, and the answer is kNotMadeFile. Where the drive exchanges two names
// in one step, the rename is such an exchange, so what stood at to waits at
// from until it goes; a wrong file that came to to is exchanged back, and
// the target has its file again. Elsewhere the plain rename is all there is,
// checked the same way. Otherwise the errno of the rename (EISDIR for a
// folder put at to in between, which stays).
int PutInPlace(int dirFd, const QByteArray &from, const QByteArray &to, const struct stat &made);

} // namespace FileWrite::detail
