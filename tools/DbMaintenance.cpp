#include "tools/DbMaintenance.h"

#include "core/DbFile.h"
#include "platform/dao/Dao.h"
#include "platform/dao/WorkingCopies.h"
#include "platform/files/Causes.h"
#include "platform/files/Walk.h"
#include "platform/shell/FileSwap.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>
#include <unistd.h>

namespace {

std::function<void(MaintenanceStep)> g_hook;

void Step(MaintenanceStep step)
{
    if (g_hook)
        g_hook(step);
}

// The working copy (its name in the file's folder) that e tells is damaged
// while the file itself, held open, reads well formed: the drive did not
// keep what was written to the copy, or gave it back otherwise. Empty for
// any other failure, and where the file itself is damaged (a repair's copy
// of a damaged file that cannot be rebuilt): then the file is what e is
// about.
QString DamagedCopy(const VbError &e, const FileWrite::FileSwap &swap, const dao::DatabasePtr &held)
{
    if ((e.Number() != dao::JetErr::CannotOpen && e.Number() != dao::JetErr::UnrecognizedFormat)
        || swap.folderHandle() < 0 || !held || !held->IsOpen())
        return QString();
    const QRegularExpressionMatch named =
        QRegularExpression(QRegularExpression::escape(files::ThroughHandle(swap.folderHandle()))
                           + QStringLiteral("/([^'/]+)'"))
            .match(e.Description());
    if (!named.hasMatch() || named.captured(1) == swap.name() || !held->IsWellFormed())
        return QString();
    return named.captured(1);
}

// Whether e refuses an entry that another account may have put in the
// file's folder (a link, a file of its own at a working copy's or the
// journal's name): told by that entry's own name, which the user needs to
// act on it, never by the chosen file's.
bool RefusesAnEntry(const VbError &e)
{
    if (e.Number() != 75)
        return false;
    for (const files::Cause cause : {files::Cause::LinkOfAnotherUser, files::Cause::FileOfAnotherUser,
                                     files::Cause::NotARegularFile, files::Cause::SecondName})
        if (e.Description().contains(files::Words(cause)))
            return true;
    return false;
}

// The work is done on the file a link names, by names through the folder's
// handle, and on hidden copies beside the file; the user knows only the file
// chosen, so a reason that names any of those names the chosen file instead.
// A working copy the drive damaged is one exception: the file is sound, and
// the copy, by its own path, is what could not be written or read back. What
// another account put at a working copy's name or beside the file is the
// other: refused by its own name in the folder (dao::WorkingCopyTaken).
MaintenanceResult Failed(const VbError &e, const QString &path, const FileWrite::FileSwap &swap,
                         const dao::DatabasePtr &held)
{
    MaintenanceResult r;
    r.status = MaintenanceResult::Error;
    r.number = e.Number();
    r.description = e.Description();
    const QString folder = QFileInfo(swap.targetPath()).path();
    if (const QString damaged = DamagedCopy(e, swap, held); !damaged.isEmpty()) {
        r.number = 75;
        r.description = files::FailureText(files::InFolder(folder, damaged), files::Cause::NotReadBack);
        return r;
    }
    if (swap.folderHandle() >= 0) {
        const QString handle = QRegularExpression::escape(files::ThroughHandle(swap.folderHandle()));
        if (RefusesAnEntry(e)) {
            r.description.replace(QRegularExpression(handle + QStringLiteral("(?=/)")), folder);
            return r;
        }
        r.description.replace(QRegularExpression(handle + QStringLiteral("/[^']*")), path);
        r.description.replace(QRegularExpression(QStringLiteral(R"(\.\.?%1\.(%2)-[0-9a-f]{16}\.tmp)")
                                                     .arg(QRegularExpression::escape(swap.name()), dao::WorkingCopyTags())),
                              QFileInfo(path).fileName());
    }
    if (!swap.targetPath().isEmpty() && swap.targetPath() != path)
        r.description.replace(swap.targetPath(), path);
    return r;
}

// The file path names, found and checked under the file writer's rules
// before anything is read: a link is followed only where the writer would
// follow it, and a file the user cannot write is refused. Every later step
// works in the folder found, through swap's handle of it.
void FindFile(const QString &path, FileWrite::FileSwap &swap)
{
    if (!QFileInfo(path).isFile())
        dao::RaiseNotFound(path);
    if (!swap.open())
        swap.raise();
    Step(MaintenanceStep::Found);
}

// Opens and locks the file swap found, by its name in the folder found; the
// file opened must be the one found (a file renamed over it since is
// refused, and stays).
dao::DatabasePtr OpenFound(const FileWrite::FileSwap &swap, const std::optional<QString> &connect)
{
    dao::DatabasePtr held = dao::OpenLockedFile(swap.throughHandle(), connect);
    if (!held->NameStillHoldsFile() || !swap.stillFound())
        RaiseError(75, files::FailureText(swap.targetPath(), files::Cause::ReplacedMeanwhile));
    return held;
}

// Removes a working copy through the folder's handle; copy is cleared. A
// copy whose swap could not be undone stays: by it the next opening tells
// that the file was not replaced, and puts the older backup back. Another
// account's link or file at its name is not the user's to remove.
void RemoveCopy(const FileWrite::FileSwap &swap, QString &copy)
{
    if (swap.leftUnfinished())
        return;
    QString name;
    if (!copy.isEmpty() && files::HandleOf(copy, &name) == swap.folderHandle() && !name.isEmpty()
        && !dao::WorkingCopyTaken(copy))
        ::unlinkat(swap.folderHandle(), QFile::encodeName(name).constData(), 0);
    copy.clear();
}

// Puts the finished copy temp in the place of the file swap found, keeping
// the file's owner, group and mode; temp is cleared once it is in place.
void Swap(FileWrite::FileSwap &swap, QString &temp)
{
    if (!swap.replaceWith(temp))
        swap.raise();
    temp.clear();
}

// Keeps the file as it was as its backup and puts the finished copy temp in its
// place, while held keeps the file locked. The backup is the file found:
// a second name of it made from its handle, which costs nothing and never
// opens the file (which would drop the engine's locks in this process); a
// copy through the held connection where the file system refuses those,
// read back and checked before the older backup is given up. It lies beside
// the file itself (behind a link, the file the link names), and an older
// backup goes only once the copy takes the file's place; the hidden names on
// the way carry temp's number, so a run cut off meanwhile is finished or
// undone by the next opening or run (FileSwap.h). temp is cleared once it is
// in place.
MaintenanceResult PutInPlace(dao::Database &held, const QString &connect, FileWrite::FileSwap &swap, QString &temp)
{
    FileWrite::FileSwap::Backup backup;
    backup.name = dao::BackupName(swap.name());
    const dao::BackupWorkingNames working = dao::BackupWorkingNamesFor(swap.name(), temp);
    backup.fresh = working.fresh;
    backup.older = working.older;
    backup.copy = [&held, connect](const QString &to) {
        held.CopyInto(to);
        // A drive may damage what is written to it (FAT32 through FUSE has
        // been seen to): the copy is read back before it stands as a backup.
        dao::CheckReadBack(to, connect);
    };
    if (!swap.replaceWith(temp, backup))
        swap.raise();
    temp.clear();

    MaintenanceResult r;
    r.status = MaintenanceResult::Done;
    r.backup = swap.keptBackup();
    r.backupPath = r.backup ? r.backup->path() : QString();
    return r;
}

} // namespace

