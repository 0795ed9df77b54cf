// A club keeps its database in a group folder that its members use in turn.
// A member's program killed mid-change leaves a journal that the next member
// to open the database rolls back, whoever made it, as long as its maker may
// write the database itself; anything else at the journal's name is refused.
// Whatever stops an opening or a change is told by the file that caused it
// and the system's cause, and where the user can act, what to do. The cases
// with other accounts need root, which builds their files and acts as each
// account in a child that sees the club's accounts.
#include "dao_fixture.h"
#include "FileFaults.h"

#include "platform/files/Causes.h"
#include "platform/files/SystemCalls.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <cerrno>
#include <functional>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dao;
using TestFiles::Native;
using TestFiles::StatOf;

namespace {

// The club's members U (the database's owner) and V, and a stranger in no
// group of theirs.
constexpr uid_t kU = 4300, kV = 4301, kStranger = 4302;
constexpr gid_t kClub = 4310;

QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QString Said(const VbError &e) { return QStringLiteral("%1 %2").arg(e.Number()).arg(e.Description()); }

// The climbs of the database at path, by name, from an exclusive opening
// that then adds one of its own (as a member's work goes on).
QString ClimbsThenAChange(const QString &path, const QString &added)
{
    try {
        DatabasePtr db = OpenDatabase(path, true, false, DefaultConnect());
        QStringList names;
        for (auto c = db->openCursor(QStringLiteral("SELECT IDPercorso FROM [Dati Salite] ORDER BY IDPercorso")); c->next();)
            names << c->value(0).toString();
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES (?)"), 0, {added});
        db->Close();
        return names.join(QLatin1Char(','));
    } catch (const VbError &e) {
        return Said(e);
    }
}

// The program of a member, killed (as a crash or a power cut would stop it)
// in a change of many climbs, after the engine wrote some of them into the
// file: the climb committed before it stays, and a hot journal stays beside.
QString KilledMidChange(const QString &path)
{
    DatabasePtr db = OpenDatabase(path, true, false, DefaultConnect());
    db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES ('Committed')"));
    db->ExecuteScript(QStringLiteral("PRAGMA cache_size = 4; BEGIN; "
                                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                                     "INSERT INTO [Dati Salite] (IDPercorso) SELECT 'Half' || x || hex(randomblob(100)) FROM n;"));
    ::kill(::getpid(), SIGKILL);
    return QStringLiteral("not killed");
}

class Club : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the club's accounts can only be played by root";
        ASSERT_TRUE(m_base.isValid());
        ASSERT_EQ(::chmod(Native(m_base.path()).constData(), 0755), 0);
        m_folder = m_base.filePath(QStringLiteral("club"));
        m_db = m_folder + QStringLiteral("/club.mdb");
        m_journal = m_db + QStringLiteral("-journal");
        m_private = m_base.filePath(QStringLiteral("private/notes.txt"));
    }

    // The club's folder (of folderOwner and the club's group) with its
    // database (U's and the club's, 0660) holding one climb; and U's private
    // folder (0700) with a private file.
    void MakeClub(mode_t folderMode, uid_t folderOwner = kU)
    {
        QDir(m_folder).removeRecursively();
        QDir(m_base.filePath(QStringLiteral("private"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder) && QDir().mkpath(m_base.filePath(QStringLiteral("private"))));
        ASSERT_TRUE(QFile::copy(TestSupport::BinDir() + QStringLiteral("/ZidoVodu.dat"), m_db));
        DatabasePtr db = OpenDatabase(m_db, true, false, DefaultConnect());
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES ('Stelvio')"));
        db->Close();
        QFile notes(m_private);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("the private notes of U") > 0);
        notes.close();
        for (const auto &[path, owner, group, mode] :
             {std::tuple{m_db, kU, kClub, mode_t(0660)}, std::tuple{m_private, kU, gid_t(kU), mode_t(0600)},
              std::tuple{m_base.filePath(QStringLiteral("private")), kU, gid_t(kU), mode_t(0700)},
              std::tuple{m_folder, folderOwner, kClub, folderMode}}) {
            ASSERT_EQ(::chown(Native(path).constData(), owner, group), 0);
            ASSERT_EQ(::chmod(Native(path).constData(), mode), 0);
        }
    }

    // Puts a file of the stranger's (who may not write the database) at the
    // journal's name, as a journal left by a cut-off change looks from outside.
    void PlantStrangersFile() const
    {
        QFile f(m_journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(QByteArray(512, 'j')) == 512);
        f.close();
        ASSERT_EQ(::chown(Native(m_journal).constData(), kStranger, kStranger), 0);
        ASSERT_EQ(::chmod(Native(m_journal).constData(), 0666), 0);
    }

    // body as the account uid (a member with the club's group; the stranger
    // without), umask 022, in a child that sees the club's accounts; root's
    // own body runs here.
    QString As(uid_t uid, const std::function<QString()> &body) const
    {
        if (uid == 0)
            return body();
        const std::vector<gid_t> groups = uid == kStranger ? std::vector<gid_t>{} : std::vector<gid_t>{kClub};
        return m_accounts.as(uid, gid_t(uid), groups, [&] {
            ::umask(022);
            return body();
        });
    }

    QTemporaryDir m_base;
    TestFiles::ListedAccounts m_accounts{"clubu:x:4300:4300::/nonexistent:/usr/sbin/nologin\n"
                                         "clubv:x:4301:4301::/nonexistent:/usr/sbin/nologin\n"
                                         "stranger:x:4302:4302::/nonexistent:/usr/sbin/nologin\n",
                                         "clubu:x:4300:\nclubv:x:4301:\nstranger:x:4302:\nclub:x:4310:clubu,clubv\n"};
    QString m_folder, m_db, m_journal, m_private;
};

