#pragma once
#include "CoreTestSupport.h"
#include "platform/ui/Prompt.h"

#include <QLocale>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace TestSupport {

// Installs a fresh scripted prompt provider before every test.
void Install();

// The scripted provider installed for the current test.
ScriptedPromptProvider &Script();
// Installs a new scripted provider and returns it.
ScriptedPromptProvider &ResetScript();

// Runs the calls the windows have queued: a message a grid or a field decided
// inside its own callback is shown once that callback is done.
void RunQueued();

// Makes a shown window the active one, as the desktop does when the user
// brings it forward, and returns once it is.
void Activate(QWidget &window);

// Presses keys as a user does: where the keyboard focus is, or to the active
// window when no widget has it. Shortcuts are looked up as for real keys.
void PressKeys(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}
