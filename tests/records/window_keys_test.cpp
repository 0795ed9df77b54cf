// Keyboard navigation of the card windows.
#include "window_fixture.h"

#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

#include "platform/data/RecordsetModel.h"

namespace {
struct NavCase {
    const char *name;
    int start;          // 1-based card to stand on
    int key;
    Qt::KeyboardModifiers mods;
    int expected;       // card after the key
};
}

// Three cards A, B, C. The keys act from any control, with any modifier; Page
// Up on the first and Page Down on the last do nothing. The focus stays where
// it was, so the next key (Enter, Space) never presses Close; only Home and
// End pressed in a box that takes text leave it on the navigator's button of
// the same move.
TEST_P(BothWindows, KeyboardNavigation)
{
    const bool climb = GetParam();
    for (const char *n : {"A", "B", "C"})
        AddCard(climb, QLatin1String(n));
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    ASSERT_TRUE(w.isActiveWindow());
    const NavCase cases[] = {
        {"PageDown", 1, Qt::Key_PageDown, Qt::NoModifier, 2},
        {"PageDown on last", 3, Qt::Key_PageDown, Qt::NoModifier, 3},
        {"PageUp", 3, Qt::Key_PageUp, Qt::NoModifier, 2},
        {"PageUp on first", 1, Qt::Key_PageUp, Qt::NoModifier, 1},
        {"End", 1, Qt::Key_End, Qt::NoModifier, 3},
        {"End with Ctrl", 2, Qt::Key_End, Qt::ControlModifier, 3},
        {"Home with Shift", 3, Qt::Key_Home, Qt::ShiftModifier, 1},
        {"Home on first", 1, Qt::Key_Home, Qt::AltModifier, 1},
    };
    QWidget *targets[] = {Txt(1), Ctl<QComboBox>("cmbState"), Button("cmdRefresh")};
    for (QWidget *target : targets) {
        for (const NavCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + target->objectName().toStdString());
            w.Data1()->MoveFirst();
            for (int i = 1; i < c.start; ++i)
                w.Data1()->MoveNext();
            target->setFocus();
            Key(target, c.key, c.mods);
            EXPECT_EQ(Txt(0)->text(), QString(QChar('A' + c.expected - 1)));
            EXPECT_EQ(w.Data1()->caption(), QString::number(c.expected));
            const bool toNavigator = (c.key == Qt::Key_Home || c.key == Qt::Key_End) && target != Button("cmdRefresh");
            QWidget *navigator = c.key == Qt::Key_Home ? w.Data1()->firstButton() : w.Data1()->lastButton();
            EXPECT_EQ(QApplication::focusWidget(), toNavigator ? navigator : target);
        }
    }
}

// Home and End typed in a box (meaning the ends of its text) move the card,
// and the keyboard is left on the navigator's button of that move: what is
// typed next lands in no record, the move after it stores nothing typed, and
// Enter there repeats the move, closing nothing.
TEST_P(BothWindows, TypingAfterHomeOrEndLandsInNoRecord)
{
    const bool climb = GetParam();
    for (const char *n : {"A", "B", "C"})
        AddCard(climb, QLatin1String(n));
    auto regions = [&]() {
        QStringList r;
        dao::RecordsetPtr rs = CurrentDb->OpenRecordset(
            QStringLiteral("SELECT Regione FROM [%1] ORDER BY IDPercorso").arg(Table(climb)), dao::dbOpenSnapshot);
        for (; !rs->AtEOF(); rs->MoveNext())
            r << rs->Value(0).toString();
        rs->Close();
        return r;
    };
    const QStringList stored = {QStringLiteral("Lombardia"), QStringLiteral("Veneto"), QStringLiteral("Piemonte")};
    for (int i = 0; i < 3; ++i)
        CurrentDb->Execute(QStringLiteral("UPDATE [%1] SET Regione = ? WHERE IDPercorso = ?").arg(Table(climb)), 0,
                           {stored[i], QString(QChar('A' + i))});
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    QLineEdit *region = Ctl<QLineEdit>(climb ? "Text2(0)" : "Text1(0)");
    const struct {
        const char *name;
        int start;
        Qt::Key key;
        QString landed;
        Qt::Key then;   // a move that would store what the box held
    } cases[] = {{"End", 1, Qt::Key_End, QStringLiteral("3/3"), Qt::Key_PageUp},
                 {"Home", 2, Qt::Key_Home, QStringLiteral("1/3"), Qt::Key_PageDown}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.Data1()->MoveFirst();
        for (int i = 1; i < c.start; ++i)
            w.Data1()->MoveNext();
        region->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), region);
        TestSupport::PressKey(c.key);
        EXPECT_EQ(Counter(), c.landed);
        TestSupport::TypeKeys(QStringLiteral(" Alta"));
        TestSupport::PressKey(Qt::Key_Return);
        ASSERT_TRUE(w.isVisible()) << "Enter closed the card";
        EXPECT_EQ(Counter(), c.landed);
        TestSupport::PressKey(c.then);
        EXPECT_EQ(regions(), stored);
    }
}