void SetMaintenanceHookForTests(std::function<void(MaintenanceStep)> hook) { g_hook = std::move(hook); }

MaintenanceResult compactFile(const QString &path, const QString &connect)
{
    FileWrite::FileSwap swap(path);
    QString temp;
    int removed = 0;
    dao::DatabasePtr held;
    try {
        FindFile(path, swap);
        // Held from the first read until the compacted copy has taken its
        // place: no other copy of the program can commit anything meanwhile
        // that would stay behind in the backup.
        held = OpenFound(swap, connect);
        removed = dao::RemoveStaleWorkingCopies(swap.folderHandle(), swap.name());
        temp = dao::MakeWorkingCopy(swap.folderHandle(), swap.name(), QStringLiteral("compact"));
        held->CompactInto(temp);
        // The copy must open with the same password and pass the check.
        dao::OpenDatabase(temp, true, true, connect)->Close();
        dao::RepairDatabase(temp);
        Step(MaintenanceStep::CopyBuilt);

        MaintenanceResult r = PutInPlace(*held, connect, swap, temp);
        held->Close();
        r.leftoversRemoved = removed;
        return r;
    } catch (const VbError &e) {
        MaintenanceResult r = Failed(e, path, swap, held);
        RemoveCopy(swap, temp);
        if (e.Number() == dao::JetErr::NotValidPassword)
            r.status = MaintenanceResult::WrongPassword;
        r.leftoversRemoved = removed;
        return r;
    }
}

