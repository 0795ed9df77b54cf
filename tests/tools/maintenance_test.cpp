// Compaction, repair and the password prompt: the windows driven with scripted
// answers over files of every kind, checking messages, files left and data kept.
#include "records/window_fixture.h"

#include "CoreTestSupport.h"
#include "FileFaults.h"

#include "core/DbCommands.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "platform/dao/WorkingCopies.h"
#include "platform/files/Causes.h"
#include "platform/files/Walk.h"
#include "platform/shell/FileSwap.h"
#include "tools/DbMaintenance.h"
#include "tools/frmCompact.h"
#include "platform/ui/Feedback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

// The backup the tools keep beside path (dao::BackupName of its name).
static QString BackupPathFor(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return path.left(path.size() - name.size()) + dao::BackupName(name);
}

using TestSupport::ResetScript;
using TestSupport::Script;

namespace {

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Presses a key in w as the keyboard would, with its text.
void PressKey(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Page size of an SQLite file.
int PageSize(const QByteArray &data)
{
    const int v = (uchar(data[16]) << 8) | uchar(data[17]);
    return v == 1 ? 65536 : v;
}

// Zeroes every page of b-tree page type `type` (0x0A index leaf, 0x0D table
// leaf) that holds needle. Returns how many were zeroed.
int ZeroPages(const QString &path, const QByteArray &needle, int type)
{
    QByteArray data = Bytes(path);
    const int pageSize = PageSize(data);
    int zeroed = 0;
    for (qsizetype page = pageSize; page < data.size(); page += pageSize) {
        if (uchar(data[page]) == type && data.mid(page, pageSize).contains(needle)) {
            data.replace(page, pageSize, QByteArray(pageSize, '\0'));
            ++zeroed;
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(data);
    return zeroed;
}

// Another process holding a lock on a file, as a run still at work on it would.
class LockingProcess {
public:
    explicit LockingProcess(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls in the child of a threaded program.
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
            (void)::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = '0';
        m_locked = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockingProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

std::filesystem::perms Mode(const QString &path)
{
    return std::filesystem::status(QFile::encodeName(path).toStdString()).permissions();
}

class MaintenanceTest : public CardWindowTest {
protected:
    // Another account (as root plays it) with a folder "sub" of its own in
    // holder (a folder below the shared sticky folder "shared", made the other
    // account's, or "shared" itself), holding its database at path
    // ("<holder>/sub/club.mdb", rows of MakeDb and THEIR-MARKER-ROW, open to
    // all); beside it the user's private folder "mine" with club.mdb (rows of
    // MakeDb and PRIVATE-MARKER-ROW, 0600) and an older backup club.bak.
    // ExchangingAccount(theirs, mine, ...) exchanges that "sub" for a link.
    static constexpr uid_t kArenaOther = 4001;
    struct ExchangeArena {
        QString theirs, mine, privateDb, path;
    } m_arena;
    void MakeExchangeArena(const QString &holder);
    // A database with rows worth keeping, protected by connect.
    QString MakeDb(const QString &name, const QString &connect, int rows = 200)
    {
        const QString path = Path(name);
        dao::DatabasePtr db = dao::CreateDatabase(path, connect);
        db->ExecuteScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT UNIQUE, name TEXT, pad TEXT);"
                                         "CREATE INDEX ix_name ON t(name);"));
        db->BeginTrans();
        for (int i = 0; i < rows; ++i)
            db->Execute(QStringLiteral("INSERT INTO t (code, name, pad) VALUES (?, ?, ?)"), 0,
                        {QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')),
                         QStringLiteral("ZZZZ%1").arg(i, 4, 10, QLatin1Char('0')), QString(400, QLatin1Char('p'))});
        db->CommitTrans();
        // Free space for the compaction to squeeze out.
        db->Execute(QStringLiteral("DELETE FROM t WHERE id > ?"), 0, {rows / 2});
        db->Close();
        return path;
    }
    static int Rows(const QString &path, const QString &connect)
    {
        dao::DatabasePtr db = dao::OpenDatabase(path, true, true, connect);
        auto c = db->openCursor(QStringLiteral("SELECT COUNT(*) FROM t"));
        c->next();
        const int n = c->value(0).toInt();
        c.reset();
        db->Close();
        return n;
    }
    // Files the tools may have left beside the chosen file.
    QStringList Leftovers() const
    {
        return QDir(m_root.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    }
    // Answers each password prompt with the next text, typed and ended with Enter.
    void TypePasswords(std::deque<QString> passwords)
    {
        m_passwords = std::move(passwords);
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            auto *prompt = qobject_cast<frmPassword *>(QApplication::activeModalWidget());
            if (!prompt || !prompt->isVisible())
                return;
            ++prompts;
            promptLabels << prompt->Label1->text();
            if (m_passwords.empty()) {
                prompt->Command2->click();
                return;
            }
            for (QChar ch : m_passwords.front())
                PressKey(prompt->Text1, ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0, QString(ch));
            m_passwords.pop_front();
            PressKey(prompt->Text1, Qt::Key_Return, QStringLiteral("\r"));
        });
        timer->start();
        m_timer = timer;
    }
    void TearDown() override
    {
        delete m_timer;
        CardWindowTest::TearDown();
    }
    void RunCompact(const QString &path, std::deque<int> answers)
    {
        cmDlg1.FileName = path;
        ResetScript().answers = std::move(answers);
        frmCompact form;
        form.show();
        form.Command1_Click();
        EXPECT_FALSE(form.isVisible()) << "the window closes at the end of every path";
        EXPECT_FALSE(form.Running());
    }
    int prompts = 0;
    QStringList promptLabels;
    std::deque<QString> m_passwords;
    QTimer *m_timer = nullptr;
};

QString Done() { return GetLangString(4502) + QChar(10) + GetLangString(4503); }
QString Question() { return GetLangString(4505) + QChar(10) + GetLangString(4506) + QChar(10) + GetLangString(4507); }

} // namespace

TEST_F(MaintenanceTest, CompactionPasswordsAndBackups)
{
    struct Case {
        const char *what;
        QString password;            // the file's own ("" none)
        std::deque<int> answers;     // message boxes
        std::deque<QString> typed;   // password prompts
        QStringList messages;        // expected texts, in order
        bool compacted;
        bool backupKept;
    };
    const QString fixed = dao::DatabasePassword;
    const Case cases[] = {
        {"no password, keep backup", QString(), {Vb::Yes}, {}, {Done()}, true, true},
        {"fixed password, drop backup", fixed, {Vb::No}, {}, {Done()}, true, false},
        {"another password, No", QStringLiteral("s3cret"), {Vb::No}, {}, {Question()}, false, false},
        {"another password, Yes + empty", QStringLiteral("s3cret"), {Vb::Yes}, {QString()}, {Question()}, false, false},
        {"another password, wrong then right", QStringLiteral("s3cret"), {Vb::Yes, Vb::Yes, Vb::Yes},
         {QStringLiteral("wrong"), QStringLiteral("s3cret")}, {Question(), Question(), Done()}, true, true},
        {"a 1,000-character password", QString(1000, QLatin1Char('k')), {Vb::Yes, Vb::Yes},
         {QString(1000, QLatin1Char('k'))}, {Question(), Done()}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = MakeDb(QStringLiteral("case.mdb"), c.password.isEmpty() ? QString() : QStringLiteral(";PWD=") + c.password);
        const QByteArray before = Bytes(path);
        prompts = 0;
        promptLabels.clear();
        TypePasswords(c.typed);
        RunCompact(path, c.answers);

        ASSERT_EQ(Script().messages(), c.messages);
        for (const auto &shown : Script().shown) {
            if (shown.text == Done()) {
                EXPECT_EQ(shown.style, 68);
                EXPECT_EQ(shown.title, GetLangString(4504));
            } else {
                EXPECT_EQ(shown.style, 308);
                EXPECT_EQ(shown.title, GetLangString(4508));
            }
        }
        EXPECT_EQ(prompts, int(c.typed.size()));
        for (const QString &label : promptLabels)
            EXPECT_EQ(label, GetLangString(4510) + QStringLiteral(" case"));
        const QString connect = c.password.isEmpty() ? QString() : QStringLiteral(";PWD=") + c.password;
        EXPECT_EQ(Rows(path, connect), 100) << "every row kept, same password";
        if (c.compacted)
            EXPECT_LT(Bytes(path).size(), before.size());
        else
            EXPECT_EQ(Bytes(path), before) << "a refused file is untouched";
        EXPECT_EQ(QFile::exists(Path(QStringLiteral("case.bak"))), c.backupKept);
        if (c.backupKept) {
            EXPECT_EQ(Bytes(Path(QStringLiteral("case.bak"))), before);
        }
        if (c.typed.size() == 2) {
            EXPECT_EQ(DbPassword, QStringLiteral("s3cret")) << "Enter acts as OK and types nothing";
        }
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        delete m_timer;
        m_timer = nullptr;
        QFile::remove(path);
        QFile::remove(Path(QStringLiteral("case.bak")));
    }
}

TEST_F(MaintenanceTest, CompactionReplacesOldBackupAndLeavesStrangersAlone)
{
    const QString path = MakeDb(QStringLiteral("club.mdb"), dao::DefaultConnect());
    const QByteArray before = Bytes(path);
    Write(Path(QStringLiteral("club.bak")), "an older backup");
    // A fixed "new.mdb" in the current folder once was the temporary name.
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(m_root.path());
    Write(Path(QStringLiteral("new.mdb")), "somebody else's file");
    RunCompact(path, {Vb::Yes});
    QDir::setCurrent(oldCwd);

    EXPECT_EQ(Script().messages(), QStringList{Done()});
    EXPECT_EQ(Bytes(Path(QStringLiteral("club.bak"))), before);
    EXPECT_EQ(Bytes(Path(QStringLiteral("new.mdb"))), QByteArray("somebody else's file"));
    EXPECT_EQ(Rows(path, dao::DefaultConnect()), 100);
}

// The backup's name never stands for the file itself nor for another file's backup.
TEST_F(MaintenanceTest, CompactionOfOddNamesKeepsTheFileAndTouchesNoOther)
{
    struct Case {
        const char *name;
        const char *backup;
        int answer;
    };
    const Case cases[] = {
        {"club.mdb", "club.bak", Vb::Yes},
        {"CLUB.MDB", "CLUB.bak", Vb::Yes},
        {"club.db", "club.db.bak", Vb::Yes},
        {"club", "club.bak", Vb::Yes},
        {"club.bak", "club.bak.bak", Vb::No},
        {"club.BAK", "club.BAK.bak", Vb::Yes},
    };
    Write(Path(QStringLiteral("clu.bak")), "the backup of another database");
    Write(Path(QStringLiteral(".bak")), "a file of the folder");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeDb(QLatin1String(c.name), QString());
        const QByteArray before = Bytes(path);
        RunCompact(path, {c.answer});
        EXPECT_EQ(Script().messages(), QStringList{Done()});
        EXPECT_EQ(Rows(path, QString()), 100) << "the compacted file is in place";
        EXPECT_EQ(BackupPathFor(path), Path(QLatin1String(c.backup)));
        if (c.answer == Vb::Yes)
            EXPECT_EQ(Bytes(Path(QLatin1String(c.backup))), before);
        else
            EXPECT_FALSE(QFile::exists(Path(QLatin1String(c.backup))));
        QFile::remove(path);
        QFile::remove(Path(QLatin1String(c.backup)));
    }
    EXPECT_EQ(Bytes(Path(QStringLiteral("clu.bak"))), QByteArray("the backup of another database"));
    EXPECT_EQ(Bytes(Path(QStringLiteral(".bak"))), QByteArray("a file of the folder"));
}

TEST_F(MaintenanceTest, CompactionAndRepairRefuseBadFilesAndTheOpenDatabase)
{
    Write(Path(QStringLiteral("text.mdb")), "Just a text file with a database's name\n");
    Write(Path(QStringLiteral("empty.mdb")), QByteArray());
    QByteArray noise(64 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    Write(Path(QStringLiteral("noise.mdb")), noise);
    // A database whose rows cannot all be read: neither tool can copy it.
    const QString damaged = MakeDb(QStringLiteral("damaged.mdb"), dao::DefaultConnect());
    ASSERT_GT(ZeroPages(damaged, "pppppppppp", 0x0D), 0);
    const QString open = CurrentDb->Name();
    const struct {
        QString path;
        const char *errorNumber;     // expected start of the message
    } cases[] = {
        {Path(QStringLiteral("text.mdb")), "Error 3343"},
        {Path(QStringLiteral("empty.mdb")), "Error "},
        {Path(QStringLiteral("noise.mdb")), "Error 3343"},
        {damaged, "Error 3049"},
        {open, "Error 3045"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = Bytes(c.path);
        for (bool repair : {false, true}) {
            cmDlg1.FileName = c.path;
            ResetScript();
            if (repair) {
                frmRepair form;
                form.Command1_Click();
            } else {
                frmCompact form;
                form.Command1_Click();
            }
            ASSERT_EQ(Script().shown.size(), 1u);
            EXPECT_TRUE(Script().shown[0].text.startsWith(QLatin1String(c.errorNumber))) << Script().shown[0].text.toStdString();
            // The work is done on hidden copies; the reason names the user's file.
            EXPECT_FALSE(Script().shown[0].text.contains(QLatin1String(".tmp"))) << Script().shown[0].text.toStdString();
            EXPECT_EQ(Script().shown[0].style, Vb::Exclamation);
            if (c.path != open) {
                EXPECT_EQ(Bytes(c.path), before);
            }
            EXPECT_FALSE(QFile::exists(BackupPathFor(c.path)));
            EXPECT_TRUE(Leftovers().isEmpty());
        }
    }
    // The main window's database is still open and usable.
    EXPECT_GE(Cards(true), 0);
}

// Repair of a file on a disk with no room left for its working copy: the
// message says the disk is full and names the user's file, which stays as it
// was, with nothing left beside it.
TEST_F(MaintenanceTest, RepairOnAFullDiskSaysTheDiskIsFull)
{
    const QString built = MakeDb(QStringLiteral("built.mdb"), dao::DefaultConnect(), 60);
    ASSERT_GT(ZeroPages(built, "ZZZZ0001", 0x0A), 0);
    const QByteArray damaged = Bytes(built);
    const QString folder = Path(QStringLiteral("small"));
    QDir().mkpath(folder);
    SmallFileSystem disk(folder, 0, "size=256k");
    if (!disk.ok())
        GTEST_SKIP() << "this process may not mount a file system";
    const QString path = folder + QStringLiteral("/club.mdb");
    Write(path, damaged);
    disk.fill();

    cmDlg1.FileName = path;
    ResetScript();
    {
        frmRepair form;
        form.Command1_Click();
    }
    EXPECT_EQ(Script().messages(), QStringList{QStringLiteral("Error 75: Path/File access error: disk full: '%1'").arg(path)});
    EXPECT_EQ(Bytes(path), damaged);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("club.mdb"), QStringLiteral("filler")}));
}

