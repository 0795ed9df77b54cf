// Clearing what killed runs of the tools left beside a database the program
// holds open.
#include "dao_fixture.h"
#include "platform/dao/WorkingCopies.h"

#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace dao;

namespace {

// What a second copy of the program meets when it asks for the file as an
// exclusive opening does, from a process of its own ("locked" when refused);
// in this process the engine refuses a second exclusive opening whatever
// the file's locks say.
QString SecondCopyOpening(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path, QStringLiteral("BEGIN EXCLUSIVE; ROLLBACK;")});
    if (!p.waitForFinished(10000))
        return QStringLiteral("no sqlite3: ") + p.errorString();
    return p.exitCode() == 0 ? QStringLiteral("opened") : QString::fromUtf8(p.readAllStandardError()).trimmed();
}

} // namespace

// A second name of the open database at a working copy's name (a backup a
// killed compaction was making) goes without being opened: the database
// keeps its own name, its content and its lock, so a second copy of the
// program is still refused.
TEST_F(DaoTemplate, ASecondNameOfTheOpenDatabaseGoesWithoutDroppingItsLock)
{
    fill();
    ASSERT_TRUE(SecondCopyOpening(path()).contains(QLatin1String("locked"))) << SecondCopyOpening(path()).toStdString();
    const QString second = tempPath(QStringLiteral(".test.mdb.bak-0123456789abcdef.tmp"));
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(second).constData()), 0);
    EXPECT_EQ(RemoveStaleWorkingCopies(path()), 1);
    EXPECT_FALSE(QFileInfo::exists(second));
    const QString said = SecondCopyOpening(path());
    EXPECT_TRUE(said.contains(QLatin1String("locked"))) << said.toStdString();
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
