// The keys every grid over a recordset shares: rows typed one after another
// with the keyboard alone are each written, a row is deleted only when its
// header selected it, and Ctrl+Tab takes the keyboard out of a grid.
#include "dao_fixture.h"
#include "TestSupport.h"
#include "platform/data/GridKeys.h"
#include "platform/data/RecordsetModel.h"
#include "platform/data/RowCommitOnLeave.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace dao;

namespace {

// A form with a field, a grid over the table Words and a button, as the
// program's windows build their grids.
struct GridForm {
    data::RecordsetModel model;   // outlives the grid
    QWidget form;
    QLineEdit *before = new QLineEdit(&form);
    QTableView *grid = new QTableView(&form);
    QPushButton *after = new QPushButton(QStringLiteral("OK"), &form);
    data::HeaderRowSelection *rows = nullptr;

    GridForm(const DatabasePtr &db, const QList<data::RecordsetModel::Column> &columns)
    {
        auto *l = new QVBoxLayout(&form);
        l->addWidget(before);
        l->addWidget(grid);
        l->addWidget(after);
        model.setColumns(columns);
        model.setRecordset(db->OpenRecordset(QStringLiteral("SELECT * FROM Words ORDER BY Word"), dbOpenDynaset));
        grid->setModel(&model);
        grid->setEditTriggers(data::EditByUser);
        new data::RowCommitOnLeave(grid, &model);
        rows = new data::HeaderRowSelection(grid);
        data::LeaveByControlTab(grid);
    }
    void show()
    {
        form.resize(600, 400);
        form.show();
        TestSupport::Activate(form);
    }
};

class GridKeysTest : public DaoTemplate {
protected:
    void SetUp() override
    {
        DaoTemplate::SetUp();
        db->Execute(QStringLiteral("CREATE TABLE Words (Word TEXT PRIMARY KEY, Note TEXT)"), 0, {});
        db->Execute(QStringLiteral("INSERT INTO Words (Word, Note) VALUES ('alpha', 'first')"), 0, {});
    }
    QStringList Words()
    {
        QStringList out;
        RecordsetPtr rs = db->OpenRecordset(QStringLiteral("SELECT Word, Note FROM Words ORDER BY Word"), dbOpenSnapshot);
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Value(0).toString() + QLatin1Char('/') + rs->Value(1).toString();
        return out;
    }
    const QList<data::RecordsetModel::Column> twoColumns{{QStringLiteral("Word"), QStringLiteral("Word")},
                                                         {QStringLiteral("Note"), QStringLiteral("Note")}};
};

} // namespace

