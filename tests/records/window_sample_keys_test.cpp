// The sample grid driven by the keyboard alone, the keys going where the
// keyboard focus is, as a user's keys go.
#include "window_fixture.h"

#include "platform/data/RecordsetModel.h"

#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The stored cells that have an editor open on them.
std::string EditorsOnStoredCells(QTableView *grid, const data::RecordsetModel *m)
{
    QStringList open;
    for (int row = 0; row < m->storedRows(); ++row)
        for (int column = 0; column < m->columnCount(); ++column)
            if (grid->indexWidget(m->index(row, column)))
                open << QStringLiteral("%1,%2").arg(row).arg(column);
    return open.join(QLatin1Char(' ')).toStdString();
}

struct Sample {
    double km;
    int height;
};

}

// Cards "One", "Two" and "Three", each with the samples 0 km 100 m and 2 km 180 m.
class SampleKeys : public BothWindows {
protected:
    void AddThreeCards(bool climb)
    {
        for (const char *name : {"One", "Two", "Three"}) {
            AddCard(climb, QLatin1String(name));
            AddSample(climb, QLatin1String(name), 0, 100);
            AddSample(climb, QLatin1String(name), 2, 180);
        }
    }
};

// Samples typed one after another, each row left by Enter and Down or by Tab
// past its last cell: every one is stored, and after each the keyboard is on
// the Distance cell of a new empty row with no editor open on a stored row,
// whether the grid is read again after the add (climbs) or not (routes).
TEST_P(BothWindows, SamplesTypedOneAfterAnotherAreEachStored)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Leave {
        const char *name;
        QList<Qt::Key> keys;   // after the height
    };
    const Leave leaves[] = {
        {"Enter and Down", {Qt::Key_Return, Qt::Key_Down}},
        {"Tab past the row's last cell", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}},
    };
    struct Start {
        const char *name;
        QList<Sample> stored;
        QList<Sample> typed;
    };
    const Start starts[] = {
        {"a card with samples", {{0, 300}, {12, 500}, {25.5, 310}}, {{30, 320}, {35, 330}, {4.5, 400}}},
        {"a card without samples", {}, {{0, 1230}, {2, 1400}, {4.5, 1650}}},
    };
    for (const Leave &leave : leaves) {
        for (const Start &start : starts) {
            SCOPED_TRACE(std::string(leave.name) + ", " + start.name);
            TestSupport::ResetScript();
            AddCard(climb, QStringLiteral("Colle"));
            for (const Sample &s : start.stored)
                AddSample(climb, QStringLiteral("Colle"), s.km, s.height);
            CardWindow &w = Open(climb);
            TestSupport::Activate(w);
            w.cmdAltim_Click();
            auto *grid = Ctl<QTableView>("DBGrid1");
            data::RecordsetModel *m = w.SampleModel();
            TestSupport::ClickCell(grid, m->index(m->storedRows(), 0));
            for (const Sample &s : start.typed) {
                SCOPED_TRACE(s.km);
                TestSupport::TypeKeys(QString::number(s.km));
                TestSupport::PressKey(Qt::Key_Tab);
                TestSupport::TypeKeys(QString::number(s.height));
                for (Qt::Key key : leave.keys)
                    TestSupport::PressKey(key);
                EXPECT_EQ(m->pendingRow(), -1);
                EXPECT_TRUE(m->isAddRow(grid->currentIndex().row())) << grid->currentIndex().row();
                EXPECT_EQ(grid->currentIndex().column(), 0);
                EXPECT_EQ(EditorsOnStoredCells(grid, m), "");
                EXPECT_TRUE(QApplication::focusWidget() && w.Picture1()->isAncestorOf(QApplication::focusWidget()));
            }
            QList<Sample> expected = start.stored + start.typed;
            std::sort(expected.begin(), expected.end(), [](const Sample &a, const Sample &b) { return a.km < b.km; });
            QStringList want;
            for (const Sample &s : expected)
                want << QStringLiteral("%1/%2").arg(s.km).arg(s.height);
            QStringList stored;
            dao::RecordsetPtr rs = CurrentDb->OpenRecordset(
                QStringLiteral("SELECT [DistParz], [Altezza] FROM [%1] WHERE [IDPercorso] = 'Colle' ORDER BY [DistParz]")
                    .arg(Samples(climb)),
                dao::dbOpenSnapshot);
            for (; !rs->AtEOF(); rs->MoveNext())
                stored << QStringLiteral("%1/%2").arg(rs->Value(0).toDouble()).arg(rs->Value(1).toInt());
            EXPECT_EQ(stored.join(QLatin1Char(' ')).toStdString(), want.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(w.SampleTotal(), int(want.size()));
            EXPECT_EQ(TestSupport::Script().messages().join(QLatin1Char('|')).toStdString(), "");
            DeleteWindow();
            CurrentDb->Execute(QStringLiteral("DELETE FROM [%1]").arg(Samples(climb)), 0, {});
            CurrentDb->Execute(QStringLiteral("DELETE FROM [%1]").arg(Table(climb)), 0, {});
        }
    }
}

