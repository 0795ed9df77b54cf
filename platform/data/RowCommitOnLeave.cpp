#include "platform/data/RowCommitOnLeave.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMetaProperty>
#include <QPersistentModelIndex>

namespace data {

void StandOnNewRow(QAbstractItemView *grid, RecordsetModel *model, int column)
{
    // The new row comes once every stored row is read, or at once where the
    // model reads by key.
    if (model->canFetchMore(QModelIndex()))
        model->fetchAll();
    const int row = model->rowCount() - 1;
    if (row >= 0 && model->isAddRow(row))
        grid->selectionModel()->setCurrentIndex(model->index(row, column), QItemSelectionModel::NoUpdate);
}

RowCommitOnLeave::RowCommitOnLeave(QAbstractItemView *grid, RecordsetModel *model)
    : QObject(grid), m_grid(grid), m_model(model)
{
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) { rowLeft(previous); });
    // The view closes the editor first (it connected to the delegate before).
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) { editorClosed(hint); });
    // A key an editor leaves alone travels on to the grid.
    grid->installEventFilter(this);
}

void RowCommitOnLeave::rowLeft(const QModelIndex &previous)
{
    if (m_returning || !previous.isValid() || m_model->pendingRow() != previous.row())
        return;
    const bool adding = previous.row() >= m_model->storedRows();
    if (m_model->CommitRow()) {
        if (adding)   // once the grid has finished moving onto the row below
            QMetaObject::invokeMethod(this, [this] { startNextRow(-1); }, Qt::QueuedConnection);
        return;
    }
    m_returning = true;
    const QPersistentModelIndex back = m_model->index(previous.row(), previous.column());
    QMetaObject::invokeMethod(
        this,
        [this, back] {
            if (back.isValid())
                m_grid->setCurrentIndex(back);
            m_returning = false;
        },
        Qt::QueuedConnection);
}

void RowCommitOnLeave::editorClosed(QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate asks for the row to be submitted on Enter alone.
    const QModelIndex current = m_grid->currentIndex();
    if (hint != QAbstractItemDelegate::SubmitModelCache || m_returning || !current.isValid()
        || current.column() != m_model->columnCount() - 1 || m_model->pendingRow() != current.row())
        return;
    const bool adding = current.row() >= m_model->storedRows();
    if (m_model->CommitRow() && adding)
        startNextRow(current.row());
}

void RowCommitOnLeave::startNextRow(int written)
{
    const QModelIndex current = m_grid->currentIndex();
    const int addRow = m_model->rowCount() - 1;
    if (!m_model->isAddRow(addRow) || m_model->pendingRow() >= 0 || !current.isValid()
        || (current.row() != addRow && current.row() != written))
        return;   // the user has gone on elsewhere, or rows are still to be read
    if (current != m_model->index(addRow, 0))
        m_grid->setCurrentIndex(m_model->index(addRow, 0));
}

bool RowCommitOnLeave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Down)
        return false;
    const QModelIndex current = m_grid->currentIndex();
    QWidget *editor = current.isValid() ? m_grid->indexWidget(current) : nullptr;
    if (!editor || !m_model->isAddRow(current.row()))
        return false;
    // Only a typed text makes a row; an editor opened and left empty does not.
    const QMetaProperty user = editor->metaObject()->userProperty();
    const QVariant typed = user.isValid() ? user.read(editor) : QVariant();
    if (typed.toString().isEmpty() || typed.toString() == current.data(Qt::EditRole).toString())
        return false;
    emit m_grid->itemDelegate()->commitData(editor);
    return false;   // the grid then moves down, onto the new row below
}

}
