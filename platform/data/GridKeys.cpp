#include "platform/data/GridKeys.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTableView>

#include <algorithm>

namespace data {

namespace {
// The part of the window the keyboard goes round in: the window, or the
// workspace's frame of a child window.
QWidget *FocusScope(QWidget *w)
{
    while (w->parentWidget() && !w->isWindow() && w->windowType() != Qt::SubWindow)
        w = w->parentWidget();
    return w;
}

// Where the grid is a workspace window's only control, Ctrl+Tab goes on to
// the next window, as it does from any other window of the workspace.
void SwitchWorkspaceWindow(QWidget *grid, bool next)
{
    for (QWidget *w = grid; w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(w)) {
            if (QMdiArea *area = frame->mdiArea()) {
                if (next)
                    area->activateNextSubWindow();
                else
                    area->activatePreviousSubWindow();
            }
            return;
        }
    }
}
}

bool FocusPastGrid(QAbstractItemView *grid, bool next)
{
    QWidget *scope = FocusScope(grid);
    for (QWidget *w = next ? grid->nextInFocusChain() : grid->previousInFocusChain(); w && w != grid;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (grid->isAncestorOf(w) || !scope->isAncestorOf(w) || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(scope)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (w->hasFocus())
                return true;   // a control that cannot have the keyboard now is passed over
        }
    }
    return false;
}

void LeaveByControlTab(QAbstractItemView *grid)
{
    const struct {
        QKeySequence keys;
        bool next;
    } leaves[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false},
    };
    for (const auto &leave : leaves) {
        auto *shortcut = new QShortcut(leave.keys, grid);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const bool next = leave.next;
        QObject::connect(shortcut, &QShortcut::activated, grid, [grid, next]() {
            if (!FocusPastGrid(grid, next))
                SwitchWorkspaceWindow(grid, next);
        });
    }
}

bool EditCellOnDelete(QAbstractItemView *grid)
{
    const QModelIndex cell = grid->currentIndex();
    if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable) || grid->indexWidget(cell))
        return false;
    grid->edit(cell);
    QWidget *editor = grid->indexWidget(cell);
    if (!editor)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->selectAll();
        line->del();
    }
    return true;
}

HeaderRowSelection::HeaderRowSelection(QTableView *grid) : QObject(grid), m_grid(grid)
{
    // The grid selects the row on the header's signal before this hears it;
    // any later change of the selection is no longer the header's.
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() { m_byHeader = false; });
    auto byHeader = [this](int) {
        m_byHeader = true;
        if (!m_grid->hasFocus())
            m_grid->setFocus(Qt::MouseFocusReason);
    };
    connect(grid->verticalHeader(), &QHeaderView::sectionPressed, this, byHeader);
    connect(grid->verticalHeader(), &QHeaderView::sectionEntered, this, byHeader);
    grid->installEventFilter(this);
}

bool HeaderRowSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    // Taken whatever the cell: on the grid the key would otherwise start an
    // edit with a blank typed in.
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid()) {
        m_grid->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_byHeader = true;
    }
    return true;
}

QList<int> HeaderRowSelection::rows() const
{
    QList<int> rows;
    if (!m_byHeader)
        return rows;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

}