MaintenanceResult repairFile(const QString &path)
{
    FileWrite::FileSwap swap(path);
    QString temp;
    int removed = 0;
    dao::DatabasePtr held;
    try {
        FindFile(path, swap);
        // Whatever the password, a file held open elsewhere is refused here,
        // and it stays locked until the repaired copy has taken its place:
        // nothing committed meanwhile could be lost with the old file.
        held = OpenFound(swap, std::nullopt);
        removed = dao::RemoveStaleWorkingCopies(swap.folderHandle(), swap.name());
        temp = dao::MakeWorkingCopy(swap.folderHandle(), swap.name(), QStringLiteral("repair"));
        held->CopyInto(temp);
        MaintenanceResult r;
        r.status = MaintenanceResult::Done;
        r.leftoversRemoved = removed;
        r.changed = dao::RepairDatabase(temp);
        Step(MaintenanceStep::CopyBuilt);
        if (r.changed)
            Swap(swap, temp);
        RemoveCopy(swap, temp);
        held->Close();
        return r;
    } catch (const VbError &e) {
        MaintenanceResult r = Failed(e, path, swap, held);
        RemoveCopy(swap, temp);
        r.leftoversRemoved = removed;
        return r;
    }
}

MaintenanceResult convertFile(const QString &path)
{
    FileWrite::FileSwap swap(path);
    QString temp;
    int removed = 0;
    dao::DatabasePtr held;
    try {
        FindFile(path, swap);
        // Held until the converted copy has taken its place.
        held = OpenFound(swap, dao::DefaultConnect());
        removed = dao::RemoveStaleWorkingCopies(swap.folderHandle(), swap.name());
        const bool firstVersion = !held->TableExists(QStringLiteral("CampioniSalite"))
                                  && held->TableExists(QStringLiteral("Dati Salite"))
                                  && held->TableExists(QStringLiteral("CampioniPercorsi"));
        if (!firstVersion) {
            MaintenanceResult r;
            r.status = MaintenanceResult::NotApplicable;
            r.leftoversRemoved = removed;
            return r;
        }
        temp = dao::MakeWorkingCopy(swap.folderHandle(), swap.name(), QStringLiteral("convert"));
        held->CopyInto(temp);
        {
            dao::DatabasePtr db = dao::OpenDatabase(temp, true, false, dao::DefaultConnect());
            // The climbs' samples as the current format has them: the routes'
            // sample fields and the picture name, bound to their climb, with
            // the key of a card's samples by distance that the sample grid
            // seeks its rows and its duplicate check by.
            db->ExecuteScript(QStringLiteral(
                "CREATE TABLE \"CampioniSalite\" ("
                "\"IDPercorso\" TEXT(255) COLLATE NOCASE NOT NULL REFERENCES \"Dati Salite\" (\"IDPercorso\") "
                "ON DELETE CASCADE ON UPDATE CASCADE CONSTRAINT \"len:IDPercorso\" CHECK (length(\"IDPercorso\") <= 255),"
                "\"DistParz\" FLOAT CONSTRAINT \"type:DistParz\" CHECK (typeof(\"DistParz\") NOT IN ('text','blob')),"
                "\"Altezza\" SMALLINT CONSTRAINT \"type:Altezza\" CHECK (typeof(\"Altezza\") NOT IN ('text','blob')),"
                "\"Note\" TEXT(255) COLLATE NOCASE CONSTRAINT \"len:Note\" CHECK (length(\"Note\") <= 255),"
                "\"Contatore\" INTEGER CONSTRAINT \"type:Contatore\" CHECK (typeof(\"Contatore\") NOT IN ('text','blob')),"
                "\"image\" TEXT(250) COLLATE NOCASE CONSTRAINT \"len:image\" CHECK (length(\"image\") <= 250));"
                "CREATE UNIQUE INDEX \"CampioniSalite.PrimaryKey\" ON \"CampioniSalite\" (\"IDPercorso\", \"DistParz\");"));
            UpgradeDatabase(*db);
            db->Close();
        }
        dao::RepairDatabase(temp);
        Step(MaintenanceStep::CopyBuilt);
        MaintenanceResult r = PutInPlace(*held, dao::DefaultConnect(), swap, temp);
        held->Close();
        r.leftoversRemoved = removed;
        return r;
    } catch (const VbError &e) {
        MaintenanceResult r = Failed(e, path, swap, held);
        RemoveCopy(swap, temp);
        r.leftoversRemoved = removed;
        return r;
    }
}
