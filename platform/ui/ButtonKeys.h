#pragma once
// Enter presses the focused button, as Space does, in every window of the
// program: cards, lists, tools and dialogs alike.
//
// Qt's push button takes Enter only as a default button: the buttons of a
// dialog are (auto-default), a button of any other window (a card in the
// workspace) is not, and neither is a dialog's button made non-default so that
// Enter typed in a field does not press it. Enter on such a button, focused by
// Tab, did nothing. One filter on the application gives every push button and
// tool button that has the keyboard focus the key; where Qt already presses
// the button itself it is left to Qt.
class QCoreApplication;

namespace ui {

// Installs the filter on the application once (a second call does nothing).
void InstallButtonKeys(QCoreApplication *app);

}
