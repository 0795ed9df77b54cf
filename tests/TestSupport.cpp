/*
 * Keeps one scripted prompt provider per test in g_script and installs it as the prompt provider.
 * A gtest listener added by Install replaces the provider at the start of each test. The input
 * helpers send keys and clicks through QTest, either to the focus widget or to the window that has
 * the keyboard. After each input they call RunQueued so that what the handlers posted runs before
 * the next input.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace TestSupport {

namespace {
std::shared_ptr<ScriptedPromptProvider> g_script;

class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { ResetScript(); }
};
}

void Install()
{
    // Resetting here installs a provider at once, before the listener's first OnTestStart.
    ResetScript();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
}

ScriptedPromptProvider &Script()
{
    // Creates a provider on first use if none has been installed yet.
    if (!g_script)
        ResetScript();
    return *g_script;
}

ScriptedPromptProvider &ResetScript()
{
    g_script = std::make_shared<ScriptedPromptProvider>();
    SetPromptProvider(g_script);
    return *g_script;
}

void RunQueued()
{
    // A message is queued in two hops, behind what the view queued with it.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

void Activate(QWidget &window)
{
    window.activateWindow();
    // Waits up to 50 event rounds for the window's top level to become the active window; it
    // returns without failing if that never happens.
    for (int i = 0; i < 50 && QApplication::activeWindow() != window.window(); ++i)
        QCoreApplication::processEvents();
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // ASSERT_NE returns only from this function, so the calling test goes on after the failure is
    // recorded.
    ASSERT_NE(target, nullptr) << "no window has the keyboard for key " << key;
    QTest::keyClick(target, key, mods);
    RunQueued();
}

void TypeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard for " << QString(c).toStdString();
        // toLatin1 gives 0 for a character outside Latin-1.
        QTest::keyClick(focus, c.toLatin1());
        RunQueued();
    }
}

namespace {
QWindow *KeyboardWindow()
{
    // Tries the focus window first, then the native window of the active widget window; the result
    // may still be null.
    QWindow *window = QGuiApplication::focusWindow();
    if (!window && QApplication::activeWindow())
        window = QApplication::activeWindow()->windowHandle();
    return window;
}
}

void DesktopKey(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWindow *window = KeyboardWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard for key " << key;
    QTest::keyClick(window, key, mods);
    RunQueued();
}

void DesktopKeys(const QString &text)
{
    for (const QChar c : text) {
        QWindow *window = KeyboardWindow();
        ASSERT_NE(window, nullptr) << "no window has the keyboard for " << QString(c).toStdString();
        QTest::keyClick(window, c.toLatin1());
        RunQueued();
    }
}

void ClickCell(QTableView *grid, const QModelIndex &cell)
{
    // visualRect is in viewport coordinates, so a cell scrolled out of view gives a point outside
    // the viewport.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    RunQueued();
}

void ClickRowHeader(QTableView *grid, int row)
{
    QHeaderView *header = grid->verticalHeader();
    // The point is the horizontal middle of the header and the vertical middle of the row's
    // section, in the header viewport's coordinates.
    const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    RunQueued();
}

}
