/*
 * Shows real QMessageBox dialogs for the span of one test. The constructor removes the current
 * prompt provider by setting none, and the destructor puts the old one back. A 20 ms timer
 * meanwhile looks for a visible modal message box, records its text, calls onShown and closes the
 * box in the chosen way. Pump and PumpUntil let the event loop run, flushing deferred deletes,
 * either for a fixed time or until a condition holds.
 */
#include "RealDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace TestSupport {

const char *CloseByName(CloseBy how)
{
    switch (how) {
    case CloseBy::Enter: return "Enter";
    case CloseBy::Escape: return "Escape";
    case CloseBy::Space: return "Space";
    case CloseBy::Click: return "Click";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

// Setting nullptr returns the provider that was in place, which is stored in m_old so the
// destructor can restore it.
RealMessageBoxes::RealMessageBoxes(CloseBy how) : m_how(how), m_old(SetPromptProvider(nullptr))
{
    // The box runs its own modal loop, which blocks the test, but timer events are still delivered
    // inside that loop, so polling is what finds the box.
    QObject::connect(&m_timer, &QTimer::timeout, [this]() { closeOpenBox(); });
    m_timer.start(20);
}

RealMessageBoxes::~RealMessageBoxes() { SetPromptProvider(m_old); }

void RealMessageBoxes::closeOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    texts << box->text();
    if (onShown)
        onShown();
    QWidget *focus = QApplication::focusWidget();
    // The key goes to the widget inside the box that has the focus, or to the box itself when the
    // focus lies elsewhere.
    QWidget *target = focus && box->isAncestorOf(focus) ? focus : box;
    switch (m_how) {
    case CloseBy::Enter: QTest::keyClick(target, Qt::Key_Return); break;
    case CloseBy::Escape: QTest::keyClick(target, Qt::Key_Escape); break;
    case CloseBy::Space: {
        // Space presses the button that has the focus, as on a real screen.
        QAbstractButton *button = qobject_cast<QAbstractButton *>(focus);
        if (!button || !box->isAncestorOf(button)) {
            // When no button in the box has the focus, the default button, or failing that the
            // first button, is given the focus so that Space presses it.
            button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            button->setFocus(Qt::OtherFocusReason);
        }
        QTest::keyClick(button, Qt::Key_Space);
        break;
    }
    case CloseBy::Click: {
        QAbstractButton *button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    }
    }
}

void PumpUntil(const std::function<bool()> &done, int maxMilliseconds)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < maxMilliseconds) {
        // Each round runs events for up to 10 ms and then flushes posted DeferredDelete events,
        // which processEvents alone does not deliver.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One more default Pump after the condition holds, so that a message raised right after it is
    // seen too.
    Pump();
}

void Pump(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}
