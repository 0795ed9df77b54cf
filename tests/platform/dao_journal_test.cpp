// The rollback journal beside a database: the user's own, left by a change
// cut off, is played back at the next opening; anything else at its name (a
// file or a link another account put there in a shared folder) is neither
// played back into the database nor handed its changes, and the opening says
// why it stopped.
#include "dao_fixture.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dao;

namespace {

QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// A change of many new climbs begun by another process and cut off after the
// engine wrote some of its pages into the file: a hot journal stays beside it.
void CutOffAChange(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(name.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(2);
        const int rc = sqlite3_exec(h,
                                    "PRAGMA cache_size = 4; BEGIN; "
                                    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                                    "INSERT INTO [Dati Salite] (IDPercorso, [Località]) "
                                    "SELECT 'CUT' || x || hex(randomblob(100)), 'km ' || x FROM n;",
                                    nullptr, nullptr, nullptr);
        ::_exit(rc == SQLITE_OK ? 0 : 3);   // never committed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(QFileInfo(path + QStringLiteral("-journal")).size() > 0) << "no hot journal was left";
}

int Climbs(const DatabasePtr &db)
{
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM [Dati Salite]"));
    return rs->Value(0).toInt();
}

} // namespace

// The user's own journal of a change cut off is played back: the file is as
// before the change, and the journal is gone.
TEST_F(DaoTemplate, TheUsersOwnJournalOfACutOffChangeIsPlayedBack)
{
    fill();
    const int before = Climbs(db);
    db->Close();
    db.reset();
    ASSERT_NO_FATAL_FAILURE(CutOffAChange(path()));
    db = OpenDatabase(path(), true, false, DefaultConnect());
    EXPECT_EQ(Climbs(db), before);
    db->Close();
    db.reset();
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-journal")));
}

// Something not the user's at the journal's name is never played back into
// the file nor written: the opening stops and names it, the file and what
// stands at the name stay as they were.
TEST_F(DaoTemplate, AJournalThatIsNotTheUsersIsNeitherPlayedBackNorWritten)
{
    fill();
    db->Close();
    db.reset();
    const QString journal = path() + QStringLiteral("-journal");
    const QString pristine = tempPath(QStringLiteral("pristine.mdb"));
    ASSERT_TRUE(QFile::copy(path(), pristine));
    const QString secret = tempPath(QStringLiteral("secret.txt"));
    struct Case {
        const char *what;
        bool root;   // the file can only be given to another account by root
        std::function<void()> plant;
        const char *cause;
    };
    constexpr uid_t kOther = 4001;
    const Case cases[] = {
        {"another account's hot journal", true,
         [&] {
             ASSERT_NO_FATAL_FAILURE(CutOffAChange(path()));
             ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), kOther, kOther), 0);
         },
         "file of another user in a shared folder"},
        {"another account's empty file", true,
         [&] {
             QFile f(journal);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.close();
             ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), kOther, kOther), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0666), 0);
         },
         "file of another user in a shared folder"},
        {"a link to a private file", false,
         [&] { ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(journal).constData()), 0); },
         "not a regular file"},
        {"a folder", false, [&] { ASSERT_TRUE(QDir().mkdir(journal)); }, "not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.root && ::geteuid() != 0)
            continue;
        QFile::remove(journal);
        QFile::remove(path());
        ASSERT_TRUE(QFile::copy(pristine, path()));
        QFile s(secret);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
        s.write("PRIVATE");
        s.close();
        ASSERT_NO_FATAL_FAILURE(c.plant());
        const QByteArray file = Hash(path()), planted = Hash(journal), secretBefore = Hash(secret);
        try {
            DatabasePtr opened = OpenDatabase(path(), true, false, DefaultConnect());
            opened->Execute(QStringLiteral("INSERT INTO [Dati Percorsi] (IDPercorso, Lunghezza) VALUES ('SEEN', 1)"));
            opened->Close();
            ADD_FAILURE() << "the opening went on";
        } catch (const VbError &e) {
            EXPECT_EQ(e.Number(), 75) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(journal)) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(QLatin1String(c.cause))) << e.Description().toStdString();
        }
        EXPECT_EQ(Hash(path()), file) << "nothing is played back into the file";
        EXPECT_EQ(Hash(journal), planted) << "nothing is written at the journal's name";
        EXPECT_EQ(Hash(secret), secretBefore);
        QFile::remove(journal);
        QDir().rmdir(journal);
    }
}
