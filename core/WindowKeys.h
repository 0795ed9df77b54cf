#pragma once
// The shortcuts of a child window's own menu answer as soon as the window is
// the active one, whatever has the focus inside it: one of its controls, the
// workspace frame around it (where the focus rests when a window opens with
// no control that takes it, as the drawing windows do), or nothing at all.
class QAction;
class QWidget;

namespace WindowKeys {

// Adds `action`, one of `window`'s commands, to the window with its shortcut
// heard in the whole window.
void Add(QWidget *window, QAction *action);

// The shortcut of `action` reaches it even while `control` has the focus,
// where the control would take those keys for its own use (a text box's
// Ctrl+C, its own copy).
void Claim(QWidget *control, QAction *action);

} // namespace WindowKeys
