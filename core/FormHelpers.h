#pragma once
// Small services every window uses beside the main window: its place on the
// screen, a flat toolbar, a frame that grows to fit its texts and the
// by-name commands.
#include <QPoint>

class QObject;
class QToolBar;
class QWidget;

// Places a window a little above the centre of the screen.
void CenterForm(QWidget *frm);
// Where a window stands, as its place is kept: for a window of its own, where
// its inside (below the title bar, within the border) stands on the screen;
// for a window inside another (a workspace frame), its place there. A window
// put back at that place (PutWindowAt) stands where it stood, with or without
// a window manager: the framed place of a window of its own is known only
// once the window manager has framed it, which is after the window is shown,
// so a framed place taken again before would put the frame's corner where the
// inside was, and the window would creep by its frame at each opening.
QPoint WindowPlace(const QWidget *window);
// Puts the window at a place WindowPlace gave, its size unchanged (a window
// not sized yet still takes its own size as it is shown).
void PutWindowAt(QWidget *window, const QPoint &place);
// Gives a toolbar flat buttons without divider or handle.
void SetFlatToolbar(QToolBar *tb);
// Lets the child window holding form grow so that none of its texts is cut
// (after a change of language). It never shrinks.
void GrowFrameToFit(QWidget *form);
// Calls a by-name command (a slot without arguments) on a window. Returns
// false when the window has no such command.
bool CallByName(QObject *window, const char *method);
