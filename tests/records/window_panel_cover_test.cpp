// The panels laid over a card (samples, information) driven by the keyboard
// alone, the keys going where the keyboard focus is: what a panel covers is
// out of the keyboard's reach, the panel takes the keyboard as it opens and
// gives it back to its button as it closes.
#include "window_fixture.h"

#include "platform/data/RecordsetModel.h"

#include <QPointer>
#include <QTableView>

namespace {

QWidget *Keyboard() { return QApplication::focusWidget(); }

std::string Name(const QWidget *w) { return w ? w->objectName().toStdString() : "nothing"; }

}

class PanelCoverKeys : public CardWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // Visible to the user: shown, and not under a panel.
    bool Seen(const QWidget *w) const
    {
        const QWidget *card = m_window->Control(QStringLiteral("CardArea"));
        return w && w->isVisible() && !card->isAncestorOf(w);
    }
    // Opens the sample panel as a user does: the keyboard on Profile, Enter.
    void OpenSamplesByEnter()
    {
        Button("cmdAltim")->setFocus();
        TestSupport::PressKey(Qt::Key_Return);
        ASSERT_TRUE(m_window->Picture1()->isVisible());
    }
    // One step of a walk by Tab (or Shift+Tab) through the window's controls;
    // out of the sample grid, where Tab moves from cell to cell, by Ctrl+Tab
    // (Ctrl+Shift+Tab), as the user leaves it.
    void Step(bool back)
    {
        auto *grid = Ctl<QTableView>("DBGrid1");
        const bool inGrid = Keyboard() && (Keyboard() == grid || grid->isAncestorOf(Keyboard()));
        Qt::KeyboardModifiers mods = back ? Qt::ShiftModifier : Qt::NoModifier;
        if (inGrid)
            mods |= Qt::ControlModifier;
        TestSupport::PressKey(back ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    }
    int Samples(bool climb, const QString &card)
    {
        return Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = ?").arg(CardWindowTest::Samples(climb)),
                     {card});
    }
};

INSTANTIATE_TEST_SUITE_P(Cards, PanelCoverKeys, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Climbs" : "Routes"); });

// Opened by Enter, the sample panel has the keyboard on its new row, so a
// digit typed at once starts the first sample; Tab and Shift+Tab then walk
// only controls the user sees, never a field or button under the panel.
TEST_P(PanelCoverKeys, TheSamplePanelTakesTheKeyboardAndTabWalksOnlyWhatIsSeen)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    AddCard(climb, QStringLiteral("Colle"));
    AddSample(climb, QStringLiteral("Colle"), 0, 300);
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    auto *grid = Ctl<QTableView>("DBGrid1");
    data::RecordsetModel *m = w.SampleModel();
    OpenSamplesByEnter();
    EXPECT_EQ(Keyboard(), grid) << Name(Keyboard());
    EXPECT_TRUE(m->isAddRow(grid->currentIndex().row())) << grid->currentIndex().row();
    EXPECT_EQ(grid->currentIndex().column(), 0);

    TestSupport::TypeKeys(QStringLiteral("5"));
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(m->index(m->storedRows(), 0)));
    ASSERT_NE(editor, nullptr) << "the digit went nowhere";
    EXPECT_EQ(editor->text(), QStringLiteral("5"));
    TestSupport::PressKey(Qt::Key_Escape);
    TestSupport::PressKey(Qt::Key_Escape);
    ASSERT_EQ(m->pendingRow(), -1);

    // Far enough to go round every control of the window more than once,
    // out of the grid and back into it.
    QStringList reached;
    for (const bool back : {false, true}) {
        for (int i = 1; i <= 40; ++i) {
            Step(back);
            ASSERT_TRUE(Seen(Keyboard())) << (back ? "Shift+Tab " : "Tab ") << i << ": " << Name(Keyboard());
            reached << Keyboard()->objectName();
        }
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("cmdpct1Close")) && reached.contains(QStringLiteral("Slider1")))
        << reached.join(' ').toStdString();
    EXPECT_EQ(Samples(climb, QStringLiteral("Colle")), 1);
    EXPECT_EQ(TestSupport::Script().messages().join(QLatin1Char('|')).toStdString(), "");
}

// Walks that would reach the card's controls under the panel, each ended by
// Enter: nothing beneath is pressed, so no information panel replaces the
// samples, no new card is started, no card is deleted (an OK waits for a
// question, so a delete would go through).
TEST_P(PanelCoverKeys, EnterAfterAWalkFromTheOpenPanelPressesNothingItCovers)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    AddCard(climb, QStringLiteral("Colle"));
    AddSample(climb, QStringLiteral("Colle"), 0, 300);
    // Out of the grid by Ctrl+Tab or Ctrl+Shift+Tab, then on by Tab or
    // Shift+Tab: far enough to reach, were the card not covered, its first
    // field, the information button, Delete and New.
    const struct {
        const char *name;
        bool back;
        int times;
    } walks[] = {
        {"Ctrl+Tab, Tab x2", false, 3},
        {"Ctrl+Shift+Tab", true, 1},
        {"Ctrl+Shift+Tab, Shift+Tab x4", true, 5},
        {"Ctrl+Shift+Tab, Shift+Tab x6", true, 7},
    };
    for (const auto &walk : walks) {
        SCOPED_TRACE(walk.name);
        TestSupport::ResetScript().answers.push_back(Vb::OK);
        CardWindow &w = Open(climb);
        TestSupport::Activate(w);
        OpenSamplesByEnter();
        for (int i = 0; i < walk.times; ++i)
            Step(walk.back);
        EXPECT_TRUE(Seen(Keyboard())) << Name(Keyboard());
        TestSupport::PressKey(Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.picInfo()->isVisible());
        EXPECT_FALSE(w.AddMode());
        EXPECT_EQ(Counter(), QStringLiteral("1/1"));
        EXPECT_EQ(Cards(climb), 1);
        EXPECT_EQ(Samples(climb, QStringLiteral("Colle")), 1);
        EXPECT_TRUE(TestSupport::Script().shown.empty()) << TestSupport::Script().messages().join('|').toStdString();
        Close();
    }
}