TEST_F(MaintenanceTest, RepairRebuildsDamagedIndexesKeepingEveryRow)
{
    // Rewrites a name inside its index page only: the index no longer matches its table.
    const auto changeKey = [](const QString &path) {
        QByteArray data = Bytes(path);
        const int pageSize = PageSize(data);
        bool damaged = false;
        for (qsizetype at = data.indexOf("ZZZZ0001"); at >= 0; at = data.indexOf("ZZZZ0001", at + 1)) {
            const qsizetype page = at / pageSize * pageSize;
            if (uchar(data[page == 0 ? 100 : page]) == 0x0A) {   // leaf page of an index
                data[at] = 'A';
                damaged = true;
            }
        }
        Write(path, data);
        return damaged;
    };
    const struct {
        const char *what;
        std::function<bool(const QString &)> damage;
    } cases[] = {
        {"a key changed in an index page", changeKey},
        {"an index page zeroed", [](const QString &path) { return ZeroPages(path, "ZZZZ0001", 0x0A) > 0; }},
        {"a page of a unique key's index zeroed", [](const QString &path) { return ZeroPages(path, "K00001", 0x0A) > 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = MakeDb(QStringLiteral("damaged.mdb"), dao::DefaultConnect(), 400);
        std::filesystem::permissions(QFile::encodeName(path).toStdString(), std::filesystem::perms(0640));
        ASSERT_TRUE(c.damage(path));
        const QByteArray data = Bytes(path);

        cmDlg1.FileName = path;
        ResetScript();
        {
            frmRepair form;
            EXPECT_EQ(form.windowTitle(), FormatLangString(GetLangString(22505), {QStringLiteral("damaged")}));
            form.Command1_Click();
        }
        EXPECT_EQ(Script().messages(), QStringList{GetLangString(22502) + QChar(10) + GetLangString(22503)});
        EXPECT_EQ(Script().shown[0].title, GetLangString(22504));
        EXPECT_NE(Bytes(path), data);
        EXPECT_EQ(Rows(path, dao::DefaultConnect()), 200);
        {
            // The indexes answer again, and the password still holds.
            dao::DatabasePtr db = dao::OpenDatabase(path, true, true, dao::DefaultConnect());
            auto cur = db->openCursor(QStringLiteral("SELECT COUNT(*) FROM t WHERE name = 'ZZZZ0001' AND code = 'K00001'"));
            ASSERT_TRUE(cur->next());
            EXPECT_EQ(cur->value(0).toInt(), 1);
            cur.reset();
            db->Close();
        }
        EXPECT_EQ(Mode(path), std::filesystem::perms(0640));
        EXPECT_FALSE(QFile::exists(BackupPathFor(path))) << "no row was lost, so no damaged copy is kept";
        const QByteArray repaired = Bytes(path);
        EXPECT_EQ(repairFile(path).changed, false) << "a healthy file is left as it is";
        EXPECT_EQ(Bytes(path), repaired);
        EXPECT_TRUE(Leftovers().isEmpty());
        QFile::remove(path);
    }
}

namespace {
// The system calls of a drive that has no renames (a drive through FUSE may
// answer every rename so); the rest stay the system's.
FileWrite::SystemCalls RenamesNotSupported()
{
    FileWrite::SystemCalls calls;
    calls.renameat = [](int, const char *, int, const char *) {
        errno = ENOSYS;
        return -1;
    };
    calls.renameat2 = [](int, const char *, int, const char *, unsigned) {
        errno = ENOSYS;
        return -1;
    };
    return calls;
}
} // namespace

// A repair whose rebuilt copy the drive will not rename (a drive through
// FUSE may refuse every rename) tells that cause, as compaction does on the
// same drive, and leaves the file as it was with nothing beside it.
TEST_F(MaintenanceTest, ARepairOnADriveWithoutRenamesSaysWhy)
{
    const QString path = MakeDb(QStringLiteral("damaged.mdb"), dao::DefaultConnect(), 400);
    ASSERT_GT(ZeroPages(path, "ZZZZ0001", 0x0A), 0);
    const QByteArray damaged = Bytes(path);
    const FileWrite::SystemCalls system = FileWrite::SetSystemCallsForTests(RenamesNotSupported());
    const MaintenanceResult r = repairFile(path);
    FileWrite::SetSystemCallsForTests(system);
    EXPECT_EQ(r.status, MaintenanceResult::Error);
    EXPECT_EQ(r.description.toStdString(), files::FailureText(path, files::Cause::NotSupportedByDrive).toStdString());
    EXPECT_EQ(Bytes(path), damaged);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(MaintenanceTest, CompactionKeepsTheFilesPermissions)
{
    for (const auto mode : {std::filesystem::perms(0600), std::filesystem::perms(0444), std::filesystem::perms(0664)}) {
        SCOPED_TRACE(int(mode));
        const QString path = MakeDb(QStringLiteral("mode.mdb"), QString());
        std::filesystem::permissions(QFile::encodeName(path).toStdString(), mode);
        RunCompact(path, {Vb::No});
        EXPECT_EQ(Script().messages(), QStringList{Done()});
        EXPECT_EQ(Mode(path), mode);
        EXPECT_EQ(Rows(path, QString()), 100);
        std::filesystem::permissions(QFile::encodeName(path).toStdString(), std::filesystem::perms(0600));
        QFile::remove(path);
    }
}

TEST_F(MaintenanceTest, TheWindowStaysWhileTheWorkRuns)
{
    cmDlg1.FileName = MakeDb(QStringLiteral("busy.mdb"), QString(), 6000);
    ResetScript().answers = {Vb::Yes};
    frmCompact form;
    form.show();
    bool running = false, stayed = false, cancelOffered = true;
    QTimer::singleShot(0, &form, [&] {
        running = form.Running();
        cancelOffered = form.Command2->isEnabled();
        PressKey(&form, Qt::Key_Escape);
        form.close();
        stayed = form.isVisible();
    });
    form.Command1_Click();
    EXPECT_TRUE(running);
    EXPECT_TRUE(stayed) << "neither Escape nor the close box ends the window during the work";
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(Script().messages(), QStringList{Done()});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Rows(cmDlg1.FileName, QString()), 3000);
}

TEST_F(MaintenanceTest, BusyAnimationAlternatesTwoFrames)
{
    cmDlg1.FileName = MakeDb(QStringLiteral("anim.mdb"), QString());
    frmCompact form;
    ASSERT_TRUE(ImageList1.Contains(QStringLiteral("n_coca")) && ImageList1.Contains(QStringLiteral("l_coca")));
    const QImage first = ImageList1.Picture(QStringLiteral("n_coca"));
    const QImage second = ImageList1.Picture(QStringLiteral("l_coca"));
    ASSERT_NE(first, second);
    for (const QImage &expected : {first, second, first}) {
        form.Timer1_Timer();
        EXPECT_EQ(form.Picture1->pixmap().toImage(), expected);
    }
    EXPECT_EQ(form.Timer1->interval(), 1000);
    EXPECT_TRUE(form.Timer1->isActive());
}

TEST_F(MaintenanceTest, ConversionOfAFirstVersionFileThenOpenedAsCurrent)
{
    const QString path = Path(QStringLiteral("first.mdb"));
    {
        QFile f(TestSupport::DataDir() + QStringLiteral("/dao/first_version.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        dao::DatabasePtr db = dao::CreateDatabase(path, dao::DefaultConnect());
        db->ExecuteScript(QString::fromUtf8(f.readAll()));
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES ('Stelvio', 24)"));
        db->Execute(QStringLiteral("INSERT INTO [Dati Percorsi] ([IDPercorso], [Lunghezza]) VALUES ('Giro', 80)"));
        db->Execute(QStringLiteral("INSERT INTO [CampioniPercorsi] ([IDPercorso], [DistParz], [Altezza]) VALUES ('Giro', 1.5, 300)"));
        db->Close();
    }
    const QByteArray before = Bytes(path);
    // Opening it as it is fails: it needs converting first.
    CurrentDb->Close();
    EXPECT_THROW(OpenDatabaseFile(path), VbError);

    cmDlg1.FileName = path;
    ResetScript().answers = {Vb::Yes};
    {
        frmConvert form;
        EXPECT_EQ(form.windowTitle(), FormatLangString(GetLangString(5511), {QStringLiteral("first")}));
        form.Command1_Click();
    }
    EXPECT_EQ(Script().messages(), QStringList{GetLangString(5502) + QChar(10) + GetLangString(5503)});
    EXPECT_EQ(Script().shown[0].style, 68);
    EXPECT_EQ(Bytes(Path(QStringLiteral("first.bak"))), before);
    EXPECT_TRUE(Leftovers().isEmpty());

    ASSERT_NO_THROW(OpenDatabaseFile(path));
    EXPECT_EQ(CurrentDb->TableDefinition(QStringLiteral("CampioniSalite")).FieldCount(), 6);
    EXPECT_EQ(CurrentDb->TableDefinition(QStringLiteral("CampioniPercorsi")).FieldCount(), 6);
    EXPECT_TRUE(CurrentDb->TableExists(QStringLiteral("States")));
    CurrentDb->Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza], [image]) VALUES ('Stelvio', 1, 1500, 'x')"));
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [CampioniPercorsi] WHERE [IDPercorso] = 'Giro'")), 1);
    EXPECT_THROW(CurrentDb->Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso]) VALUES ('Nowhere')")), VbError)
        << "climb samples belong to a climb";
    // The climbs' samples are keyed by card and distance, as the routes' are
    // and as a new file's are: the sample grid seeks by that key.
    try {
        CurrentDb->Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) VALUES ('Stelvio', 1, 1600)"));
        ADD_FAILURE() << "a second sample at the same distance of a climb was stored";
    } catch (const VbError &e) {
        EXPECT_EQ(e.Number(), dao::JetErr::DuplicateKey) << e.Description().toStdString();
    }
    CurrentDb->Close();

    // A file already in the current format is left alone, with a message.
    const QByteArray converted = Bytes(path);
    ResetScript();
    {
        frmConvert form;
        form.Command1_Click();
    }
    EXPECT_EQ(Script().messages(), QStringList{FormatLangString(GetLangString(5513), {QStringLiteral("first")})});
    EXPECT_EQ(Bytes(path), converted);
}

