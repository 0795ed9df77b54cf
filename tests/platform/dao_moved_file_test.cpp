// A database whose file loses its last name while it is open (its folder
// moved to another drive, which copies and then removes the original; the
// file deleted) takes no change: each change is refused once, at the latest
// as it commits, with the file's name, so nothing is told as stored into a file that is gone, and
// the nameless file is not written again, neither by the change nor by the
// closing. A file or folder renamed on its drive keeps every change. The
// engine's own descriptor answers, so it holds also where /proc is missing
// and the file is opened by its path. A change cut off there leaves nothing
// at the old name that a file put there later would take as its own.
#include "dao_fixture.h"
#include "platform/files/Causes.h"
#include "platform/files/SystemCalls.h"
#include "platform/files/Walk.h"

#include <QCryptographicHash>
#include <QDirIterator>

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dao;

namespace {

enum class Meanwhile { FileDeleted, FolderMovedAway, FolderRenamed, FileRenamed };

struct Case {
    const char *name;
    Meanwhile what;
    bool byPath;   // no /proc: the file is opened by its path
    bool kept;     // the later changes are stored
    bool shared = false;   // opened to share: a journal made anew for each change
};

// The bytes of a file through a descriptor held on it, whatever its names.
QByteArray HashOf(int fd)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
        at += n;
    }
    return hash.result().toHex();
}

// A file manager's move to another drive: every file copied to the new
// folder, then the old folder removed.
void MoveAcrossDrives(const QString &from, const QString &to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    QDirIterator it(from, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        ASSERT_TRUE(QFile::copy(it.filePath(), QDir(to).filePath(it.fileName()))) << it.filePath().toStdString();
    }
    ASSERT_TRUE(QDir(from).removeRecursively());
}

int Rows(const QString &path, const QString &where)
{
    DatabasePtr db = OpenDatabase(path, true, false, DefaultConnect());
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM [Dati Salite] WHERE ") + where);
    const int n = rs->Value(0).toInt();
    rs->Close();
    db->Close();
    return n;
}

// The engine's mark of a journal to play back, at its start.
constexpr unsigned char kHotMark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// A sync after which the synced file starts with that mark ends the process
// at once, as a power cut would: the journal is left as it stands.
int KilledOnceHot(int fd)
{
    const int rc = ::fsync(fd);
    unsigned char head[sizeof kHotMark] = {};
    if (::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, kHotMark, sizeof head) == 0)
        ::kill(::getpid(), SIGKILL);
    return rc;
}