TEST_P(BothWindows, KeysDoNothingWithOneCardOrWhileAdding)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("A"));
    CardWindow &w = Open(climb);
    Key(Txt(1), Qt::Key_End);
    Key(Txt(1), Qt::Key_PageDown);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("A"));

    AddCard(climb, QStringLiteral("B"));
    Button("cmdRefresh")->click();   // the count is kept: one card as far as the window knows
    Key(Txt(1), Qt::Key_End);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("A"));
    Close();

    CardWindow &w2 = Open(climb);
    Button("cmdAdd")->click();
    Txt(0)->setText(QStringLiteral("New"));
    Key(Txt(0), Qt::Key_End);
    EXPECT_TRUE(w2.AddMode());
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("New"));
    Q_UNUSED(w);
}

// Enter in a field moves to the next control and types nothing.
TEST_P(BothWindows, EnterMovesToTheNextControl)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("A"));
    CardWindow &w = Open(climb);
    if (!w.isActiveWindow())
        GTEST_SKIP() << "no active window on this platform";
    QLineEdit *field = climb ? Ctl<QLineEdit>("Text2(0)") : Ctl<QLineEdit>("Text1(0)");
    field->setFocus();
    field->setText(QStringLiteral("Lombardia"));
    Key(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("Lombardia"));
}

// The keypad's decimal key types the user's separator in the length field; a
// letter is refused there.
TEST_P(BothWindows, KeypadDecimalInTheLength)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::Italian, QLocale::Italy));
    Open(climb);
    QLineEdit *length = Txt(1);
    length->clear();
    const struct { int key; const char *text; Qt::KeyboardModifiers mods; } keys[] = {
        {Qt::Key_1, "1", Qt::NoModifier}, {Qt::Key_Period, ".", Qt::KeypadModifier},
        {Qt::Key_A, "a", Qt::NoModifier}, {Qt::Key_5, "5", Qt::NoModifier}};
    for (const auto &k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, QLatin1String(k.text));
        QApplication::sendEvent(length, &press);
    }
    EXPECT_EQ(length->text(), QStringLiteral("1,5"));
}

// The key preview belongs to the window: a cell editor the grid opens after
// loading shows its keys to the card, a widget of another window does not.
TEST_P(BothWindows, KeyPreviewCoversLaterWidgetsOfTheWindowOnly)
{
    const bool climb = GetParam();
    for (const char *n : {"A", "B", "C"})
        AddCard(climb, QLatin1String(n));
    AddSample(climb, QStringLiteral("A"), 1, 100);
    CardWindow &w = Open(climb);

    QLineEdit stranger;
    stranger.show();
    Key(&stranger, Qt::Key_End);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("A"));

    w.cmdAltim_Click();
    auto *grid = Ctl<QTableView>("DBGrid1");
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = w.SampleModel()->index(0, 2);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QWidget *editor = grid->indexWidget(cell);
    ASSERT_NE(editor, nullptr);
    Key(editor, Qt::Key_PageDown);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("B"));
}
