#pragma once
// Cell editors of a grid over a RecordsetModel take at most what the column's
// text field holds, counted as the database counts characters, typed or
// pasted (TextLimits.h); a stored value longer than its field opens whole.
//
// A cell editor stays open, with what was typed in it, while the keyboard is
// away from its window: in a menu bar or a menu (the window's own or the main
// window's), or in another window of the program (one a menu opened, a
// message). Where the keyboard comes back (the menu bar hands it back as a
// menu closes, a workspace window or a dialog's window gives it back to the
// control that had it), the next keys land in the editor as if nothing had
// come between. Only a move of the keyboard inside its window (Tab, a click on
// another control) ends the edit, handing its text to the row.
//
// Grids with editors of their own derive from it.
#include <QStyledItemDelegate>

namespace data {

class FieldSizeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

}