// Each panel, opened by Enter on its button, closed by Enter on its own
// close button, gives the keyboard back to the button that opened it; the
// information panel opens on its first field, typed into at once.
TEST_P(PanelCoverKeys, ClosingAPanelGivesTheKeyboardBackToItsButton)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Colle"));
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    const struct {
        const char *button;
        QWidget *panel;
        QString first;   // the control that has the keyboard once it is open
        QString close;
    } panels[] = {
        {"cmdAltim", w.Picture1(), QStringLiteral("DBGrid1"), QStringLiteral("cmdpct1Close")},
        {"cmdDesc", w.picInfo(), climb ? QStringLiteral("Text1(0)") : QStringLiteral("Text2(0)"),
         climb ? QStringLiteral("Command1") : QStringLiteral("cmdNoInfo")},
    };
    for (const auto &p : panels) {
        SCOPED_TRACE(p.button);
        QPushButton *opener = Button(p.button);
        opener->setFocus();
        TestSupport::PressKey(Qt::Key_Return);
        ASSERT_TRUE(p.panel->isVisible());
        ASSERT_EQ(Keyboard(), w.Control(p.first)) << Name(Keyboard());
        if (auto *field = qobject_cast<QLineEdit *>(Keyboard())) {
            TestSupport::TypeKeys(QStringLiteral("0461"));
            EXPECT_EQ(field->text(), QStringLiteral("0461"));
        }
        // On to the panel's close button: Tab, and Ctrl+Tab out of a grid.
        const bool grid = qobject_cast<QTableView *>(Keyboard());
        for (int i = 0; i < 12 && Keyboard() != w.Control(p.close); ++i) {
            TestSupport::PressKey(Qt::Key_Tab, grid && i == 0 ? Qt::ControlModifier : Qt::NoModifier);
            ASSERT_TRUE(Seen(Keyboard())) << Name(Keyboard());
        }
        ASSERT_EQ(Keyboard(), w.Control(p.close)) << Name(Keyboard());
        TestSupport::PressKey(Qt::Key_Return);
        EXPECT_FALSE(p.panel->isVisible());
        EXPECT_EQ(Keyboard(), opener) << Name(Keyboard());
    }
    EXPECT_EQ(TestSupport::Script().messages().join(QLatin1Char('|')).toStdString(), "");
}

// The card's name emptied before the sample panel opened is refused when
// Page Down would leave the card: the refusal is told and the field gets its value
// back, but the keyboard stays in the panel rather than going to the field
// under it, so the next Enter presses nothing the user cannot see.
TEST_P(PanelCoverKeys, ARefusalFoundUnderThePanelLeavesTheKeyboardInIt)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("One"), 10);
    AddCard(climb, QStringLiteral("Two"), 20);
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    Txt(0)->setFocus();
    TestSupport::PressKey(Qt::Key_A, Qt::ControlModifier);
    TestSupport::PressKey(Qt::Key_Backspace);
    ASSERT_EQ(Txt(0)->text(), QString());
    OpenSamplesByEnter();
    ASSERT_EQ(TestSupport::Script().messages().size(), 0);

    TestSupport::PressKey(Qt::Key_PageDown);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("One"));
    EXPECT_EQ(TestSupport::Script().messages().size(), 1);
    EXPECT_TRUE(Seen(Keyboard())) << Name(Keyboard());
    TestSupport::PressKey(Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Picture1()->isVisible());
    EXPECT_FALSE(w.AddMode());
    EXPECT_EQ(Cards(climb), 2);
}

// Shift+Space selects the sample row the keyboard is on, as its header does,
// opening no editor; Delete then asks and deletes that sample.
TEST_P(PanelCoverKeys, ShiftSpaceThenDeleteDeletesASample)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Colle"));
    AddSample(climb, QStringLiteral("Colle"), 0, 300);
    AddSample(climb, QStringLiteral("Colle"), 2, 380);
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    auto *grid = Ctl<QTableView>("DBGrid1");
    OpenSamplesByEnter();
    TestSupport::PressKey(Qt::Key_Up);   // the sample at 2 km
    TestSupport::PressKey(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);

    TestSupport::ResetScript().answers.push_back(Vb::OK);
    TestSupport::PressKey(Qt::Key_Delete);
    ASSERT_EQ(TestSupport::Script().shown.size(), 1u);
    EXPECT_EQ(TestSupport::Script().shown[0].text, GetLangString(climb ? 9535 : 7535));
    EXPECT_EQ(Samples(climb, QStringLiteral("Colle")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [DistParz] = 2").arg(CardWindowTest::Samples(climb))), 0);
    EXPECT_EQ(w.SampleTotal(), 1);
}

// A card deleted while it is the active window with a panel open (as the
// program's shutdown deletes its cards) loses the keyboard only once its card
// part is gone: nothing of that part may run then (the sanitizer build stops
// on it).
TEST_P(PanelCoverKeys, ACardDeletedWhileActiveRunsNothingOfItsCardPart)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Colle"));
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    OpenSamplesByEnter();
    ASSERT_EQ(Keyboard(), Ctl<QTableView>("DBGrid1")) << Name(Keyboard());
    QPointer<QWidget> window(&w);
    DeleteWindow();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Keyboard(), nullptr) << Name(Keyboard());
}