// A second copy of the program that writes while a compaction or repair runs
// is refused (3045) until the finished copy has taken the file's place, and
// every row it could commit is in the file afterwards.
TEST_F(MaintenanceTest, CompactionAndRepairKeepOtherWritersOutUntilTheSwap)
{
    for (bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "compaction");
        const QString path = MakeDb(QStringLiteral("shared.mdb"), dao::DefaultConnect(), 20000);
        // A damaged index, so the repair too builds a copy and swaps it in.
        if (repair) {
            ASSERT_GT(ZeroPages(path, "ZZZZ0001", 0x0A), 0);
        }
        std::atomic<bool> done{false};
        MaintenanceResult result;
        std::thread worker([&] {
            result = repair ? repairFile(path) : compactFile(path, dao::DefaultConnect());
            done = true;
        });
        // The work holds the file from before its working copy appears.
        while (!done && Leftovers().isEmpty())
            std::this_thread::yield();
        QStringList committed;
        int refused = 0;
        for (int i = 0; !done; ++i) {
            const QString code = QStringLiteral("W%1").arg(i);
            try {
                dao::DatabasePtr other = dao::OpenDatabase(path, true, false, dao::DefaultConnect());
                other->Execute(QStringLiteral("INSERT INTO t (code, name, pad) VALUES (?, ?, ?)"), 0,
                               {code, QStringLiteral("second copy"), QString()});
                other->Close();
                committed << code;
            } catch (const VbError &e) {
                EXPECT_EQ(e.Number(), dao::JetErr::FileInUse) << e.Description().toStdString();
                ++refused;
            }
        }
        worker.join();
        ASSERT_EQ(result.status, MaintenanceResult::Done) << result.description.toStdString();
        EXPECT_GT(refused, 0) << "the second copy never met the work";
        dao::DatabasePtr db = dao::OpenDatabase(path, true, true, dao::DefaultConnect());
        QStringList lost;
        for (const QString &code : committed) {
            auto c = db->openCursor(QStringLiteral("SELECT COUNT(*) FROM t WHERE code = ?"), {code});
            if (!c->next() || c->value(0).toInt() != 1)
                lost << code;
        }
        db->Close();
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << committed.size() << " committed rows lost";
        EXPECT_EQ(Rows(path, dao::DefaultConnect()), 10000 + committed.size());
        QFile::remove(path);
        QFile::remove(BackupPathFor(path));
    }
}

// Working copies a killed run left beside a file go at the next compaction,
// repair or opening of that file, and the status bar says so; a copy another
// process still holds and files of other names stay.
TEST_F(MaintenanceTest, LeftoversOfKilledRunsGoAtTheNextRunOrOpening)
{
    const QStringList stale = {
        QStringLiteral(".club.mdb.compact-0123456789abcdef.tmp"),
        QStringLiteral(".club.mdb.repair-0123456789ab.tmp"),          // named by an older version
        QStringLiteral(".club.mdb.repair-0123456789ab.tmp-journal"),
        QStringLiteral("..club.mdb.repair-0123456789ab.tmp.rebuild-fedcba9876543210.tmp"),
        QStringLiteral(".club.mdb.convert-00000000000000bb.tmp"),
        QStringLiteral(".club.mdb.bak-00000000000000aa.tmp"),
    };
    const QStringList strangers = {
        QStringLiteral(".club.dat.compact-0123456789abcdef.tmp"),
        QStringLiteral(".club.mdb.compact-not-ours.tmp"),
        QStringLiteral("club.mdb.compact-0123456789abcdef.tmp"),
        QStringLiteral(".club.mdb.compact-0123456789abcdef.tmp.keep"),
    };
    const QString live = QStringLiteral(".club.mdb.compact-1111111111111111.tmp");
    const QString folder = QStringLiteral(".club.mdb.compact-2222222222222222.tmp");
    enum Step { Compact, Repair, Open };
    for (Step step : {Compact, Repair, Open}) {
        SCOPED_TRACE(int(step));
        const QString path = Path(QStringLiteral("club.mdb"));
        ASSERT_TRUE(QFile::copy(QDir(TestSupport::BinDir()).filePath(QStringLiteral("ZidoVodu.dat")), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString &name : stale + strangers + QStringList{live})
            Write(Path(name), QByteArray(64 * 1024, 'x'));
        ASSERT_TRUE(QDir().mkpath(Path(folder)));
        LockingProcess holder(Path(live));
        ASSERT_TRUE(holder.Locked());

        QStringList statuses;
        const StatusSink before = SetStatusSink([&](const QString &text, bool) { statuses << text; });
        ResetScript().answers = {Vb::No};
        cmDlg1.FileName = path;
        if (step == Compact) {
            frmCompact form;
            form.Command1_Click();
        } else if (step == Repair) {
            frmRepair form;
            form.Command1_Click();
        } else {
            EXPECT_EQ(OpenDb(path), 1);
        }
        SetStatusSink(before);

        for (const QString &name : stale)
            EXPECT_FALSE(QFileInfo::exists(Path(name))) << name.toStdString();
        for (const QString &name : strangers + QStringList{live, folder})
            EXPECT_TRUE(QFileInfo::exists(Path(name))) << name.toStdString();
        EXPECT_TRUE(statuses.contains(FormatLangString(GetLangString(28070), {QString::number(stale.size())})))
            << statuses.join(QLatin1Char('|')).toStdString();
        if (step == Open)
            CloseDb();
        QDir().rmdir(Path(folder));
        for (const QString &name : strangers + QStringList{live, QStringLiteral("club.mdb")})
            QFile::remove(Path(name));
    }
}

namespace {

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray LinkText(const QString &link)
{
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target.data(), size_t(target.size()));
    return n < 0 ? QByteArray("<not a link>") : target.left(n);
}

using TestFiles::StatOf;

} // namespace

