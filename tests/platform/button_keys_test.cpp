// Enter presses the focused button of any window, as Space does: a button of
// a plain window (a card), and a dialog's button made non-default so that
// Enter in a field does not press it. Keys go where the keyboard focus is.
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(ButtonKeys, EnterPressesTheFocusedButtonOfEveryWindow)
{
    QWidget window;   // a card: no dialog above its buttons
    auto *field = new QLineEdit(&window);
    auto *plain = new QPushButton(QStringLiteral("Confirm"), &window);
    auto *tool = new QToolButton(&window);
    tool->setFocusPolicy(Qt::StrongFocus);
    auto *check = new QCheckBox(&window);
    auto *layout = new QHBoxLayout(&window);
    for (QWidget *w : std::initializer_list<QWidget *>{field, plain, tool, check})
        layout->addWidget(w);
    QDialog dialog;
    auto *quiet = new QPushButton(QStringLiteral("Cancel"), &dialog);
    quiet->setAutoDefault(false);
    auto *dialogDefault = new QPushButton(QStringLiteral("OK"), &dialog);
    dialogDefault->setDefault(true);
    (new QHBoxLayout(&dialog))->addWidget(quiet);
    dialog.layout()->addWidget(dialogDefault);

    int plainClicks = 0, toolClicks = 0, quietClicks = 0, defaultClicks = 0;
    QObject::connect(plain, &QPushButton::clicked, [&] { ++plainClicks; });
    QObject::connect(tool, &QToolButton::clicked, [&] { ++toolClicks; });
    QObject::connect(quiet, &QPushButton::clicked, [&] { ++quietClicks; });
    QObject::connect(dialogDefault, &QPushButton::clicked, [&] { ++defaultClicks; });

    auto press = [](QWidget &top, QWidget *focus, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    bool repeat = false) {
        top.show();
        TestSupport::Activate(top);
        focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QKeyEvent down(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, QString(), repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    };
    press(window, plain, Qt::Key_Return);
    press(window, plain, Qt::Key_Enter, Qt::KeypadModifier);
    press(window, plain, Qt::Key_Return, Qt::NoModifier, true);   // a key held down presses once
    press(window, plain, Qt::Key_Return, Qt::ControlModifier);    // not a plain Enter
    press(window, plain, Qt::Key_Space);
    EXPECT_EQ(plainClicks, 3);
    press(window, tool, Qt::Key_Return);
    EXPECT_EQ(toolClicks, 1);
    press(window, check, Qt::Key_Return);   // a choice, not a button
    EXPECT_FALSE(check->isChecked());
    plain->setEnabled(false);
    press(window, field, Qt::Key_Return);
    EXPECT_EQ(plainClicks, 3);
    window.hide();

    press(dialog, quiet, Qt::Key_Return);
    EXPECT_EQ(quietClicks, 1);
    EXPECT_EQ(defaultClicks, 0) << "the focused button is pressed, not the dialog's default";
    press(dialog, dialogDefault, Qt::Key_Return);
    EXPECT_EQ(defaultClicks, 1) << "Qt's own press, once";
}
