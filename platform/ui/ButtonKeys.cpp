/*
 * Turns a Return or Enter press on a focused, enabled push button or tool button into a click,
 * through one filter on the whole application, and leaves default and auto-default push buttons to
 * Qt. InstallButtonKeys parents the filter to the application and remembers it, so a repeated call
 * for the same application adds nothing.
 */
#include "platform/ui/ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {

class ButtonKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so that bit is masked off; Shift, Control or any
        // other modifier leaves the key to the widget.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A default button takes Enter itself.
        if (auto *push = qobject_cast<QPushButton *>(button); push && (push->autoDefault() || push->isDefault()))
            return false;
        if (!button->hasFocus() || !button->isEnabled())
            return false;
        // Held down, the key presses once.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void InstallButtonKeys(QCoreApplication *app)
{
    static QPointer<ButtonKeys> installed;
    if (!app || (installed && installed->parent() == app))
        return;
    installed = new ButtonKeys(app);
    app->installEventFilter(installed);
}

}