// Chosen through a link (relative, from another folder), each tool works on
// the file the link names: the link stays as it was; the file is compacted,
// repaired or converted where it lies, keeping its owner, group and mode; the
// backup is a regular file beside it with the old content (and "No" removes
// that one); and opening the file through the link clears a working copy a
// killed run left beside the file.
TEST_F(MaintenanceTest, ThroughALinkTheToolsWorkOnTheFileItNames)
{
    const QString data = Path(QStringLiteral("data")), links = Path(QStringLiteral("links"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(links));
    const QString file = data + QStringLiteral("/club.mdb"), link = links + QStringLiteral("/club.mdb");
    const QString backup = data + QStringLiteral("/club.bak");
    ASSERT_EQ(::symlink("../data/club.mdb", QFile::encodeName(link).constData()), 0);
    const bool root = ::geteuid() == 0;   // root can give the file to another account

    enum Tool { Compact, Repair, Convert };
    const struct {
        Tool tool;
        int answer;            // keep the backup?
        QString done;          // the closing message
    } cases[] = {
        {Compact, Vb::Yes, Done()},
        {Repair, Vb::Yes, GetLangString(22502) + QChar(10) + GetLangString(22503)},
        {Convert, Vb::No, GetLangString(5502) + QChar(10) + GetLangString(5503)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tool));
        if (c.tool == Convert) {
            QFile f(TestSupport::DataDir() + QStringLiteral("/dao/first_version.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            dao::DatabasePtr db = dao::CreateDatabase(file, dao::DefaultConnect());
            db->ExecuteScript(QString::fromUtf8(f.readAll()));
            db->Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES ('Stelvio', 24)"));
            db->Close();
        } else {
            MakeDb(QStringLiteral("data/club.mdb"), dao::DefaultConnect());
            if (c.tool == Repair) {
                ASSERT_GT(ZeroPages(file, "ZZZZ0001", 0x0A), 0);
            }
        }
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 4000, 4100), 0);
        }
        const struct stat old = StatOf(file);
        const QByteArray before = Bytes(file);

        cmDlg1.FileName = link;
        ResetScript().answers = {c.answer};
        if (c.tool == Compact) {
            frmCompact form;
            form.Command1_Click();
        } else if (c.tool == Repair) {
            frmRepair form;
            form.Command1_Click();
        } else {
            frmConvert form;
            form.Command1_Click();
        }
        ASSERT_EQ(Script().messages(), QStringList{c.done});

        EXPECT_EQ(LinkText(link), QByteArray("../data/club.mdb")) << "the link stays as it was";
        EXPECT_NE(Bytes(file), before) << "the file the link names is the one changed";
        if (c.tool == Convert) {
            dao::DatabasePtr db = dao::OpenDatabase(link, true, true, dao::DefaultConnect());
            EXPECT_TRUE(db->TableExists(QStringLiteral("CampioniSalite")));
            db->Close();
        } else {
            EXPECT_EQ(Rows(link, dao::DefaultConnect()), 100);
        }
        const struct stat now = StatOf(file);
        EXPECT_TRUE(S_ISREG(now.st_mode));
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
        const bool backedUp = c.tool == Compact;
        if (backedUp) {
            EXPECT_TRUE(S_ISREG(StatOf(backup).st_mode)) << "the backup is the old file, not a link";
            EXPECT_EQ(Bytes(backup), before);
        }
        EXPECT_EQ(Entries(data), backedUp ? QStringList({QStringLiteral("club.bak"), QStringLiteral("club.mdb")})
                                          : QStringList{QStringLiteral("club.mdb")});
        EXPECT_EQ(Entries(links), QStringList{QStringLiteral("club.mdb")});
        QFile::remove(file);
        QFile::remove(backup);
    }

    // A working copy a killed run left beside the file goes when the file is
    // opened through the link.
    ASSERT_TRUE(QFile::copy(QDir(TestSupport::BinDir()).filePath(QStringLiteral("ZidoVodu.dat")), file));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString stale = data + QStringLiteral("/.club.mdb.compact-0123456789abcdef.tmp");
    Write(stale, QByteArray(4096, 'x'));
    ResetScript();
    EXPECT_EQ(OpenDb(link), 1);
    CloseDb();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(Entries(data), QStringList{QStringLiteral("club.mdb")});
}

// A link another account planted in a shared sticky folder (as /tmp is) is
// not followed: each tool refuses it with error 75 naming the link, before
// anything is read, and the file it names stays as it was with nothing
// beside it.
TEST_F(MaintenanceTest, ALinkAnotherAccountPlantedIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's link can only be made by root";
    const QString shared = Path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString file = MakeDb(QStringLiteral("club.mdb"), dao::DefaultConnect());
    ASSERT_GT(ZeroPages(file, "ZZZZ0001", 0x0A), 0);   // the repair too would replace it
    const QString link = shared + QStringLiteral("/club.mdb");
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 4001, 4001), 0);
    const QByteArray before = Bytes(file);
    const QStringList around = Entries(m_root.path());

    const std::function<MaintenanceResult()> tools[] = {
        [&] { return compactFile(link, dao::DefaultConnect()); },
        [&] { return repairFile(link); },
        [&] { return convertFile(link); },
    };
    for (const auto &tool : tools) {
        const MaintenanceResult r = tool();
        EXPECT_EQ(r.status, MaintenanceResult::Error);
        EXPECT_EQ(r.number, 75);
        EXPECT_EQ(r.description, QStringLiteral("Path/File access error: link of another user in a shared folder, not followed: '%1'").arg(link));
        EXPECT_EQ(Bytes(file), before);
        EXPECT_EQ(Entries(m_root.path()), around);
        EXPECT_EQ(Entries(shared), QStringList{QStringLiteral("club.mdb")});
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    // Opening a database clears the working copies killed runs left beside
    // it, finding it as the writer does: through such a link, nothing.
    const QString stale = Path(QStringLiteral(".club.mdb.compact-0123456789abcdef.tmp"));
    Write(stale, QByteArray(4096, 'x'));
    EXPECT_EQ(dao::RemoveStaleWorkingCopies(link), 0);
    EXPECT_TRUE(QFileInfo::exists(stale));
    EXPECT_EQ(dao::RemoveStaleWorkingCopies(file), 1);
}

namespace {

// The tools' step hook for the life of the object.
class StepHook {
public:
    explicit StepHook(std::function<void(MaintenanceStep)> hook) { SetMaintenanceHookForTests(std::move(hook)); }
    ~StepHook() { SetMaintenanceHookForTests({}); }
    StepHook(const StepHook &) = delete;
    StepHook &operator=(const StepHook &) = delete;
};

// Every entry of folder with its mode and content (a link: where it leads).
QStringList Snapshot(const QString &folder)
{
    QStringList out;
    for (const QString &name : Entries(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        const struct stat st = StatOf(path);
        out << name + QStringLiteral(" %1 ").arg(st.st_mode, 0, 8)
                   + QString::fromLatin1((S_ISLNK(st.st_mode) ? LinkText(path) : Bytes(path)).toHex().left(4096));
    }
    return out;
}

// A database of the program's first version, which the conversion takes.
void MakeFirstVersion(const QString &path)
{
    QFile f(TestSupport::DataDir() + QStringLiteral("/dao/first_version.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    dao::DatabasePtr db = dao::CreateDatabase(path, dao::DefaultConnect());
    db->ExecuteScript(QString::fromUtf8(f.readAll()));
    db->Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES ('Stelvio', 24)"));
    db->Close();
}

} // namespace

// The folder the file was found in (chosen by its own path, or through a
// link to it) is exchanged for a link to another folder right after the
// check: each tool opens, copies, checks, backs up and swaps in the folder it
// found, its working copies there are private (0600, as the file is), and
// the other folder, with a database and a backup of the same names, stays
// exactly as it was.
TEST_F(MaintenanceTest, EveryStepIsInTheFolderFound)
{
    enum Tool { Compact, Repair, Convert };
    for (const bool throughLink : {false, true}) {
        for (const Tool tool : {Compact, Repair, Convert}) {
            SCOPED_TRACE(QStringLiteral("%1, tool %2").arg(throughLink ? "through a link" : "the folder itself").arg(tool).toStdString());
            const QString base = Path(QStringLiteral("case"));
            QDir(base).removeRecursively();
            const QString work = base + QStringLiteral("/work"), sub = work + QStringLiteral("/sub");
            const QString other = base + QStringLiteral("/other");
            // The folder found, by its path without links; moved aside by the exchange.
            const QString foundAt = throughLink ? base + QStringLiteral("/found") : sub;
            const QString found = foundAt + QStringLiteral(".away");
            ASSERT_TRUE(QDir().mkpath(work) && QDir().mkpath(other) && QDir().mkpath(foundAt));
            if (throughLink) {
                ASSERT_EQ(::symlink(QFile::encodeName(foundAt).constData(), QFile::encodeName(sub).constData()), 0);
            }
            const QString path = sub + QStringLiteral("/club.mdb");
            if (tool == Convert) {
                MakeFirstVersion(path);
                MakeFirstVersion(other + QStringLiteral("/club.mdb"));
            } else {
                MakeDb(QStringLiteral("case/work/sub/club.mdb"), dao::DefaultConnect());
                MakeDb(QStringLiteral("case/other/club.mdb"), dao::DefaultConnect(), 60);
                if (tool == Repair) {
                    ASSERT_GT(ZeroPages(path, "ZZZZ0001", 0x0A), 0);
                    ASSERT_GT(ZeroPages(other + QStringLiteral("/club.mdb"), "ZZZZ0001", 0x0A), 0);
                }
            }
            for (const QString &folder : {sub, other}) {
                ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/club.mdb")).constData(), 0600), 0);
                Write(folder + QStringLiteral("/club.bak"), "an older backup");
            }
            ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0700), 0);
            const QByteArray before = Bytes(path);
            const QStringList otherBefore = Snapshot(other);

            QStringList copies;   // the working copies in the folder found, with their modes
            StepHook hook([&](MaintenanceStep step) {
                if (step == MaintenanceStep::Found) {
                    ASSERT_EQ(::rename(QFile::encodeName(foundAt).constData(), QFile::encodeName(found).constData()), 0);
                    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(foundAt).constData()), 0);
                    return;
                }
                for (const QString &name : Entries(found))
                    if (name.endsWith(QLatin1String(".tmp")))
                        copies << name + QStringLiteral(" %1").arg(StatOf(found + QLatin1Char('/') + name).st_mode & 07777, 0, 8);
            });
            const MaintenanceResult r = tool == Compact  ? compactFile(path, dao::DefaultConnect())
                                        : tool == Repair ? repairFile(path)
                                                         : convertFile(path);
            EXPECT_EQ(r.status, MaintenanceResult::Done) << r.description.toStdString();
            EXPECT_EQ(Snapshot(other), otherBefore) << "the other folder stays as it was";
            EXPECT_FALSE(copies.isEmpty());
            for (const QString &copy : copies)
                EXPECT_TRUE(copy.endsWith(QLatin1String(" 600"))) << copy.toStdString();
            const QString file = found + QStringLiteral("/club.mdb"), backup = found + QStringLiteral("/club.bak");
            EXPECT_NE(Bytes(file), before) << "the file found is the one changed";
            EXPECT_EQ(StatOf(file).st_mode & 07777, 0600u);
            EXPECT_EQ(Bytes(backup), tool == Repair ? QByteArray("an older backup") : before);
            EXPECT_EQ(Entries(found), QStringList({QStringLiteral("club.bak"), QStringLiteral("club.mdb")}));
            if (r.backup) {
                // Declined: the backup goes from the folder it was made in.
                EXPECT_TRUE(r.backup->remove());
                EXPECT_EQ(Entries(found), QStringList{QStringLiteral("club.mdb")});
                EXPECT_EQ(Snapshot(other), otherBefore);
            }
        }
    }
}

