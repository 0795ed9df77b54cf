// The panel cover on a window of plain widgets: while it lives, the keyboard
// that code gives to a control under its panels goes back; once it is gone it
// watches the window's focus no more.
#include "TestSupport.h"
#include "core/PanelCover.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

// A card's cover goes as the card's destruction begins, while the window
// still stands: a card deleted as the active window loses the keyboard only
// later, in ~QWidget. A focus change then reaches nothing of the cover. (The
// cover lives in storage that outlasts it here, so a watch left behind runs
// on what it left and acts where it should not.)
TEST(PanelCoverWatch, OnceGoneItActsOnNoFocusChange)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *card = new QWidget(&window);
    auto *field = new QLineEdit(card);
    auto *beside = new QPushButton(QStringLiteral("beside"), &window);   // as the navigator beside the card
    layout->addWidget(card);
    layout->addWidget(beside);
    auto *panel = new QWidget;
    auto *panelField = new QLineEdit(panel);
    (void)new QVBoxLayout(panel);
    panel->layout()->addWidget(panelField);

    std::optional<PanelCover> cover(std::in_place, &window, card);
    cover->add(panel);
    window.show();
    TestSupport::Activate(window);
    cover->show(panel);
    ASSERT_TRUE(card->isHidden());
    ASSERT_EQ(QApplication::focusWidget(), panelField);

    // While it lives, a field under the panel given the keyboard by code
    // gives it back to the control that had it.
    beside->setFocus();
    field->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), beside);

    cover.reset();
    beside->setFocus();
    field->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), field) << "the gone cover still watched the focus";
}
