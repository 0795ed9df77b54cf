#include "platform/data/FieldSizeDelegate.h"

#include "platform/data/RecordsetModel.h"
#include "platform/data/TextLimits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace data {

namespace {
int FieldSize(const QModelIndex &index)
{
    return index.data(RecordsetModel::TextSizeRole).toInt();
}

// The window the keyboard goes round in: a workspace window, or the window.
QWidget *FocusScope(QWidget *w)
{
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow *>(w))
        w = w->parentWidget();
    return w;
}

// The keyboard left the editor for a menu bar or a menu, or for no widget or
// one outside the editor's window, rather than for another control beside it.
bool KeyboardAway(QWidget *editor, const QFocusEvent *out)
{
    if (out->reason() == Qt::MenuBarFocusReason || out->reason() == Qt::PopupFocusReason)
        return true;
    QWidget *now = QApplication::focusWidget();
    if (!now || qobject_cast<QMenuBar *>(now) || qobject_cast<QMenu *>(now->window()))
        return true;
    QWidget *scope = FocusScope(editor);
    return now != scope && !scope->isAncestorOf(now);
}
}

QWidget *FieldSizeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        LimitText(line, FieldSize(index));
    return editor;
}

void FieldSizeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The limit first, so that the value it is given is never cut.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QString value = index.data(Qt::EditRole).toString();
        if (line->maxLength() < value.size())
            line->setMaxLength(int(value.size()));
        LimitText(line, TextLimitFor(FieldSize(index), value));
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

bool FieldSizeDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The item view's own rule would hand the text in and close the editor.
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::FocusOut && KeyboardAway(editor, static_cast<QFocusEvent *>(event)))
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

}