// A restore (or a sync) renames another database over the file while it is
// compacted: the compaction is refused, the restored file stays alone at its
// name, and the older backup is as it was, not replaced by a second name of
// the restored file.
TEST_F(MaintenanceTest, ACompactionRefusedAsReplacedKeepsTheOlderBackup)
{
    const QString path = MakeDb(QStringLiteral("club.mdb"), dao::DefaultConnect());
    Write(Path(QStringLiteral("club.bak")), "an older backup");
    const QString restored = MakeDb(QStringLiteral("restored.mdb"), dao::DefaultConnect(), 50);
    const QByteArray restoredBytes = Bytes(restored);
    StepHook hook([&](MaintenanceStep step) {
        if (step == MaintenanceStep::CopyBuilt) {
            ASSERT_EQ(::rename(QFile::encodeName(restored).constData(), QFile::encodeName(path).constData()), 0);
        }
    });
    const MaintenanceResult r = compactFile(path, dao::DefaultConnect());
    EXPECT_EQ(r.status, MaintenanceResult::Error);
    EXPECT_EQ(r.description, QStringLiteral("Path/File access error: file replaced meanwhile: '%1'").arg(path));
    EXPECT_EQ(Bytes(Path(QStringLiteral("club.bak"))), QByteArray("an older backup"));
    EXPECT_EQ(Bytes(path), restoredBytes);
    EXPECT_EQ(StatOf(path).st_nlink, 1u);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
}

namespace {

// Another account that exchanges its folder "sub" with a link to target
// (in the folder of its own at folder) without pause, and meanwhile reads
// every file that appears in that folder of its, looking for marker. stop()
// puts the folder back and returns how many files it read marker in.
class ExchangingAccount {
public:
    ExchangingAccount(const QString &folder, const QString &target, uid_t uid, const QByteArray &marker)
        : m_folder(QFile::encodeName(folder)), m_target(QFile::encodeName(target)), m_marker(marker)
    {
        if (::pipe(m_stop) != 0 || ::pipe(m_report) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_stop[1]);
            ::close(m_report[0]);
            Run(uid);
        }
        ::close(m_stop[0]);
        ::close(m_report[1]);
    }
    ~ExchangingAccount() { stop(); }
    ExchangingAccount(const ExchangingAccount &) = delete;
    ExchangingAccount &operator=(const ExchangingAccount &) = delete;

    long stop()
    {
        if (m_pid <= 0)
            return m_leaks;
        ::close(m_stop[1]);
        if (::read(m_report[0], &m_leaks, sizeof m_leaks) != ssize_t(sizeof m_leaks))
            m_leaks = -1;
        ::close(m_report[0]);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return m_leaks;
    }

private:
    // The child: system calls only, on buffers made before the fork.
    [[noreturn]] void Run(uid_t uid)
    {
        ::alarm(600);
        long leaks = 0;
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            leaks = -2;
        const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int sub = ::openat(dir, "sub", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (leaks == 0 && (sub < 0 || ::symlinkat(m_target.constData(), dir, "sub.link") != 0))
            leaks = -3;
        for (unsigned long i = 0; leaks >= 0; ++i) {
            ::renameat2(dir, "sub", dir, "sub.link", RENAME_EXCHANGE);
            if (i % 16 != 0)
                continue;
            pollfd stop{m_stop[0], POLLIN, 0};
            if (::poll(&stop, 1, 0) > 0)
                break;
            leaks += Scan(sub);
        }
        struct stat st {};
        if (::fstatat(dir, "sub", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            ::renameat2(dir, "sub", dir, "sub.link", RENAME_EXCHANGE);
        (void)::write(m_report[1], &leaks, sizeof leaks);
        ::_exit(0);
    }
    // How many files of the folder open at sub hold the marker.
    long Scan(int sub)
    {
        static char entries[1 << 15];
        static char data[1 << 16];
        long found = 0;
        ::lseek(sub, 0, SEEK_SET);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, sub, entries, sizeof entries);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
                at += entry->d_reclen;
                const int fd = ::openat(sub, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                size_t kept = 0;
                for (ssize_t got; (got = ::read(fd, data + kept, sizeof data - kept)) > 0;) {
                    const size_t size = kept + size_t(got);
                    if (::memmem(data, size, m_marker.constData(), size_t(m_marker.size()))) {
                        ++found;
                        break;
                    }
                    // The end kept for a marker cut between two reads.
                    kept = std::min(size, size_t(m_marker.size()));
                    std::memmove(data, data + size - kept, kept);
                }
                ::close(fd);
            }
        }
        return found;
    }

    QByteArray m_folder, m_target, m_marker;
    int m_stop[2] = {-1, -1}, m_report[2] = {-1, -1};
    pid_t m_pid = -1;
    long m_leaks = 0;
};

void InsertName(const QString &path, const QString &name)
{
    dao::DatabasePtr db = dao::OpenDatabase(path, true, false, dao::DefaultConnect());
    db->Execute(QStringLiteral("INSERT INTO t (code, name, pad) VALUES ('M', ?, '')"), 0, {name});
    db->Close();
}

} // namespace

void MaintenanceTest::MakeExchangeArena(const QString &holder)
{
    const QString shared = Path(QStringLiteral("shared"));
    m_arena.theirs = Path(holder);
    m_arena.mine = Path(QStringLiteral("mine"));
    ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(m_arena.theirs + QStringLiteral("/sub")) && QDir().mkpath(m_arena.mine));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_arena.mine).constData(), 0700), 0);
    m_arena.privateDb = MakeDb(QStringLiteral("mine/club.mdb"), dao::DefaultConnect(), 40);
    InsertName(m_arena.privateDb, QStringLiteral("PRIVATE-MARKER-ROW"));
    ASSERT_EQ(::chmod(QFile::encodeName(m_arena.privateDb).constData(), 0600), 0);
    Write(m_arena.mine + QStringLiteral("/club.bak"), "my older backup");
    m_arena.path = MakeDb(holder + QStringLiteral("/sub/club.mdb"), dao::DefaultConnect(), 40);
    InsertName(m_arena.path, QStringLiteral("THEIR-MARKER-ROW"));
    QStringList theirs{m_arena.theirs + QStringLiteral("/sub"), m_arena.path};
    if (m_arena.theirs != shared)
        theirs << m_arena.theirs;
    for (const QString &entry : theirs)
        ASSERT_EQ(::chown(QFile::encodeName(entry).constData(), kArenaOther, kArenaOther), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_arena.path).constData(), 0666), 0);
}

// Another account keeps exchanging its own folder with a link to the user's
// private folder while the user compacts and repairs the database in that
// folder of the other account's (damaged at first, so a repair rebuilds and
// swaps too): whichever folder each run finds, it works there
// alone. No copy of the private database is ever readable in the other
// account's folder, and the user's own backup is never replaced by the
// other account's file. A fixed number of runs, however slow the machine.
TEST_F(MaintenanceTest, AFolderExchangedForALinkMeanwhileGetsNothingPrivate)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account can only be played by root";
    ASSERT_NO_FATAL_FAILURE(MakeExchangeArena(QStringLiteral("shared/theirs")));
    const QString &theirs = m_arena.theirs, &mine = m_arena.mine, &privateDb = m_arena.privateDb, &path = m_arena.path;
    ASSERT_GT(ZeroPages(path, "ZZZZ0001", 0x0A), 0);

    QStringList wrong;
    int runs = 0;
    {
        ExchangingAccount other(theirs, mine, kArenaOther, "PRIVATE-MARKER-ROW");
        for (; runs < 40 && wrong.isEmpty(); ++runs) {
            const MaintenanceResult r = runs % 2 ? repairFile(path) : compactFile(path, dao::DefaultConnect());
            if (r.status == MaintenanceResult::Error && r.description.contains(QLatin1String("/proc/")))
                wrong << QStringLiteral("run %1 told a handle: %2").arg(runs).arg(r.description);
            if (Entries(mine) != QStringList({QStringLiteral("club.bak"), QStringLiteral("club.mdb")}))
                wrong << QStringLiteral("run %1 left in the private folder: ").arg(runs) + Entries(mine).join(QLatin1Char(' '));
            if (Bytes(mine + QStringLiteral("/club.bak")).contains("THEIR-MARKER-ROW"))
                wrong << QStringLiteral("run %1 replaced the private backup with the other account's file").arg(runs);
        }
        EXPECT_EQ(other.stop(), 0) << "copies of the private database were readable in the other account's folder";
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    for (const QString &name : Entries(theirs + QStringLiteral("/sub")))
        EXPECT_FALSE(Bytes(theirs + QStringLiteral("/sub/") + name).contains("PRIVATE-MARKER-ROW")) << name.toStdString();
    EXPECT_EQ(Rows(privateDb, dao::DefaultConnect()), 21) << "the private database keeps every row";
}

// In the shared sticky folder, the other account keeps exchanging its folder
// with a link of its own to the user's private folder while the user opens
// the database in that folder and changes every row, as the program's
// opening and a card do: the opening finds the file as the file writer
// does, refusing the other account's link, and every write after it stays
// in the folder it found, so the private database is never opened nor
// changed, and no journal of it appears in the private folder.
TEST_F(MaintenanceTest, AFolderExchangedForALinkNeverTurnsAnOpeningToThePrivateFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account can only be played by root";
    ASSERT_NO_FATAL_FAILURE(MakeExchangeArena(QStringLiteral("shared")));
    const QByteArray privateBytes = Bytes(m_arena.privateDb);
    const QStringList privateEntries = Entries(m_arena.mine);
    int opened = 0;
    {
        ExchangingAccount other(m_arena.theirs, m_arena.mine, kArenaOther, "PRIVATE-MARKER-ROW");
        for (int run = 0; run < 60; ++run) {
            try {
                dao::DatabasePtr db = dao::OpenDatabase(m_arena.path, true, false, dao::DefaultConnect());
                db->Execute(QStringLiteral("UPDATE t SET pad = 'changed %1'").arg(run));
                db->Close();
                ++opened;
            } catch (const VbError &e) {
                // The other account's link, found in place of its folder, is refused.
                EXPECT_EQ(e.Number(), 75) << e.Description().toStdString();
            }
            ASSERT_EQ(Entries(m_arena.mine), privateEntries) << "run " << run;
        }
        EXPECT_EQ(other.stop(), 0) << "the private database was readable in the other account's folder";
    }
    EXPECT_GT(opened, 0);
    EXPECT_EQ(Bytes(m_arena.privateDb), privateBytes) << "the private database was opened and changed";
}

