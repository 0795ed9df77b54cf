#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

namespace TestSupport {

namespace {
std::shared_ptr<ScriptedPromptProvider> g_script;

class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { ResetScript(); }
};
}

void Install()
{
    ResetScript();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
}

ScriptedPromptProvider &Script()
{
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

void PressKeys(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, Qt::Key(key), modifiers);
}

void Activate(QWidget &window)
{
    window.activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != window.window(); ++i)
        QCoreApplication::processEvents();
}

}
