// A menu opened by its keys while a grid's cell editor is open, and a window
// it opens, give the keyboard back to the editor with what was typed in it:
// the keys that follow land there, as if no menu had opened. Keys go as the
// desktop hands them on, through the menu bar and its open menus.
#include "athletes_main_window_fixture.h"

#include "athletes/frmStates.h"
#include "core/LangClient.h"
#include "platform/com/ComRegistry.h"
#include "platform/data/RecordsetModel.h"
#include "records/CardWindow.h"
#include "records/RegisterWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {

class MenuKeys : public AthletesMainWindowTest {
public:
    // Alt and the letter marked in the title of the menu of the main window
    // that holds item.
    static void OpenMenu(MDIfrmBike &w, const QString &item)
    {
        auto *menu = qobject_cast<QMenu *>(w.MenuItem(item)->parent());
        ASSERT_NE(menu, nullptr);
        const QKeySequence letter = QKeySequence::mnemonic(menu->menuAction()->text());
        ASSERT_FALSE(letter.isEmpty()) << menu->menuAction()->text().toStdString();
        TestSupport::DesktopKey(Qt::Key(letter[0].key()), Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    }

protected:
    MDIfrmBike &StartIn(const QString &language)
    {
        const QString db = QDir(m_root.path()).filePath(QStringLiteral("home/Documents/team.dat"));
        QFile::copy(ProgramPath(QStringLiteral("ZidoVodu.dat")), db);
        QFile(db).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        MDIfrmBike &w = Start(db);
        Com::SetMachineRegistryFile(QDir(TestSupport::BinDir()).filePath(QStringLiteral("com-registry.ini")));
        LoadLanguages(TestSupport::BinDir());
        m_languages = true;
        EXPECT_EQ(SelectLanguage(language, QStringLiteral("1033")), language);
        w.UpdateControls();
        RegisterRecordsWindows();
        m_registered << QStringLiteral("frmDatiSal") << QStringLiteral("frmDatiPerc");
        for (const char *table : {"Dati Salite", "Dati Percorsi"})
            CurrentDb->Execute(QStringLiteral("INSERT INTO [%1] ([IDPercorso], [Lunghezza]) VALUES ('Giau', 10)")
                                   .arg(QLatin1String(table)));
        for (const char *table : {"CampioniSalite", "CampioniPercorsi"})
            CurrentDb->Execute(QStringLiteral("INSERT INTO [%1] ([IDPercorso], [DistParz], [Altezza]) VALUES ('Giau', 0, 100)")
                                   .arg(QLatin1String(table)));
        w.show();
        TestSupport::Activate(w);
        return w;
    }
    void TearDown() override
    {
        if (m_languages) {
            ResetLanguages();
            Com::SetMachineRegistryFile(QString());
        }
        AthletesMainWindowTest::TearDown();
    }
    static QString EditorText()
    {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor ? editor->text() : QStringLiteral("(no cell editor has the keyboard)");
    }
    int Count(const QString &sql)
    {
        dao::ReadCursorPtr c = CurrentDb->openCursor(sql);
        return c->next() ? c->value(0).toInt() : -1;
    }
    bool m_languages = false;
};

// What comes between the first keys typed in a cell and the rest.
enum class Between {
    FileMenuClosedByEscape,        // Alt and File's letter, Escape, Escape
    StatesWindowOpenedAndClosed,   // Alt and Tools' letter, Enter on the states table, Ctrl+W
};

void Interrupt(MDIfrmBike &w, Between between)
{
    if (between == Between::FileMenuClosedByEscape) {
        MenuKeys::OpenMenu(w, QStringLiteral("mnuPrint"));
        TestSupport::DesktopKey(Qt::Key_Escape);
        TestSupport::DesktopKey(Qt::Key_Escape);
        return;
    }
    MenuKeys::OpenMenu(w, QStringLiteral("mnuState"));
    TestSupport::DesktopKey(Qt::Key_Return);
    ASSERT_NE(WindowRegistry::Find(QStringLiteral("frmStates")), nullptr);
    TestSupport::DesktopKey(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(WindowRegistry::Find(QStringLiteral("frmStates")), nullptr);
}

struct GridCase {
    const char *name;
    const char *language;
    Between between;
    bool climb;
};

class SampleGridMenuKeys : public MenuKeys, public ::testing::WithParamInterface<GridCase> {};

} // namespace

// The sample grids of both cards: a distance begun before the menu is ended
// after it, and Tab goes on to the altitude.
TEST_P(SampleGridMenuKeys, TheCellKeepsWhatWasTyped)
{
    const GridCase &c = GetParam();
    MDIfrmBike &w = StartIn(QLatin1String(c.language));
    w.Toolbar2_ButtonClick(c.climb ? QStringLiteral("b2") : QStringLiteral("b3"));
    auto *card =
        qobject_cast<CardWindow *>(WindowRegistry::Find(c.climb ? QStringLiteral("frmDatiSal") : QStringLiteral("frmDatiPerc")));
    ASSERT_NE(card, nullptr);
    TestSupport::RunQueued();
    card->cmdAltim_Click();
    TestSupport::DesktopKeys(QStringLiteral("8"));
    Interrupt(w, c.between);
    TestSupport::DesktopKeys(QStringLiteral("67"));
    EXPECT_EQ(EditorText().toStdString(), "867");
    TestSupport::DesktopKey(Qt::Key_Tab);
    TestSupport::DesktopKeys(QStringLiteral("99"));
    TestSupport::DesktopKey(Qt::Key_Return);
    TestSupport::DesktopKey(Qt::Key_Down);
    const QString samples = c.climb ? QStringLiteral("CampioniSalite") : QStringLiteral("CampioniPercorsi");
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM [%1] WHERE [DistParz] = 867 AND [Altezza] = 99").arg(samples)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM [%1]").arg(samples)), 2);
    EXPECT_TRUE(TestSupport::Script().shown.empty()) << TestSupport::Script().messages().join(QLatin1Char('|')).toStdString();
    Stop();
}

INSTANTIATE_TEST_SUITE_P(Cards, SampleGridMenuKeys,
                         ::testing::Values(GridCase{"ClimbsMenu", "1033", Between::FileMenuClosedByEscape, true},
                                           GridCase{"RoutesMenu", "1033", Between::FileMenuClosedByEscape, false},
                                           GridCase{"ClimbsStatesWindow", "1031", Between::StatesWindowOpenedAndClosed, true},
                                           GridCase{"RoutesStatesWindow", "1031", Between::StatesWindowOpenedAndClosed, false}),
                         [](const ::testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

// The states window's own grid: a name begun before the main window's menu
// is ended after it.
TEST_F(MenuKeys, TheStatesGridKeepsWhatWasTyped)
{
    MDIfrmBike &w = StartIn(QStringLiteral("1033"));
    OpenMenu(w, QStringLiteral("mnuState"));
    TestSupport::DesktopKey(Qt::Key_Return);
    ASSERT_NE(qobject_cast<frmStates *>(WindowRegistry::Find(QStringLiteral("frmStates"))), nullptr);
    TestSupport::DesktopKeys(QStringLiteral("Ma"));
    OpenMenu(w, QStringLiteral("mnuPrint"));
    TestSupport::DesktopKey(Qt::Key_Escape);
    TestSupport::DesktopKey(Qt::Key_Escape);
    TestSupport::DesktopKeys(QStringLiteral("lta"));
    EXPECT_EQ(EditorText().toStdString(), "Malta");
    TestSupport::DesktopKey(Qt::Key_Return);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM States WHERE State = 'Malta'")), 1);
    Stop();
}