namespace {

// Thrown by the swap's hook to cut a run off at a step, as lost power or a
// kill would: none of the run's own clearing up runs (it is no VbError).
struct CutOff {};

// The climbs a database holds, read by a plain opening.
QStringList Climbs(const QString &path)
{
    dao::DatabasePtr db = dao::OpenDatabase(path, true, true, dao::DefaultConnect());
    QStringList names;
    for (auto c = db->openCursor(QStringLiteral("SELECT IDPercorso FROM [Dati Salite] ORDER BY IDPercorso")); c->next();)
        names << c->value(0).toString();
    db->Close();
    return names;
}

// The error number of a second exclusive opening of path, 0 when it opened.
int SecondOpening(const QString &path)
{
    try {
        dao::OpenDatabase(path, true, false, dao::DefaultConnect())->Close();
    } catch (const VbError &e) {
        return e.Number();
    }
    return 0;
}

const QStringList kClimbs{QStringLiteral("Gavia"), QStringLiteral("Mortirolo"), QStringLiteral("Stelvio")};

// A database of the program at path (made afresh) holding kClimbs, private.
void MakeClimbs(const QString &path)
{
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QDir(TestSupport::BinDir()).filePath(QStringLiteral("ZidoVodu.dat")), path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dao::DatabasePtr db = dao::OpenDatabase(path, true, false, dao::DefaultConnect());
    for (const QString &climb : kClimbs)
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] (IDPercorso) VALUES (?)"), 0, {climb});
    db->Close();
}

} // namespace

// A compaction cut off at each step of its swap (power lost, the program
// killed), on the home disk and on a drive that keeps no owners, modes or
// second names, over an older backup and as the first one: the next opening
// of the file, or the next run of a tool on it, finds the database whole and
// keeps its own lock on it (a second copy of the program is refused, 3045),
// and leaves the older backup as it was, or no backup where there was none
// (at most a copy of the file as it is, made where the drive has no second
// names); once the copy had replaced the file, the swap is finished instead
// (the backup is the file before). The database has one name, the backup is
// a file of its own, and nothing hidden stays beside the file.
TEST_F(MaintenanceTest, ACompactionCutOffAtAnyStepIsFinishedOrUndoneNext)
{
    using FileWrite::SwapStep;
    const QString path = Path(QStringLiteral("club.mdb")), backup = Path(QStringLiteral("club.bak"));
    for (const bool older : {true, false})
        for (const bool drive : {false, true})
            for (const SwapStep cut : {SwapStep::BackupMade, SwapStep::OlderAside, SwapStep::BackupNamed, SwapStep::Replaced})
                for (const bool opening : {true, false}) {
                    if (!older && cut == SwapStep::OlderAside)
                        continue;   // nothing steps aside
                    SCOPED_TRACE(QStringLiteral("%1, %2, cut at step %3, then %4")
                                     .arg(older ? "over an older backup" : "the first backup")
                                     .arg(drive ? "drive without second names" : "home disk")
                                     .arg(int(cut))
                                     .arg(opening ? "opened" : "repaired")
                                     .toStdString());
                    MakeClimbs(path);
                    if (older)
                        Write(backup, "an older backup");
                    std::optional<DriveWithoutOwners> fat;
                    if (drive)
                        fat.emplace();

                    FileWrite::SetSwapHookForTests([cut](SwapStep step) {
                        if (step == cut)
                            throw CutOff{};
                    });
                    EXPECT_THROW(compactFile(path, dao::DefaultConnect()), CutOff);
                    FileWrite::SetSwapHookForTests({});

                    // A second copy of the program, in this process and in another.
                    int refused = 0;
                    bool locked = false;
                    const auto tryAgain = [&] {
                        refused = SecondOpening(path);
                        locked = TestFiles::LockedForOthers(path);
                    };
                    if (opening) {
                        ASSERT_EQ(OpenDb(path), 1);
                        tryAgain();
                        CloseDb();
                    } else {
                        StepHook hook([&](MaintenanceStep step) {
                            if (step == MaintenanceStep::CopyBuilt)
                                tryAgain();
                        });
                        const MaintenanceResult r = repairFile(path);
                        EXPECT_EQ(r.status, MaintenanceResult::Done) << r.description.toStdString();
                    }
                    EXPECT_EQ(refused, dao::JetErr::FileInUse);
                    EXPECT_TRUE(locked) << "the program's lock was dropped";
                    EXPECT_EQ(StatOf(path).st_nlink, 1u) << "the database has a second name";
                    EXPECT_EQ(Climbs(path), kClimbs);
                    EXPECT_FALSE(dao::RepairDatabase(path)) << "the database is damaged";
                    if (older && cut != SwapStep::Replaced)
                        EXPECT_EQ(Bytes(backup), QByteArray("an older backup"));
                    else if (cut == SwapStep::Replaced || (drive && cut == SwapStep::BackupNamed))
                        EXPECT_EQ(Climbs(backup), kClimbs);
                    else
                        EXPECT_FALSE(QFileInfo::exists(backup)) << "there was no backup before";
                    if (QFileInfo::exists(backup)) {
                        EXPECT_EQ(StatOf(backup).st_nlink, 1u);
                    }
                    const QStringList hidden = QDir(m_root.path()).entryList({QStringLiteral(".club*")}, QDir::Files | QDir::Hidden);
                    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
                    QFile::remove(path);
                    QFile::remove(backup);
                }
}

// A drive that refuses every rename (FUSE drives may) but takes second
// names: the swap's steps take second names instead, and so does its undo
// when the last rename is refused, so the older backup is back at its name
// and the compaction tells why it failed. Where the drive refuses even that
// undo, the compaction leaves every name the next opening needs, its copy
// among them, and the next opening puts the older backup back.
TEST_F(MaintenanceTest, RenamesRefusedDuringACompactionKeepTheOlderBackup)
{
    const QString path = Path(QStringLiteral("club.mdb")), backup = Path(QStringLiteral("club.bak"));
    for (const bool undoRefused : {false, true}) {
        SCOPED_TRACE(undoRefused ? "second names refused too once the new backup has its name" : "renames refused");
        MakeClimbs(path);
        Write(backup, "an older backup");
        static std::atomic<bool> refuseLinks;
        refuseLinks = false;
        FileWrite::SystemCalls calls = RenamesNotSupported();
        calls.linkat = [](int fromDir, const char *from, int toDir, const char *to, int flags) {
            if (refuseLinks) {
                errno = EPERM;
                return -1;
            }
            return ::linkat(fromDir, from, toDir, to, flags);
        };
        const FileWrite::SystemCalls system = FileWrite::SetSystemCallsForTests(calls);
        FileWrite::SetSwapHookForTests([&](FileWrite::SwapStep step) {
            if (undoRefused && step == FileWrite::SwapStep::BackupNamed)
                refuseLinks = true;
        });
        const MaintenanceResult r = compactFile(path, dao::DefaultConnect());
        FileWrite::SetSwapHookForTests({});
        refuseLinks = false;
        EXPECT_EQ(r.status, MaintenanceResult::Error);
        EXPECT_EQ(r.description, files::FailureText(path, files::Cause::NotSupportedByDrive));
        if (undoRefused) {
            EXPECT_FALSE(Leftovers().filter(QStringLiteral(".club.mdb.compact-")).isEmpty()) << "the copy stays";
        } else {
            // Undone by the failed run itself, with the steps' own fallbacks.
            EXPECT_EQ(Bytes(backup), QByteArray("an older backup"));
            EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        }

        // The next opening, on the same drive.
        ASSERT_EQ(OpenDb(path), 1);
        EXPECT_TRUE(TestFiles::LockedForOthers(path));
        CloseDb();
        FileWrite::SetSystemCallsForTests(system);
        EXPECT_EQ(Bytes(backup), QByteArray("an older backup"));
        EXPECT_EQ(StatOf(path).st_nlink, 1u);
        EXPECT_EQ(Climbs(path), kClimbs);
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        QFile::remove(path);
        QFile::remove(backup);
    }
}

// A hidden database beside another of the same name (".club.mdb" beside
// "club.mdb") has working names that start as the other's do: a compaction
// of the hidden one cut off at each step of its swap, then the other opened,
// then the hidden one: the other's opening leaves the hidden one's names
// alone, and the hidden one's own opening finishes or undoes its swap, so
// its older backup is as it was (or, once replaced, the file before).
TEST_F(MaintenanceTest, AHiddenDatabasesSwapIsNoOtherDatabasesLeftover)
{
    using FileWrite::SwapStep;
    const QString hidden = Path(QStringLiteral(".club.mdb")), backup = Path(QStringLiteral(".club.bak"));
    const QString other = Path(QStringLiteral("club.mdb"));
    MakeClimbs(other);
    for (const SwapStep cut : {SwapStep::BackupMade, SwapStep::OlderAside, SwapStep::BackupNamed, SwapStep::Replaced}) {
        SCOPED_TRACE(int(cut));
        MakeClimbs(hidden);
        Write(backup, "an older backup");
        FileWrite::SetSwapHookForTests([cut](SwapStep step) {
            if (step == cut)
                throw CutOff{};
        });
        EXPECT_THROW(compactFile(hidden, dao::DefaultConnect()), CutOff);
        FileWrite::SetSwapHookForTests({});
        for (const QString &opened : {other, hidden}) {
            ASSERT_EQ(OpenDb(opened), 1);
            CloseDb();
        }
        EXPECT_EQ(Climbs(hidden), kClimbs);
        EXPECT_EQ(StatOf(hidden).st_nlink, 1u);
        if (cut == SwapStep::Replaced)
            EXPECT_EQ(Climbs(backup), kClimbs);
        else
            EXPECT_EQ(Bytes(backup), QByteArray("an older backup"));
        EXPECT_EQ(Entries(m_root.path()).filter(QStringLiteral(".tmp")), QStringList());
        QFile::remove(hidden);
        QFile::remove(backup);
    }
}

namespace {

// While alive, the database engine's writes to the working files whose names
// hold marker put zeros on the drive in place of every page but the first, as
// a drive that damages what it is given does (FAT32 through FUSE has been
// seen to): the copy is written, but reads back malformed. With oneByte, the
// drive changes a single byte instead, the last letter of the first "Stelvio"
// it is given: an indexed value that no longer matches its index, on pages
// that are each well formed.
class DamagingDrive {
public:
    explicit DamagingDrive(const char *marker, bool oneByte = false)
    {
        s_marker = marker;
        s_oneByte = oneByte;
        s_changed = false;
        m_vfs = sqlite3_vfs_find(nullptr);
        s_write = m_vfs->xGetSystemCall(m_vfs, "write");
        s_pwrite = m_vfs->xGetSystemCall(m_vfs, "pwrite");
        s_pwrite64 = m_vfs->xGetSystemCall(m_vfs, "pwrite64");
        m_vfs->xSetSystemCall(m_vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&Write));
        if (s_pwrite)
            m_vfs->xSetSystemCall(m_vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite));
        if (s_pwrite64)
            m_vfs->xSetSystemCall(m_vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite));
    }
    ~DamagingDrive()
    {
        for (const char *call : {"write", "pwrite", "pwrite64"})
            m_vfs->xSetSystemCall(m_vfs, call, nullptr);
    }
    DamagingDrive(const DamagingDrive &) = delete;
    DamagingDrive &operator=(const DamagingDrive &) = delete;