// A new database at each path, as the program makes one, its owner's alone.
void NewDatabases(std::initializer_list<QString> paths)
{
    for (const QString &file : paths) {
        ASSERT_TRUE(QFile::copy(TestSupport::BinDir() + QStringLiteral("/ZidoVodu.dat"), file));
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QString IntegrityOf(const QString &path)
{
    sqlite3 *h = nullptr;
    QString answer = QStringLiteral("<not opened>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return answer;
}

} // namespace

// A change big enough to spill pages into the file before its commit, made
// by another process after the file it opened was deleted and another
// database put at its name (a restored copy), and cut off once its journal
// is marked to be played back: the next opening at that name finds the
// restored database as it was. Where the file kept its name, the same cut
// leaves the user's own journal, and the next opening plays it back.
TEST(DaoMovedFile, AChangeCutOffLeavesNothingToPlayBackAtTheOldName)
{
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "file replaced while open" : "file kept its name");
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString path = root.filePath(QStringLiteral("club.mdb"));
        const QString restored = root.filePath(QStringLiteral("restored.mdb"));
        ASSERT_NO_FATAL_FAILURE(NewDatabases({path, restored}));
        {
            DatabasePtr db = OpenDatabase(restored, true, false, DefaultConnect());
            db->ExecuteScript(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 50) "
                                             "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza) SELECT 'Restored ' || x, 5 FROM n"));
            db->Close();
        }

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 1;
            try {
                DatabasePtr db = OpenDatabase(path, true, false, DefaultConnect());
                db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso, Lunghezza) VALUES ('Before', 5)"));
                if (replaced && (::unlink(QFile::encodeName(path).constData()) != 0
                                 || ::rename(QFile::encodeName(restored).constData(), QFile::encodeName(path).constData()) != 0))
                    ::_exit(2);
                files::SystemCalls calls = files::Calls();
                calls.fsync = KilledOnceHot;
                files::SetSystemCallsForTests(calls);
                try {
                    db->ExecuteScript(QStringLiteral(
                        "PRAGMA cache_size = 4; BEGIN; "
                        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                        "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza) SELECT 'Cut ' || x || hex(randomblob(100)), 5 FROM n"));
                    code = 3;   // taken into a file with no name
                } catch (const VbError &e) {
                    code = e.Number() == 75 && e.Description() == files::FailureText(path, files::Cause::MovedWhileOpen) ? 0 : 4;
                }
            } catch (...) {
                code = 5;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (replaced)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "refused, and told so: " << status;
        else
            ASSERT_TRUE(WIFSIGNALED(status)) << "cut off once its journal was marked: " << status;

        EXPECT_EQ(Rows(path, QStringLiteral("IDPercorso LIKE 'Restored *'")), replaced ? 50 : 0);
        EXPECT_EQ(Rows(path, QStringLiteral("IDPercorso = 'Before'")), replaced ? 0 : 1);
        EXPECT_EQ(Rows(path, QStringLiteral("IDPercorso LIKE 'Cut *'")), 0);
        EXPECT_EQ(IntegrityOf(path), QStringLiteral("ok"));
    }
}

// A shared opening whose file was deleted, and another database put at its
// name with a change of its own cut off there (its journal left to be played
// back): reading the nameless file takes nothing from that journal, and the
// next opening at the name plays it back into the database it belongs to.
TEST(DaoMovedFile, AFileWithNoNameTakesNoJournalOfAnother)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("club.mdb"));
    const QString restored = root.filePath(QStringLiteral("restored.mdb"));
    ASSERT_NO_FATAL_FAILURE(NewDatabases({path, restored}));
    DatabasePtr db = OpenDatabase(path, false, false, DefaultConnect());
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(restored).constData(), QFile::encodeName(path).constData()), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {   // a change begun and never committed
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(2);
        const int rc = sqlite3_exec(h,
                                    "PRAGMA cache_size = 4; BEGIN; "
                                    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                                    "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza) "
                                    "SELECT 'Cut ' || x || hex(randomblob(100)), 5 FROM n;",
                                    nullptr, nullptr, nullptr);
        ::_exit(rc == SQLITE_OK ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(QFileInfo(path + QStringLiteral("-journal")).size(), 0) << "no journal was left to play back";

    try {
        RecordsetPtr rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM [Dati Salite]"));
        rs->Close();
        ADD_FAILURE() << "read through another database's journal";
    } catch (const VbError &e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(), files::FailureText(path, files::Cause::MovedWhileOpen));
    }
    EXPECT_NO_THROW(db->Close());
    db.reset();

    EXPECT_EQ(Rows(path, QStringLiteral("IDPercorso LIKE 'Cut *'")), 0);
    EXPECT_EQ(IntegrityOf(path), QStringLiteral("ok"));
}