#define SKIP_WITHOUT_MOUNTS(said)                                                          \
    if ((said) == QLatin1String("no mounts"))                                              \
        GTEST_SKIP() << "this process may not give a child the club's accounts";           \
    static_cast<void>(0)

} // namespace

// A member's program is killed mid-change (umask 022, as most accounts have
// it): the journal it leaves has the database file's own mode, and the next
// member who opens the database, owner or not, rolls the half change back and
// finds every committed climb; the journal is gone once that member closes.
TEST_F(Club, AMembersJournalLeftByACrashIsRolledBackByTheNextMember)
{
    struct Case {
        const char *name;
        uid_t killed, opens;
    };
    const Case cases[] = {
        {"V killed mid-change, then U opens", kV, kU},
        {"U killed mid-change, then V opens", kU, kV},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeClub(02770));
        const QString said = As(c.killed, [&] { return KilledMidChange(m_db); });
        SKIP_WITHOUT_MOUNTS(said);
        ASSERT_TRUE(said.startsWith(QLatin1String("the child died"))) << said.toStdString();
        const struct stat journal = StatOf(m_journal);
        ASSERT_GT(journal.st_size, 0) << "no hot journal was left";
        EXPECT_EQ(journal.st_uid, c.killed);
        EXPECT_EQ(journal.st_mode & 0777, 0660u) << "the database file's mode, whatever the umask";
        EXPECT_EQ(As(c.opens, [&] { return ClimbsThenAChange(m_db, QStringLiteral("Gavia")); }),
                  QStringLiteral("Committed,Stelvio"));
        EXPECT_FALSE(QFileInfo::exists(m_journal));
        EXPECT_EQ(ClimbsThenAChange(m_db, QStringLiteral("Mortirolo")), QStringLiteral("Committed,Gavia,Stelvio"));
    }
}

// A member's program killed in the instant its journal is given the
// database's mode: no journal stays that other members could not open (the
// journal takes its name only once it has its mode), so the next member
// opens and changes the database.
TEST_F(Club, AMemberKilledAsItsJournalIsMadeLeavesNoneTheOthersCannotOpen)
{
    ASSERT_NO_FATAL_FAILURE(MakeClub(02770));
    const QString said = As(kV, [&] {
        files::SystemCalls calls;
        calls.fchmod = [](int, mode_t) {
            ::kill(::getpid(), SIGKILL);
            return -1;
        };
        files::SetSystemCallsForTests(calls);
        DatabasePtr db = OpenDatabase(m_db, true, false, DefaultConnect());
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES ('Half')"));
        return QStringLiteral("not killed");
    });
    SKIP_WITHOUT_MOUNTS(said);
    ASSERT_TRUE(said.startsWith(QLatin1String("the child died"))) << said.toStdString();
    EXPECT_EQ(As(kU, [&] { return ClimbsThenAChange(m_db, QStringLiteral("Gavia")); }), QStringLiteral("Stelvio"));
}