private:
    // What the drive keeps of size bytes written at offset of the file at fd.
    static const void *Kept(int fd, const void *data, size_t size, off_t offset)
    {
        static const QByteArray zeros(1 << 17, '\0');
        char name[4096];
        const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), name, sizeof name);
        const QByteArray file(name, n > 0 ? n : 0);
        if (offset < 4096 || size > size_t(zeros.size()) || !file.contains(s_marker) || !file.endsWith(".tmp"))
            return data;
        if (!s_oneByte)
            return zeros.constData();
        static QByteArray kept;
        kept = QByteArray(static_cast<const char *>(data), qsizetype(size));
        if (const qsizetype at = kept.indexOf("Stelvio"); at >= 0 && !s_changed) {
            kept[at + 6] = 'a';
            s_changed = true;
        }
        return kept.constData();
    }
    static ssize_t Write(int fd, const void *data, size_t size)
    {
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(s_write)(
            fd, Kept(fd, data, size, ::lseek(fd, 0, SEEK_CUR)), size);
    }
    static ssize_t Pwrite(int fd, const void *data, size_t size, off_t offset)
    {
        const auto call = reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(s_pwrite64 ? s_pwrite64 : s_pwrite);
        return call(fd, Kept(fd, data, size, offset), size, offset);
    }
    static inline QByteArray s_marker;
    static inline bool s_oneByte = false, s_changed = false;
    static inline sqlite3_syscall_ptr s_write = nullptr, s_pwrite = nullptr, s_pwrite64 = nullptr;
    sqlite3_vfs *m_vfs = nullptr;
};

} // namespace

// A working copy the drive damaged while the user's file is sound: the copy
// a repair or a conversion works on, and the backup a compaction copies
// where the drive has no second names, is read back and found malformed. The
// tool fails, naming that copy and saying it could not be written or read
// back (never that the user's file may be corrupt); the file and its older
// backup stay as they were, and nothing is left beside them.
TEST_F(MaintenanceTest, ACopyTheDriveDamagedIsToldAndTheFileKept)
{
    enum Tool { Repair, Convert, Compact };
    const struct {
        const char *what;
        Tool tool;
        const char *copy;   // the working copy damaged
        bool oneByte;       // one indexed value changed, every page well formed
    } cases[] = {
        {"the repair's copy", Repair, ".club.mdb.repair-", false},
        {"the conversion's copy", Convert, ".club.mdb.convert-", false},
        {"the backup copied where the drive has no second names", Compact, ".club.mdb.bak-", false},
        {"one byte of the backup copied where the drive has no second names", Compact, ".club.mdb.bak-", true},
    };
    const QString path = Path(QStringLiteral("club.mdb")), backup = Path(QStringLiteral("club.bak"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tool == Convert)
            MakeFirstVersion(path);
        else
            MakeClimbs(path);
        Write(backup, "an older backup");
        const QByteArray before = Bytes(path);
        MaintenanceResult r;
        {
            std::optional<DriveWithoutOwners> fat;
            if (c.tool == Compact)
                fat.emplace();
            DamagingDrive drive(c.copy, c.oneByte);
            r = c.tool == Repair ? repairFile(path) : c.tool == Convert ? convertFile(path) : compactFile(path, dao::DefaultConnect());
        }
        EXPECT_EQ(r.status, MaintenanceResult::Error);
        EXPECT_EQ(r.number, 75);
        const QRegularExpression told(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(files::FailureText(
                                                    m_root.path() + QLatin1Char('/') + QLatin1String(c.copy) + QStringLiteral("HEX.tmp"),
                                                    files::Cause::NotReadBack))
                                                    .replace(QStringLiteral("HEX"), QStringLiteral("[0-9a-f]{16}"))));
        EXPECT_TRUE(told.match(r.description).hasMatch()) << r.description.toStdString();
        EXPECT_EQ(Bytes(path), before);
        EXPECT_EQ(Bytes(backup), QByteArray("an older backup"));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        QFile::remove(path);
        QFile::remove(backup);
    }
}

// On a drive that keeps no owners, modes or second names (FAT32 through
// FUSE), a compaction runs to its end: the file compacted, the backup a copy
// of the file before in place of the older one, nothing hidden left.
TEST_F(MaintenanceTest, ACompactionOnADriveWithoutOwnersModesOrSecondNames)
{
    const QString path = MakeDb(QStringLiteral("club.mdb"), dao::DefaultConnect());
    const QString backup = Path(QStringLiteral("club.bak"));
    Write(backup, "an older backup");
    DriveWithoutOwners drive;
    const MaintenanceResult r = compactFile(path, dao::DefaultConnect());
    ASSERT_EQ(r.status, MaintenanceResult::Done) << r.description.toStdString();
    EXPECT_EQ(Rows(path, dao::DefaultConnect()), 100);
    EXPECT_EQ(Rows(backup, dao::DefaultConnect()), 100);
    EXPECT_EQ(StatOf(path).st_nlink, 1u);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
}

// Without the system's /proc (a locked-down container, a chroot) the tools
// cannot reach the file through its folder's handle: each says so, naming
// the file chosen, and leaves it as it was.
TEST_F(MaintenanceTest, WithoutProcTheToolsSaySo)
{
    const QString path = MakeDb(QStringLiteral("club.mdb"), dao::DefaultConnect());
    const QByteArray before = Bytes(path);
    files::SetHandlesRootForTests(Path(QStringLiteral("no-proc/self/fd")));
    const MaintenanceResult results[] = {compactFile(path, dao::DefaultConnect()), repairFile(path), convertFile(path)};
    files::SetHandlesRootForTests(QString());
    for (const MaintenanceResult &r : results) {
        EXPECT_EQ(r.status, MaintenanceResult::Error);
        EXPECT_EQ(r.number, 75);
        EXPECT_EQ(r.description, files::FailureText(path, files::Cause::NoProcFolder));
    }
    EXPECT_EQ(files::Words(files::Cause::NoProcFolder), QStringLiteral("needs the system folder /proc, which is not available"));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
}

// In a shared sticky folder owned by another account, that account plants
// what looks like an older backup a cut-off compaction of the user's set
// aside (a database of its own, or any file) with the copy that marks the
// run: the user's next opening, repair and compaction never put it at the
// backup's name, nor give up the user's backup for it, and say nothing of
// it. Run by root and by a plain account (whose rename of another account's
// file the sticky folder refuses).
TEST_F(MaintenanceTest, APlantedOlderBackupNeverReplacesTheUsersBackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's files can only be made by root";
    constexpr uid_t kUser = 4000, kOther = 4001;
    const QString shared = Path(QStringLiteral("shared"));
    const QString path = shared + QStringLiteral("/club.mdb"), backup = shared + QStringLiteral("/club.bak");
    const QString older = shared + QStringLiteral("/.club.mdb.old-0123456789abcdef.tmp");
    const QString marker = shared + QStringLiteral("/.club.mdb.compact-0123456789abcdef.tmp");
    ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
    for (const uid_t user : {uid_t(0), kUser}) {
        for (const mode_t planted : {mode_t(0666), mode_t(0644)}) {
            SCOPED_TRACE(QStringLiteral("user %1, planted file %2").arg(user).arg(planted, 0, 8).toStdString());
            QDir(shared).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(shared));
            ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kOther, kOther), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
            MakeClimbs(path);
            Write(backup, "the user's backup");
            for (const QString &own : {path, backup})
                ASSERT_EQ(::chown(QFile::encodeName(own).constData(), user, user), 0);
            const auto plant = [&](const QString &at, const QByteArray &bytes) {
                if (QFileInfo::exists(at))
                    return;
                Write(at, bytes);
                ASSERT_EQ(::chown(QFile::encodeName(at).constData(), kOther, kOther), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), planted), 0);
            };
            plant(older, "a database of another account's");
            const auto asUser = [&](const std::function<QString()> &body) {
                return user == 0 ? body() : TestFiles::AsAccount(kUser, kUser, {}, body);
            };
            const auto said = [](const MaintenanceResult &r) {
                return r.status == MaintenanceResult::Done ? QStringLiteral("done") : r.description;
            };
            const std::pair<const char *, std::function<QString()>> steps[] = {
                {"opening",
                 [&] {
                     if (user != 0)   // the opening's sweep, as the plain account
                         return QString::number(dao::RemoveStaleWorkingCopies(path));
                     const int opened = OpenDb(path);
                     CloseDb();
                     return QString::number(opened == 1 ? 0 : -1);
                 }},
                {"repair", [&] { return said(repairFile(path)); }},
                {"compaction", [&] { return said(compactFile(path, dao::DefaultConnect())); }},
            };
            for (const auto &[name, step] : steps) {
                SCOPED_TRACE(name);
                plant(marker, QByteArray());
                const QString result = asUser(step);
                EXPECT_TRUE(result == QLatin1String("done") || result == QLatin1String("0") || result == QLatin1String("1"))
                    << result.toStdString();
                EXPECT_EQ(Bytes(older).toStdString(), "a database of another account's") << "the planted file is left alone";
                EXPECT_EQ(StatOf(backup).st_uid, user);
                EXPECT_EQ(StatOf(backup).st_nlink, 1u);
                if (std::string_view(name) == "compaction")
                    EXPECT_EQ(Climbs(backup), kClimbs) << "the backup is the file before the compaction";
                else
                    EXPECT_EQ(Bytes(backup).toStdString(), "the user's backup");
                EXPECT_EQ(Climbs(path), kClimbs);
            }
        }
    }
}

