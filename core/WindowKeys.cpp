#include "core/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// A window's shortcuts are heard while the focus is inside the window or the
// workspace frame around it. With no focus widget at all (the focused
// control went, a dialog closed without a window manager to give the
// keyboard back), a key goes to the main window itself, where none of them
// is heard: before the shortcuts are looked up, the keyboard goes to the
// workspace's active window, so its keys work as they do with a control
// focused.
class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        m_window->installEventFilter(this);
        watchTopLevel();
    }

    // One keeper a window.
    static void For(QWidget *window)
    {
        for (QObject *child : window->children())
            if (dynamic_cast<FocusKeeper *>(child))
                return;
        new FocusKeeper(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            // The workspace puts the window into its frame before showing it.
            if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
                watchTopLevel();
        } else if (event->type() == QEvent::ShortcutOverride && !QApplication::focusWidget()) {
            auto *frame = qobject_cast<QMdiSubWindow *>(m_window->parentWidget());
            if (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame && frame->isVisible())
                frame->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    void watchTopLevel()
    {
        QWidget *top = m_window->window();
        if (top == m_top)
            return;
        if (m_top)
            m_top->removeEventFilter(this);
        m_top = top != m_window ? top : nullptr;
        if (m_top)
            m_top->installEventFilter(this);
    }

    QWidget *m_window;
    QPointer<QWidget> m_top;
};

// Keeps a control from taking a window command's keys as its own.
class KeyClaim : public QObject {
public:
    KeyClaim(QWidget *control, QAction *action) : QObject(control), m_action(action)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Left unanswered, the keys go on to the window's shortcut.
        return event->type() == QEvent::ShortcutOverride && m_action && m_action->isEnabled()
            && !m_action->shortcut().isEmpty()
            && QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == m_action->shortcut();
    }

private:
    QPointer<QAction> m_action;
};

} // namespace

namespace WindowKeys {

void Add(QWidget *window, QAction *action)
{
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    FocusKeeper::For(window);
}

void Claim(QWidget *control, QAction *action)
{
    new KeyClaim(control, action);
}

} // namespace WindowKeys