// The grid opens no editor by itself on a stored cell: not when a cell is
// clicked, not after the card moves (Page Down in the grid, the navigator's
// arrows), so a stray key after a move changes no stored sample. Typing on a
// stored cell is the user's own edit of it, and is kept; Delete on a cell
// edits the cell.
TEST_P(SampleKeys, NoEditorOpensByItselfOnAStoredSample)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    AddThreeCards(climb);
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    w.cmdAltim_Click();
    auto *grid = Ctl<QTableView>("DBGrid1");
    data::RecordsetModel *m = w.SampleModel();
    const QString unchanged = QStringLiteral("SELECT * FROM [%1] WHERE [DistParz] IN (0, 2) AND [Altezza] IN (100, 180)")
                                  .arg(Samples(climb));

    TestSupport::ClickCell(grid, m->index(0, 0));
    EXPECT_EQ(EditorsOnStoredCells(grid, m), "");
    // The keyboard stays in the grid across the move; a stray key after it
    // starts a new sample, never an edit of a stored one, and Escape drops it.
    TestSupport::PressKey(Qt::Key_PageDown);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("Two"));
    EXPECT_EQ(EditorsOnStoredCells(grid, m), "");
    TestSupport::TypeKeys(QStringLiteral("7"));
    EXPECT_TRUE(m->isAddRow(grid->currentIndex().row())) << grid->currentIndex().row();
    EXPECT_EQ(EditorsOnStoredCells(grid, m), "");
    TestSupport::PressKey(Qt::Key_Escape);
    w.Data1()->MoveNext();   // the navigator's arrow
    TestSupport::RunQueued();
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("Three"));
    EXPECT_EQ(EditorsOnStoredCells(grid, m), "");
    TestSupport::TypeKeys(QStringLiteral("7"));
    EXPECT_EQ(EditorsOnStoredCells(grid, m), "");
    TestSupport::PressKey(Qt::Key_Escape);
    EXPECT_EQ(Count(unchanged), 6);

    // The user's own edit of a stored cell: typed over it and left, it is kept.
    TestSupport::ClickCell(grid, m->index(1, 1));
    TestSupport::TypeKeys(QStringLiteral("190"));
    TestSupport::PressKey(Qt::Key_Up);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = 'Three' AND [DistParz] = 2 AND [Altezza] = 190")
                        .arg(Samples(climb))),
              1);
    EXPECT_EQ(Count(unchanged), 5);

    // Delete on a cell edits the cell, never deletes the row: the emptied
    // distance is undone as it is left.
    TestSupport::ClickCell(grid, m->index(0, 0));
    TestSupport::PressKey(Qt::Key_Delete);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(m->index(0, 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString());
    TestSupport::PressKey(Qt::Key_Down);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = 'Three'").arg(Samples(climb))), 2);
    EXPECT_EQ(m->value(0, 0).toDouble(), 0.0);
    EXPECT_EQ(TestSupport::Script().messages().join(QLatin1Char('|')).toStdString(), "");
}

// Page Down from a sample being typed moves the card and leaves the keyboard
// in the grid, never on the Close button that lent it the focus for the
// move, so the next Enter does not close the card.
TEST_P(BothWindows, PageDownFromAnOpenSampleEditorKeepsTheKeyboardInTheGrid)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"One", "Two"})
        AddCard(climb, QLatin1String(name));
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    w.cmdAltim_Click();
    auto *grid = Ctl<QTableView>("DBGrid1");
    data::RecordsetModel *m = w.SampleModel();
    TestSupport::ClickCell(grid, m->index(m->storedRows(), 0));
    TestSupport::TypeKeys(QStringLiteral("5"));
    TestSupport::PressKey(Qt::Key_Tab);
    TestSupport::TypeKeys(QStringLiteral("120"));
    TestSupport::PressKey(Qt::Key_PageDown);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("Two"));
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
    TestSupport::PressKey(Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = 'One' AND [DistParz] = 5 AND [Altezza] = 120")
                        .arg(Samples(climb))),
              1);
}

// Ctrl+Tab takes the keyboard out of the grid, from a cell or from an open
// cell editor, to the panel's other controls; Ctrl+Shift+Tab the other way.
// A cell typed before is kept in its row.
TEST_P(BothWindows, ControlTabLeavesTheSampleGrid)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Colle"));
    AddSample(climb, QStringLiteral("Colle"), 0, 100);
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    w.cmdAltim_Click();
    auto *grid = Ctl<QTableView>("DBGrid1");
    data::RecordsetModel *m = w.SampleModel();
    auto inGrid = [grid]() {
        QWidget *f = QApplication::focusWidget();
        return f && (f == grid || grid->isAncestorOf(f));
    };

    TestSupport::ClickCell(grid, m->index(0, 1));
    ASSERT_TRUE(inGrid());
    TestSupport::PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.Picture1()->findChild<QPushButton *>(QStringLiteral("cmdShowAlti")));

    TestSupport::ClickCell(grid, m->index(1, 0));
    TestSupport::TypeKeys(QStringLiteral("5"));
    ASSERT_NE(grid->indexWidget(m->index(1, 0)), nullptr);
    TestSupport::PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.Picture1()->findChild<QPushButton *>(QStringLiteral("cmdShowAlti")));
    EXPECT_EQ(grid->indexWidget(m->index(1, 0)), nullptr);
    EXPECT_EQ(m->value(1, 0).toDouble(), 5.0);

    TestSupport::ClickCell(grid, m->index(1, 1));   // the same row: nothing is written yet
    ASSERT_TRUE(inGrid());
    TestSupport::PressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(inGrid());
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