// In a shared sticky folder another account puts a file at the database's
// journal name before the user's compaction or repair: the work stops and
// names that file, which is neither played back into the database nor handed
// its pages; the database and its backup stay as they were. (An empty file
// there counts as no journal and is never used: the tools keep their
// journal in memory.)
TEST_F(MaintenanceTest, AJournalPlantedBesideTheFileStopsTheToolsAndIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's files can only be made by root";
    constexpr uid_t kOther = 4001;
    const QString shared = Path(QStringLiteral("shared"));
    const QString path = shared + QStringLiteral("/club.mdb"), backup = shared + QStringLiteral("/club.bak");
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    MakeClimbs(path);
    Write(backup, "the user's backup");
    const QByteArray planted(512, 'j');   // what a journal left by a cut-off change looks like from outside
    Write(journal, planted);
    ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0666), 0);
    const QByteArray file = Bytes(path);
    const std::pair<const char *, std::function<MaintenanceResult()>> tools[] = {
        {"compaction", [&] { return compactFile(path, dao::DefaultConnect()); }},
        {"repair", [&] { return repairFile(path); }},
    };
    for (const auto &[name, tool] : tools) {
        SCOPED_TRACE(name);
        const MaintenanceResult r = tool();
        EXPECT_EQ(r.status, MaintenanceResult::Error);
        EXPECT_EQ(r.number, 75);
        EXPECT_TRUE(r.description.contains(QStringLiteral("'%1'").arg(journal))) << r.description.toStdString();
        EXPECT_TRUE(r.description.contains(QLatin1String("file of another user"))) << r.description.toStdString();
        EXPECT_EQ(Bytes(path), file);
        EXPECT_EQ(Bytes(backup).toStdString(), "the user's backup");
        EXPECT_EQ(Bytes(journal), planted) << "nothing is played back from it or written to it";
    }
}

// A compaction cut off after its copy took the file's place leaves the older
// backup set aside beside the new one. Another account that then plants a
// copy at that run's name cannot make the next opening take the run for
// unfinished and put the older backup back over the new one; the user's own
// copy still does (the swap was cut before the copy took the file's place),
// and so does the copy of a club member who may write the database by its
// group: a member's compaction cut off is undone as the user's own is.
TEST_F(MaintenanceTest, APlantedCopyNeverBringsBackTheOlderBackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's files can only be made by root";
    constexpr uid_t kOther = 4001;
    constexpr gid_t kClub = 4100;
    const TestFiles::ListedAccounts accounts("member:x:4001:4001::/nonexistent:/usr/sbin/nologin\n",
                                             "member:x:4001:\nclub:x:4100:member\n");
    const QString shared = Path(QStringLiteral("shared"));
    const QString path = shared + QStringLiteral("/club.mdb"), backup = shared + QStringLiteral("/club.bak");
    const QString older = shared + QStringLiteral("/.club.mdb.old-0123456789abcdef.tmp");
    const QString copy = shared + QStringLiteral("/.club.mdb.compact-0123456789abcdef.tmp");
    ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
    struct Case {
        const char *name;
        uid_t copyOwner;
        mode_t databaseMode;   // the database is root's and the club's
        const char *backupLeft;
    };
    const Case cases[] = {
        {"a copy of another account's", kOther, 0600, "the new backup"},
        {"the user's own copy", 0, 0600, "the older backup"},
        {"a copy of a club member's who may write the database", kOther, 0660, "the older backup"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(shared).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        MakeClimbs(path);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, kClub), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.databaseMode), 0);
        Write(backup, "the new backup");
        Write(older, "the older backup");
        Write(copy, QByteArray());
        ASSERT_EQ(::chown(QFile::encodeName(copy).constData(), c.copyOwner, c.copyOwner), 0);
        const QString said = accounts.as(0, 0, {0}, [&] { return QString::number(dao::RemoveStaleWorkingCopies(path)); });
        if (said == QLatin1String("no mounts"))
            GTEST_SKIP() << "this process may not give a child the club's accounts";
        EXPECT_EQ(Bytes(backup).toStdString(), c.backupLeft);
        EXPECT_EQ(Climbs(path), kClimbs);
    }
}

namespace {

// Another account's link to a private file put at a tool's working copy (one
// whose name starts with prefix) the moment the tool makes it, or the moment
// the engine opens it, as a club member's planter loop puts one in the club's
// folder: through the exclusive creation of the system-call table, and the
// engine's own opening of a file.
struct LinkAtACopy {
    static inline QString target, prefix;
    static inline QStringList planted;
    static void Plant(const QString &folder, const char *name)
    {
        if (!planted.isEmpty() || !QByteArray(name).startsWith(QFile::encodeName(prefix)))
            return;
        const QString at = folder + QLatin1Char('/') + QFile::decodeName(name);
        if (TestFiles::PlantLink(at, target, 4001) == QLatin1String("planted"))
            planted << at;
    }
    static QString FolderOf(int dirFd) { return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(dirFd)).symLinkTarget(); }
    static int Create(int dirFd, const char *name, int flags, mode_t mode)
    {
        const int fd = ::openat(dirFd, name, flags, mode);
        if (fd >= 0 && (flags & O_EXCL))
            Plant(FolderOf(dirFd), name);
        return fd;
    }
    // The look at a copy's name before the engine fills it: the link lands
    // in the instant after it.
    static int Looks(int dirFd, const char *name, struct stat *st, int flags)
    {
        const int looked = ::fstatat(dirFd, name, st, flags);
        if (dirFd >= 0)
            Plant(FolderOf(dirFd), name);
        return looked;
    }
    // The engine's opening as the database layer set it up, which the
    // planting one hands on to.
    static inline int (*engineOpen)(const char *, int, int) = nullptr;
    static int EngineOpens(const char *path, int flags, int mode)
    {
        QString name;
        if (const int dirFd = files::HandleOf(QFile::decodeName(path), &name); dirFd >= 0)
            Plant(FolderOf(dirFd), QFile::encodeName(name).constData());
        return engineOpen(path, flags, mode);
    }
};

} // namespace

// In a club's folder another member puts a link to a private file at a
// working copy of each tool, the moment the tool makes it, looks at it or the
// engine opens it: each tool stops before writing anything through it,
// names that link (not the database), and says why; the database, the
// private file and the link stay as they were.
TEST_F(MaintenanceTest, ALinkAtAWorkingCopyIsRefusedByItsOwnName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's link can only be made by root";
    const QString club = Path(QStringLiteral("club")), path = club + QStringLiteral("/club.mdb");
    const QString secret = Path(QStringLiteral("private/notes.txt"));
    ASSERT_TRUE(QDir().mkpath(club) && QDir().mkpath(Path(QStringLiteral("private"))));
    ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(club).constData(), 4001, 4100), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(club).constData(), 02770), 0);
    Write(secret, "the user's private notes");
    LinkAtACopy::target = secret;
    enum When { Made, Looked, Opened };
    enum Tool { Compaction, Repair, Conversion };
    struct Case {
        const char *name;
        Tool tool;
        When when;
        const char *prefix;
        bool damaged;   // a repair then rebuilds the file from its rows
    };
    const Case cases[] = {
        {"compaction, as the copy is made", Compaction, Made, ".club.mdb.", false},
        {"compaction, right after the copy is looked at", Compaction, Looked, ".club.mdb.", false},
        {"compaction, as the engine opens the copy", Compaction, Opened, ".club.mdb.", false},
        {"repair, as the copy is made", Repair, Made, ".club.mdb.", false},
        {"repair, right after the copy is looked at", Repair, Looked, ".club.mdb.", false},
        {"repair, as the engine opens the copy", Repair, Opened, ".club.mdb.", false},
        {"repair, as its rebuilt copy is made", Repair, Made, "..club.mdb.", true},
        {"conversion, as the copy is made", Conversion, Made, ".club.mdb.", false},
    };
    sqlite3_vfs *engine = sqlite3_vfs_find(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &entry : Entries(club))
            QFile::remove(club + QLatin1Char('/') + entry);
        if (c.tool == Conversion) {
            ASSERT_NO_FATAL_FAILURE(MakeFirstVersion(path));
        } else {
            MakeDb(QStringLiteral("club/club.mdb"), dao::DefaultConnect());
            if (c.damaged) {
                ASSERT_GT(ZeroPages(path, "ZZZZ0001", 0x0D), 0);
            }
        }
        const QByteArray before = Bytes(path);
        LinkAtACopy::prefix = QString::fromLatin1(c.prefix);
        LinkAtACopy::planted.clear();
        FileWrite::SystemCalls calls;
        // The database layer's own opening, in place since the database was
        // made.
        const sqlite3_syscall_ptr engineOpen = engine->xGetSystemCall(engine, "open");
        LinkAtACopy::engineOpen = reinterpret_cast<int (*)(const char *, int, int)>(engineOpen);
        if (c.when == Made)
            calls.openat = &LinkAtACopy::Create;
        else if (c.when == Looked)
            calls.fstatat = &LinkAtACopy::Looks;
        else
            ASSERT_EQ(engine->xSetSystemCall(engine, "open", reinterpret_cast<sqlite3_syscall_ptr>(&LinkAtACopy::EngineOpens)), SQLITE_OK);
        const FileWrite::SystemCalls previous = FileWrite::SetSystemCallsForTests(calls);
        const MaintenanceResult r = c.tool == Compaction ? compactFile(path, dao::DefaultConnect())
                                    : c.tool == Repair   ? repairFile(path)
                                                         : convertFile(path);
        FileWrite::SetSystemCallsForTests(previous);
        // Put back as found: the database layer's own opening stays for the
        // tests that follow.
        engine->xSetSystemCall(engine, "open", engineOpen);
        ASSERT_EQ(engine->xGetSystemCall(engine, "open"), engineOpen);
        ASSERT_EQ(LinkAtACopy::planted.size(), 1);
        const QString link = LinkAtACopy::planted.first();
        EXPECT_EQ(r.status, MaintenanceResult::Error);
        EXPECT_EQ(r.description, files::FailureText(link, files::Cause::LinkOfAnotherUser)) << r.description.toStdString();
        EXPECT_EQ(Bytes(path), before);
        EXPECT_EQ(Bytes(secret), QByteArray("the user's private notes"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// A database in a club's folder that the user, in no group of the club's,
// may not enter: each tool says that permission is denied, by the file's
// name, never that the file is not there. (Root enters any folder: the tools
// run as a plain account.)
TEST_F(MaintenanceTest, AFolderTheUserMayNotEnterIsToldAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's folder can only be made by root";
    const QString club = Path(QStringLiteral("club")), path = club + QStringLiteral("/club.mdb");
    ASSERT_TRUE(QDir().mkpath(club));
    MakeDb(QStringLiteral("club/club.mdb"), dao::DefaultConnect());
    ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(club).constData(), 4001, 4100), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(club).constData(), 02770), 0);
    const QByteArray before = Bytes(path);
    const std::pair<const char *, std::function<MaintenanceResult()>> tools[] = {
        {"compaction", [&] { return compactFile(path, dao::DefaultConnect()); }},
        {"repair", [&] { return repairFile(path); }},
        {"conversion", [&] { return convertFile(path); }},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.first);
        const QString said = TestFiles::AsAccount(4000, 4000, {}, [&] {
            const MaintenanceResult r = tool.second();
            return QStringLiteral("%1 %2").arg(r.number).arg(r.description);
        });
        EXPECT_EQ(said, QStringLiteral("75 ") + files::FailureText(path, files::Cause::PermissionDenied)) << said.toStdString();
        EXPECT_EQ(Bytes(path), before);
    }
}
