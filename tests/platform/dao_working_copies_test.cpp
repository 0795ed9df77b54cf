// Clearing what killed runs of the tools left beside a database the program
// holds open.
#include "dao_fixture.h"
#include "platform/dao/WorkingCopies.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace dao;

// A second name of the open database at a working copy's name (a backup a
// killed compaction was making) goes without being opened: the database
// keeps its own name, its content and its lock, so a second exclusive
// opening is still refused.
TEST_F(DaoTemplate, ASecondNameOfTheOpenDatabaseGoesWithoutDroppingItsLock)
{
    fill();
    const QString second = tempPath(QStringLiteral(".test.mdb.bak-0123456789abcdef.tmp"));
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(second).constData()), 0);
    EXPECT_EQ(RemoveStaleWorkingCopies(path()), 1);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_JET_ERROR(OpenDatabase(path(), true, false, DefaultConnect()), JetErr::FileInUse);
    db->Execute("UPDATE [Dati Salite] SET Quotafinale = 1600 WHERE IDPercorso = 'Stelvio'");
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM [Dati Salite]")->Value(0).toInt(), 2);
}

namespace {

// The engine's own call that removes a file, failing for journals.
int RefuseJournals(const char *path)
{
    if (QByteArray(path).endsWith("-journal")) {
        errno = EIO;
        return -1;
    }
    return ::unlink(path);
}

} // namespace

// A copy that fails with its journal still beside it (the engine could not
// remove it): the copy and its journal both go with the failure, not at the
// next opening.
TEST_F(DaoTemplate, AFailedCopyTakesItsJournalAlong)
{
    fill();
    const QString copy = tempPath(QStringLiteral(".test.mdb.bak-0123456789abcdef.tmp"));
    sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
    ASSERT_EQ(system->xSetSystemCall(system, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&RefuseJournals)), SQLITE_OK);
    bool failed = false;
    try {
        db->CopyInto(copy);
    } catch (const VbError &) {
        failed = true;
    }
    system->xSetSystemCall(system, "unlink", nullptr);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
}
