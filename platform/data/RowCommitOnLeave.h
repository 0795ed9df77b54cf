#pragma once

#include "platform/data/RecordsetModel.h"

#include <QAbstractItemView>
#include <QObject>

namespace data {

// Writes a grid's pending row as a bound grid does, so that rows typed one
// after another with the keyboard alone are each stored:
// - when the current cell leaves the row;
// - on Enter in a cell editor of the row's last column, the end of the row;
// - on Down in a cell editor of the empty new row: what was typed goes into
//   the row first, so there is a new row below to move on to.
// After a new row is written, the keyboard starts the next one in its first
// cell. A refused row (its rules have told the user why) takes the grid back
// to it; while the grid is being put back, returning() is true, so nothing is
// checked or told twice. Lives as a child of the grid; make it once the grid
// has its model and its item delegate.
// Makes the cell at column of the empty new row (every stored row read first,
// unless the model reads in pages) the grid's current cell, without selecting
// it, as the grid makes a cell it takes itself: a click on it is then a plain click, after which typing opens
// the editor at once. So the keyboard stands where a new row is typed.
void StandOnNewRow(QAbstractItemView *grid, RecordsetModel *model, int column);

class RowCommitOnLeave : public QObject {
public:
    RowCommitOnLeave(QAbstractItemView *grid, RecordsetModel *model);
    bool returning() const { return m_returning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowLeft(const QModelIndex &previous);
    void editorClosed(QAbstractItemDelegate::EndEditHint hint);
    // Once a new row is written, the keyboard goes to the first cell of the
    // empty row that follows it: from that row (the row was left for it), or
    // from the row written (by Enter, which moves nowhere).
    void startNextRow(int written);

    QAbstractItemView *m_grid;
    RecordsetModel *m_model;
    bool m_returning = false;
};

}