// Home and End from the editor of a sample being typed store the sample to its
// card, move the card, and leave the keyboard on the navigator's button of the
// move, as from a text box: what is typed next reaches no card (the covered
// Close button that lends the keyboard for the move must not keep it in the
// grid of the card moved to).
TEST_P(BothWindows, HomeOrEndFromASampleEditorLeavesTheKeyboardOnTheNavigator)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"One", "Two", "Three"})
        AddCard(climb, QLatin1String(name));
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    const struct {
        const char *name;
        int start;
        Qt::Key key;
        QString landed;
        Qt::Key then;   // a move that would store what was typed after the key
    } cases[] = {{"End", 1, Qt::Key_End, QStringLiteral("3/3"), Qt::Key_PageUp},
                 {"Home", 3, Qt::Key_Home, QStringLiteral("1/3"), Qt::Key_PageDown}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.Data1()->MoveFirst();
        for (int i = 1; i < c.start; ++i)
            w.Data1()->MoveNext();
        const QString card = Txt(0)->text();
        w.cmdAltim_Click();
        auto *grid = Ctl<QTableView>("DBGrid1");
        ASSERT_EQ(QApplication::focusWidget(), grid);
        TestSupport::TypeKeys(QStringLiteral("10.2"));
        TestSupport::PressKey(Qt::Key_Tab);
        TestSupport::TypeKeys(QStringLiteral("2300"));
        TestSupport::PressKey(c.key);
        EXPECT_EQ(Counter(), c.landed);
        QWidget *navigator = c.key == Qt::Key_Home ? w.Data1()->firstButton() : w.Data1()->lastButton();
        EXPECT_EQ(QApplication::focusWidget(), navigator);
        TestSupport::TypeKeys(QStringLiteral("7"));
        TestSupport::PressKey(Qt::Key_Return);   // repeats the move
        EXPECT_EQ(Counter(), c.landed);
        TestSupport::TypeKeys(QStringLiteral("1300"));
        TestSupport::PressKey(Qt::Key_Down);
        TestSupport::PressKey(c.then);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = ? AND ABS([DistParz] - 10.2) < 0.001 AND [Altezza] = 2300")
                            .arg(Samples(climb)),
                        {card}),
                  1);
        EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [Altezza] = 1300 OR ABS([DistParz] - 7) < 0.001").arg(Samples(climb))), 0);
        EXPECT_EQ(TestSupport::Script().messages().join(QLatin1Char('|')).toStdString(), "");
        w.cmdpct1Close_Click();
    }
}

// A key that moves the card does nothing more: Page Up and Page Down from the
// sample grid leave it on the new row of the card moved to, so the sample
// typed next is a new one there and no stored sample is overwritten.
TEST_P(SampleKeys, PageUpOrDownFromTheSampleGridStandsOnTheNewRow)
{
    const bool climb = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    AddThreeCards(climb);
    CardWindow &w = Open(climb);
    TestSupport::Activate(w);
    w.Data1()->MoveNext();
    w.cmdAltim_Click();
    auto *grid = Ctl<QTableView>("DBGrid1");
    data::RecordsetModel *m = w.SampleModel();
    const struct {
        Qt::Key key;
        QString card;
        const char *km;
    } moves[] = {{Qt::Key_PageUp, QStringLiteral("One"), "0.2"}, {Qt::Key_PageDown, QStringLiteral("Two"), "0.3"}};
    for (const auto &move : moves) {
        SCOPED_TRACE(move.card.toStdString());
        ASSERT_EQ(QApplication::focusWidget(), grid);
        TestSupport::PressKey(move.key);
        EXPECT_EQ(Txt(0)->text(), move.card);
        EXPECT_TRUE(m->isAddRow(grid->currentIndex().row())) << grid->currentIndex().row();
        EXPECT_EQ(grid->currentIndex().column(), 0);
        TestSupport::TypeKeys(QLatin1String(move.km));
        TestSupport::PressKey(Qt::Key_Tab);
        TestSupport::TypeKeys(QStringLiteral("120"));
        TestSupport::PressKey(Qt::Key_Return);
        TestSupport::PressKey(Qt::Key_Down);
        EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = ? AND ABS([DistParz] - ?) < 0.001 AND [Altezza] = 120")
                            .arg(Samples(climb)),
                        {move.card, QString::fromLatin1(move.km).toDouble()}),
                  1);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE ([DistParz] = 0 AND [Altezza] = 100) OR ([DistParz] = 2 AND [Altezza] = 180)")
                        .arg(Samples(climb))),
              6);
    EXPECT_EQ(TestSupport::Script().messages().join(QLatin1Char('|')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Cards, SampleKeys, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Climbs" : "Routes"; });
