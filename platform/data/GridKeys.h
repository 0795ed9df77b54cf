#pragma once
// Keys every grid of the program shares.
//
// Tab and Shift+Tab move from cell to cell inside a grid, so Ctrl+Tab and
// Ctrl+Shift+Tab take the keyboard out of it, from a cell or from an open cell
// editor (whose text goes into its row as on any change of focus), to the
// next or previous control of the grid's window, as the desktop's grids do.
// They are shortcuts of the grid, so they come before the multiple-document
// workspace's own use of Ctrl+Tab while the keyboard is in a grid.
//
// A whole row is the user's to delete by a key only when the row itself is
// selected, by its header or, from the keyboard, by Shift+Space on one of its
// cells (as spreadsheets do): a selected cell, even the only cell of its row,
// is a cell, and Delete there edits the cell (EditCellOnDelete).
//
// An editable grid opens an editor only for the user (EditByUser): typing,
// F2, a double-click or a click on the current cell; merely coming onto a
// cell (a click, a key, the grid read again, a new record) does not, so a
// stored value changes only by the user's own edit and leaving a refused row
// sends no second, untouched one.
#include <QAbstractItemView>
#include <QList>
#include <QObject>

class QTableView;

namespace data {

constexpr QAbstractItemView::EditTriggers EditByUser = QAbstractItemView::AnyKeyPressed
                                                       | QAbstractItemView::EditKeyPressed
                                                       | QAbstractItemView::DoubleClicked
                                                       | QAbstractItemView::SelectedClicked;

// Gives grid the keys that leave it. Lives as children of the grid.
void LeaveByControlTab(QAbstractItemView *grid);

// Moves the keyboard from the grid to the next (or previous) control of its
// window that takes it by Tab; false when there is none.
bool FocusPastGrid(QAbstractItemView *grid, bool next);

// Delete on the grid's current cell, with no editor open: the cell's editor
// opens with its text deleted, for the user to type anew, leave (the cell's
// rules then judge the empty text) or give up with Escape. False when the
// cell takes no edit.
bool EditCellOnDelete(QAbstractItemView *grid);

// Follows how the rows of a grid were selected. Lives as a child of the grid;
// make it once the grid has its model. A click on a row's header also gives
// the grid the keyboard, so the key that follows acts on that row; Shift+Space
// on the grid (no cell editor open) selects the current cell's row as its
// header does.
class HeaderRowSelection : public QObject {
public:
    explicit HeaderRowSelection(QTableView *grid);
    // The rows selected by their headers (or Shift+Space), in ascending
    // order; empty when the selection was last made otherwise (a cell
    // clicked, a key moving it).
    QList<int> rows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_grid;
    bool m_byHeader = false;
};

}
