// A database whose file loses its last name while it is open (its folder
// moved to another drive, which copies and then removes the original; the
// file deleted) takes no change: each change is refused as it commits, with
// the file's name, so nothing is told as stored into a file that is gone, and
// the nameless file is not written again, neither by the change nor by the
// closing. A file or folder renamed on its drive keeps every change. The
// engine's own descriptor answers, so it holds also where /proc is missing
// and the file is opened by its path.
#include "dao_fixture.h"
#include "platform/files/Causes.h"
#include "platform/files/Walk.h"

#include <QCryptographicHash>
#include <QDirIterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dao;

namespace {

enum class Meanwhile { FileDeleted, FolderMovedAway, FolderRenamed, FileRenamed };

struct Case {
    const char *name;
    Meanwhile what;
    bool byPath;   // no /proc: the file is opened by its path
    bool kept;     // the later changes are stored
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

} // namespace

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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(QStringLiteral("club"));
        const QString path = folder + QStringLiteral("/club.mdb");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(TestSupport::BinDir() + QStringLiteral("/ZidoVodu.dat"), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (c.byPath)
            files::SetHandlesRootForTests(root.filePath(QStringLiteral("no-proc/self/fd")));
        struct Restore {
            ~Restore() { files::SetHandlesRootForTests(QString()); }
        } restore;

        DatabasePtr db = OpenDatabase(path, true, false, DefaultConnect());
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
        // them: the rows go in, the commit is what is refused.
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
        for (int i = 0; i < 300; ++i)
            add(QStringLiteral("Imported %1").arg(i));
        expectStored([&] { db->CommitTrans(); });
        EXPECT_FALSE(db->InTransaction());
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
