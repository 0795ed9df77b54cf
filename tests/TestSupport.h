#pragma once
#include "CoreTestSupport.h"
#include "platform/ui/Prompt.h"

#include <QLocale>
#include <QString>
#include <QWidget>

class QModelIndex;
class QTableView;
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

// Keys as a user presses them: each goes to the widget that has the keyboard
// focus (QApplication::focusWidget(), shortcuts first, as the desktop hands a
// key on), or to the active window when no widget has it, and what the
// windows queued after it runs before the next one. A test fails where no
// window has the keyboard.
void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Each character of text as a key press (letters, digits and marks).
void TypeKeys(const QString &text);
// Keys as the desktop hands them to the program: to the window that has the
// keyboard, through Qt's own routing, so a shortcut, a menu bar's letter and
// an open menu take them as they take a user's keys. A test fails where no
// window has the keyboard.
void DesktopKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void DesktopKeys(const QString &text);
// A click of the mouse on a grid's cell, or on a row's header (which selects
// the row), as a user's click.
void ClickCell(QTableView *grid, const QModelIndex &cell);
void ClickRowHeader(QTableView *grid, int row);

}
