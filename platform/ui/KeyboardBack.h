#pragma once
// A modal dialog takes the keyboard from the window the user was working in.
// Whether that window is active again once the dialog closes is left to the
// window manager, and without one (a bare X server, the offscreen platform)
// it stays inactive: keys then reach no widget, and a cell editor closed in
// the inactive window does not hand the focus back to its grid, so the window
// is left without a focus widget. Held around a modal run, KeyboardBack
// activates again, once the run ends, the window that was active before it
// and gives the focus back to the widget that had it. Where a window manager
// does the same, this changes nothing.
#include <QApplication>
#include <QPointer>
#include <QWidget>

//
// A run that starts right after another ended (a refusal told after a
// question) may find no window active yet: the one the ended run is giving
// the keyboard back to is the one to come back to, with its focus widget.
class KeyboardBack {
public:
    KeyboardBack() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget())
    {
        if (!m_window && coming() && coming()->isVisible()) {
            m_window = coming();
            m_focus = m_window->focusWidget();
        }
    }
    ~KeyboardBack()
    {
        if (!m_window || !m_window->isVisible())
            return;
        if (m_focus && m_focus->window() == m_window && m_focus->isVisible() && m_focus->isEnabled())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
        if (QApplication::activeWindow() != m_window) {
            m_window->activateWindow();
            coming() = m_window;
        }
    }
    KeyboardBack(const KeyboardBack &) = delete;
    KeyboardBack &operator=(const KeyboardBack &) = delete;

private:
    // The window last given the keyboard back, which may not be active yet.
    static QPointer<QWidget> &coming()
    {
        static QPointer<QWidget> window;
        return window;
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