// Rows typed one after another, each ended by Enter in its last cell or by
// Down (also straight from the first cell of the new row): every row is
// written, and the next one starts in the first cell of a new empty row.
TEST_F(GridKeysTest, RowsTypedOneAfterAnotherAreEachWritten)
{
    struct Case {
        const char *name;
        bool note;              // the note is typed after a Tab
        QList<Qt::Key> ends;    // the keys that end each row
    };
    const Case cases[] = {
        {"Tab, then Enter in the last cell", true, {Qt::Key_Return}},
        {"Tab, then Down", true, {Qt::Key_Down}},
        {"Down from the first cell", false, {Qt::Key_Down}},
        {"Enter, then Down", true, {Qt::Key_Return, Qt::Key_Down}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GridForm f(db, twoColumns);
        f.show();
        TestSupport::ClickCell(f.grid, f.model.index(1, 0));
        for (const char *word : {"bravo", "charlie", "delta"}) {
            TestSupport::TypeKeys(QLatin1String(word));
            if (c.note) {
                TestSupport::PressKey(Qt::Key_Tab);
                TestSupport::TypeKeys(QStringLiteral("n") + QLatin1String(word).left(1));
            }
            for (Qt::Key key : c.ends)
                TestSupport::PressKey(key);
            EXPECT_EQ(f.model.pendingRow(), -1) << word;
            EXPECT_TRUE(f.model.isAddRow(f.grid->currentIndex().row())) << word;
            EXPECT_EQ(f.grid->currentIndex().column(), 0) << word;
        }
        const QString none;
        EXPECT_EQ(Words(), (QStringList{"alpha/first", "bravo/" + (c.note ? QStringLiteral("nb") : none),
                                        "charlie/" + (c.note ? QStringLiteral("nc") : none),
                                        "delta/" + (c.note ? QStringLiteral("nd") : none)}));
        db->Execute(QStringLiteral("DELETE FROM Words WHERE Word <> 'alpha'"), 0, {});
    }
}

// An editor opened on the new row and closed empty, by Enter or by Down,
// starts no row: nothing is pending, and no row is added below.
TEST_F(GridKeysTest, AnEditorClosedEmptyOnTheNewRowStartsNoRow)
{
    GridForm f(db, twoColumns);
    f.show();
    for (const Qt::Key close : {Qt::Key_Return, Qt::Key_Down}) {
        TestSupport::ClickCell(f.grid, f.model.index(0, 1));
        TestSupport::PressKey(Qt::Key_Down);
        TestSupport::PressKey(Qt::Key_F2);
        ASSERT_NE(f.grid->indexWidget(f.model.index(1, 1)), nullptr);
        TestSupport::PressKey(close);
        EXPECT_EQ(f.model.pendingRow(), -1);
        EXPECT_EQ(f.model.rowCount(), 2);
    }
    EXPECT_EQ(Words(), QStringList{"alpha/first"});
}

// A row counts as selected, for a key that deletes rows, only when its
// header selected it, or Shift+Space from the keyboard: a selected cell, even
// the only one of its row, is not. Shift+Space opens no editor on the grid;
// in an open editor it types a blank.
TEST_F(GridKeysTest, RowsAreSelectedByTheirHeadersOnly)
{
    db->Execute(QStringLiteral("INSERT INTO Words (Word) VALUES ('bravo')"), 0, {});
    GridForm f(db, {{QStringLiteral("Word"), QStringLiteral("Word")}});
    f.show();
    TestSupport::ClickCell(f.grid, f.model.index(1, 0));
    EXPECT_TRUE(f.rows->rows().isEmpty());
    f.before->setFocus();
    TestSupport::ClickRowHeader(f.grid, 1);
    EXPECT_EQ(f.rows->rows(), QList<int>{1});
    EXPECT_TRUE(f.grid->hasFocus()) << "the key that follows acts on the row";
    TestSupport::PressKey(Qt::Key_Up);
    EXPECT_TRUE(f.rows->rows().isEmpty());

    TestSupport::PressKey(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(f.rows->rows(), QList<int>{0});
    EXPECT_EQ(f.grid->indexWidget(f.grid->currentIndex()), nullptr);
    TestSupport::PressKey(Qt::Key_Down);
    EXPECT_TRUE(f.rows->rows().isEmpty());
    TestSupport::TypeKeys(QStringLiteral("b"));
    auto *editor = qobject_cast<QLineEdit *>(f.grid->indexWidget(f.grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    TestSupport::PressKey(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("b "));
    EXPECT_TRUE(f.rows->rows().isEmpty());
    TestSupport::PressKey(Qt::Key_Escape);
}

// Ctrl+Tab leaves the grid for the next control and Ctrl+Shift+Tab for the
// one before, from a cell and from an open cell editor, whose text goes into
// its row. Inside a workspace, whose own Ctrl+Tab goes to the next window,
// the keyboard stays in the grid's window.
TEST_F(GridKeysTest, ControlTabLeavesTheGrid)
{
    GridForm f(db, twoColumns);
    f.show();
    TestSupport::ClickCell(f.grid, f.model.index(0, 1));
    TestSupport::PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.after);

    TestSupport::ClickCell(f.grid, f.model.index(0, 0));
    TestSupport::PressKey(Qt::Key_Right);
    TestSupport::TypeKeys(QStringLiteral("x"));
    ASSERT_NE(f.grid->indexWidget(f.model.index(0, 1)), nullptr);
    TestSupport::PressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.before);
    EXPECT_EQ(f.grid->indexWidget(f.model.index(0, 1)), nullptr);
    EXPECT_EQ(f.model.value(0, 1).toString(), QStringLiteral("x"));

    QMdiArea area;   // goes after the form it holds
    area.resize(800, 600);
    GridForm child(db, twoColumns);
    QMdiSubWindow *first = area.addSubWindow(&child.form);
    auto *other = new QPushButton(QStringLiteral("Other"));
    QMdiSubWindow *second = area.addSubWindow(other);
    area.show();
    TestSupport::Activate(area);
    first->show();
    second->show();
    area.setActiveSubWindow(first);
    TestSupport::ClickCell(child.grid, child.model.index(0, 0));
    ASSERT_EQ(QApplication::focusWidget(), child.grid);
    TestSupport::PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), child.after);
    EXPECT_EQ(area.activeSubWindow(), first);

    // A window whose grid is its only control: Ctrl+Tab goes on to the next
    // window of the workspace, as from any other window.
    auto *loneGrid = new QTableView;
    auto *lone = new data::RecordsetModel;
    lone->setParent(loneGrid);
    lone->setColumns(twoColumns);
    lone->setRecordset(db->OpenRecordset(QStringLiteral("SELECT * FROM Words ORDER BY Word"), dbOpenDynaset));
    loneGrid->setModel(lone);
    data::LeaveByControlTab(loneGrid);
    QMdiSubWindow *third = area.addSubWindow(loneGrid);
    third->show();
    area.setActiveSubWindow(third);
    TestSupport::ClickCell(loneGrid, lone->index(0, 0));
    ASSERT_EQ(QApplication::focusWidget(), loneGrid);
    TestSupport::PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(area.activeSubWindow(), third);
}