TEST(DaoMovedFile, AChangeIsStoredOnlyWhileTheFileHasAName)
{
    const Case cases[] = {
        {"file deleted", Meanwhile::FileDeleted, false, false},
        {"folder moved to another drive", Meanwhile::FolderMovedAway, false, false},
        {"folder renamed", Meanwhile::FolderRenamed, false, true},
        {"file renamed", Meanwhile::FileRenamed, false, true},
        {"file deleted, no /proc", Meanwhile::FileDeleted, true, false},
        {"folder moved to another drive, no /proc", Meanwhile::FolderMovedAway, true, false},
        {"folder renamed, no /proc", Meanwhile::FolderRenamed, true, true},
        {"file renamed, no /proc", Meanwhile::FileRenamed, true, true},
        {"file deleted, shared", Meanwhile::FileDeleted, false, false, true},
        {"folder renamed, shared", Meanwhile::FolderRenamed, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(QStringLiteral("club"));
        const QString path = folder + QStringLiteral("/club.mdb");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_NO_FATAL_FAILURE(NewDatabases({path}));
        if (c.byPath)
            files::SetHandlesRootForTests(root.filePath(QStringLiteral("no-proc/self/fd")));
        struct Restore {
            ~Restore() { files::SetHandlesRootForTests(QString()); }
        } restore;

        DatabasePtr db = OpenDatabase(path, !c.shared, false, DefaultConnect());
        const auto add = [&](const QString &name) {
            db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso, Lunghezza) VALUES (?, 5)"), 0, {name});
        };
        add(QStringLiteral("Before"));

        const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        QString now = path;   // where the file is found afterwards, if anywhere
        switch (c.what) {
        case Meanwhile::FileDeleted:
            ASSERT_TRUE(QFile::remove(path));
            now.clear();
            break;
        case Meanwhile::FolderMovedAway:
            ASSERT_NO_FATAL_FAILURE(MoveAcrossDrives(folder, root.filePath(QStringLiteral("stick/club"))));
            now = root.filePath(QStringLiteral("stick/club/club.mdb"));
            break;
        case Meanwhile::FolderRenamed:
            ASSERT_TRUE(QDir().rename(folder, root.filePath(QStringLiteral("club 2026"))));
            now = root.filePath(QStringLiteral("club 2026/club.mdb"));
            break;
        case Meanwhile::FileRenamed:
            ASSERT_TRUE(QFile::rename(path, folder + QStringLiteral("/club 2026.mdb")));
            now = folder + QStringLiteral("/club 2026.mdb");
            break;
        }
        const QByteArray atRemoval = HashOf(held);

        // One change, then many rows in one transaction, as an import stores
        // them: refused once, at the first row that needs a new journal or at
        // the commit, and rolled back whole.
        const QString refusal = files::FailureText(path, files::Cause::MovedWhileOpen);
        const auto expectStored = [&](const std::function<void()> &change) {
            try {
                change();
                EXPECT_TRUE(c.kept) << "told as stored";
            } catch (const VbError &e) {
                EXPECT_FALSE(c.kept) << e.Description().toStdString();
                EXPECT_EQ(e.Number(), 75);
                EXPECT_EQ(e.Description(), refusal);
            }
        };
        expectStored([&] { add(QStringLiteral("After")); });
        db->BeginTrans();
        expectStored([&] {
            for (int i = 0; i < 300; ++i)
                add(QStringLiteral("Imported %1").arg(i));
            db->CommitTrans();
        });
        if (db->InTransaction()) {   // as an import ends what it began
            EXPECT_NO_THROW(db->Rollback());
        }
        EXPECT_NO_THROW(db->Close());
        db.reset();

        if (c.kept) {
            EXPECT_EQ(Rows(now, QStringLiteral("IDPercorso IN ('Before', 'After')")), 2);
            EXPECT_EQ(Rows(now, QStringLiteral("IDPercorso LIKE 'Imported *'")), 300);
        } else {
            EXPECT_EQ(HashOf(held), atRemoval) << "the nameless file was written";
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal"))) << "left behind";
            if (!now.isEmpty()) {   // the copy holds what was stored before the move
                EXPECT_EQ(Rows(now, QStringLiteral("IDPercorso = 'Before'")), 1);
                EXPECT_EQ(Rows(now, QStringLiteral("IDPercorso = 'After' OR IDPercorso LIKE 'Imported *'")), 0);
            }
        }
        ::close(held);
    }
}
