/*
 * Builds the shared frame around a drawing window and prints its picture. LayOut makes the
 * vertical layout whose menu bar holds one option menu. AddItem fills that menu with named
 * commands, each registered with the window's key handling and kept by name in the caller's table.
 * Print sends the frame's picture through the shared printer and abandons the document if a
 * VbError is raised.
 */
#include "profile/DrawingWindow.h"

#include "core/WindowKeys.h"
#include "platform/error/VbError.h"
#include "platform/print/Printer.h"
#include "platform/ui/Feedback.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace DrawingWindow {

QWidget *Outer(QWidget *window)
{
    // A window placed in a workspace has a QMdiSubWindow as its parent, and that frame, not the
    // window, carries the size and place.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

QVBoxLayout *LayOut(QWidget *window, QMenuBar *&menuBar, QMenu *&menu)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(6, 0, 6, 0);
    outer->setSpacing(4);
    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Kept inside the window rather than moved to a platform-wide menu bar, so each drawing window
    // shows its own menu.
    menuBar->setNativeMenuBar(false);
    // The title is left empty here, and the caller sets it in its own language later
    // (frmAltimetria does so in UpdateControls).
    menu = menuBar->addMenu(QString());
    menu->setObjectName(QStringLiteral("mnuOption"));
    outer->setMenuBar(menuBar);
    return outer;
}

QAction *AddItem(QWidget *window, QMenu *menu, QHash<QString, QAction *> &items, const char *name,
                 const QKeySequence &keys, const std::function<void()> &handler)
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    WindowKeys::Add(window, a);
    QObject::connect(a, &QAction::triggered, window, handler);
    items.insert(QString::fromLatin1(name), a);
    return a;
}

QStatusBar *NewStatusBar(QWidget *window)
{
    auto *status = new QStatusBar(window);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    return status;
}

void Print(const DrawingFrame &frame, const QString &documentName)
{
    Printer &printer = SharedPrinter();
    // A cancelled choice ends printing before any document is begun.
    if (!printer.ChooseOutput(documentName))
        return;
    try {
        const QImage &image = frame.Picture1()->Image();
        // Held at 1 or more, so a null or empty image still gives Scale a non-zero area, and
        // PaintPicture fills exactly that area.
        const double w = qMax(1, image.width()), h = qMax(1, image.height());
        printer.Scale(0, 0, w, h);
        printer.PaintPicture(image, 0, 0, w, h);
        printer.EndDoc();
    } catch (const VbError &e) {
        printer.KillDoc();
        if (e.Number() != VbErr::CancelError)
            ShowDataError(e);
    }
}

} // namespace DrawingWindow