// Each refusal of an opening or a change, for every kind of opening, names
// the file or folder that caused it and the cause, and where the user can do
// something about it, what. The database and what stands beside it stay as
// they were.
TEST_F(Club, WhatStopsAnOpeningIsNamedWithItsCause)
{
    enum Opening { Exclusive, Shared, ReadOnlySource };
    const QString fileOfAnother = files::Words(files::Cause::FileOfAnotherUser);
    struct Case {
        const char *name;
        mode_t folderMode;
        uid_t folderOwner;
        std::function<void()> plant;
        uid_t who;
        Opening opening;
        std::function<void()> between;   // after the opening, before the change
        QString said;
    };
    const auto secondName = [&] {
        ASSERT_EQ(::link(Native(m_private).constData(), Native(m_journal).constData()), 0);
    };
    const auto strangers = [&] { PlantStrangersFile(); };
    const auto membersCrash = [&] {
        const QString said = As(kV, [&] { return KilledMidChange(m_db); });
        ASSERT_TRUE(said.startsWith(QLatin1String("the child died"))) << said.toStdString();
        ASSERT_GT(StatOf(m_journal).st_size, 0) << "no hot journal was left";
    };
    const auto failure = [](const QString &path, const QString &cause) { return QStringLiteral("75 ") + files::FailureText(path, cause); };
    const Case cases[] = {
        {"a database the member may write, in a folder the member may not", 02750, kU, {}, kV, Exclusive, {},
         QStringLiteral("3027 Cannot update '%1'. Database or object is read-only: Path/File access error: folder not "
                        "writable; make the folder writable, so that the database's journal can be made there: '%2'")
             .arg(m_db, m_folder)},
        {"a stranger's file at the journal's name, an exclusive opening", 02770, kU, strangers, kU, Exclusive, {},
         failure(m_journal, fileOfAnother)},
        {"a stranger's file at the journal's name, a shared opening", 02770, kU, strangers, kU, Shared, {},
         failure(m_journal, fileOfAnother)},
        {"a stranger's file at the journal's name, an import's source", 02770, kU, strangers, kV, ReadOnlySource, {},
         failure(m_journal, fileOfAnother)},
        {"a stranger's file at the journal's name in a sticky folder the user cannot remove it from", 01777, 0,
         strangers, kU, Exclusive, {},
         failure(m_journal, fileOfAnother + QStringLiteral("; you cannot remove it here: move or rename the "
                                                          "database, so that its journal takes another name"))},
        {"a second name of the user's private file at the journal's name", 02770, kU, secondName, kU, Exclusive, {},
         failure(m_journal, QStringLiteral("file with a second name (a hard link)"))},
        {"root, a second name of the owner's private file, in a sticky folder of another account", 01777, kStranger,
         secondName, 0, Exclusive, {}, failure(m_journal, QStringLiteral("file with a second name (a hard link)"))},
        {"a folder put at the journal's name after the opening", 02770, kU, {}, kU, Shared,
         [&] { QDir().mkdir(m_journal); }, failure(m_journal, QStringLiteral("not a regular file"))},
        {"a stranger to the club, who may not enter its folder, an exclusive opening", 02770, kU, {}, kStranger,
         Exclusive, {}, failure(m_db, files::Words(files::Cause::PermissionDenied))},
        {"the same, a shared opening", 02770, kU, {}, kStranger, Shared, {},
         failure(m_db, files::Words(files::Cause::PermissionDenied))},
        {"the same, an import's source", 02770, kU, {}, kStranger, ReadOnlySource, {},
         failure(m_db, files::Words(files::Cause::PermissionDenied))},
        {"a member's change cut off by a crash, an import's source (which may not roll it back)", 02770, kU,
         membersCrash, kU, ReadOnlySource, {},
         failure(m_journal, QStringLiteral("a change left unfinished by a program that stopped; open the database "
                                           "once in the program, which finishes the change"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(MakeClub(c.folderMode, c.folderOwner));
        if (c.plant) {
            ASSERT_NO_FATAL_FAILURE(c.plant());
        }
        const QByteArray database = Hash(m_db), beside = Hash(m_journal), notes = Hash(m_private);
        const QString said = As(c.who, [&] {
            try {
                DatabasePtr db = OpenDatabase(m_db, c.opening != Shared, c.opening == ReadOnlySource, DefaultConnect());
                if (c.between)
                    c.between();
                if (c.opening != ReadOnlySource)
                    db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES ('Seen')"));
                db->Close();
                return QStringLiteral("went on");
            } catch (const VbError &e) {
                return Said(e);
            }
        });
        SKIP_WITHOUT_MOUNTS(said);
        EXPECT_EQ(said, c.said) << said.toStdString();
        EXPECT_EQ(Hash(m_db), database) << "nothing was played back into the database nor changed in it";
        if (c.plant) {
            EXPECT_EQ(Hash(m_journal), beside) << "nothing was written at the journal's name";
        }
        EXPECT_EQ(Hash(m_private), notes);
    }
}

namespace {

// The system's writes of the database files failing with one error, while
// the object lives.
class FailingWrites {
public:
    explicit FailingWrites(int error)
    {
        s_error = error;
        m_vfs = sqlite3_vfs_find(nullptr);
        for (const char *call : {"write", "pwrite", "pwrite64"})
            m_vfs->xSetSystemCall(m_vfs, call, call[0] == 'w' ? reinterpret_cast<sqlite3_syscall_ptr>(&Fail) : reinterpret_cast<sqlite3_syscall_ptr>(&FailAt));
    }
    ~FailingWrites()
    {
        for (const char *call : {"write", "pwrite", "pwrite64"})
            m_vfs->xSetSystemCall(m_vfs, call, nullptr);
    }
    FailingWrites(const FailingWrites &) = delete;
    FailingWrites &operator=(const FailingWrites &) = delete;

private:
    static ssize_t Fail(int, const void *, size_t)
    {
        errno = s_error;
        return -1;
    }
    static ssize_t FailAt(int, const void *, size_t, off_t)
    {
        errno = s_error;
        return -1;
    }
    static inline int s_error = 0;
    sqlite3_vfs *m_vfs = nullptr;
};

} // namespace

// A journal the drive fails to sync: the change is told by the journal's
// name and the system's cause, not the database's.
TEST_F(DaoTemplate, AJournalTheSystemCannotSyncIsNamedWithItsCause)
{
    files::SystemCalls calls;
    calls.fsync = [](int) {
        errno = EIO;
        return -1;
    };
    const files::SystemCalls previous = files::SetSystemCallsForTests(calls);
    QString said = QStringLiteral("written");
    try {
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES ('Gavia')"));
    } catch (const VbError &e) {
        said = Said(e);
    }
    files::SetSystemCallsForTests(previous);
    EXPECT_EQ(said, QStringLiteral("75 ") + files::FailureText(path() + QStringLiteral("-journal"), files::Cause::InputOutputError));
}

// A drive that fails a write, or that turned read-only while the file is
// open: the change is told by the database's name and the system's cause.
TEST_F(DaoTemplate, AWriteTheSystemRefusesNamesTheFileAndItsCause)
{
    db->Close();
    db.reset();
    const QString pristine = tempPath(QStringLiteral("pristine.mdb"));
    ASSERT_TRUE(QFile::copy(path(), pristine));
    for (const auto &[error, cause] : {std::pair{EIO, files::Cause::InputOutputError}, std::pair{EROFS, files::Cause::ReadOnly}}) {
        SCOPED_TRACE(std::strerror(error));
        QFile::remove(path());
        ASSERT_TRUE(QFile::copy(pristine, path()));
        DatabasePtr opened = OpenDatabase(path(), true, false, DefaultConnect());
        QString said;
        {
            const FailingWrites failing(error);
            try {
                opened->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES ('Gavia')"));
                said = QStringLiteral("written");
            } catch (const VbError &e) {
                said = Said(e);
            }
        }
        opened->Close();
        EXPECT_EQ(said, QStringLiteral("75 ") + files::FailureText(path(), cause));
    }
}
