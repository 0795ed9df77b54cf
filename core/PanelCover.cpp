#include "core/PanelCover.h"

#include <QApplication>
#include <QSizePolicy>
#include <QWidget>

#include <algorithm>

PanelCover::PanelCover(QWidget *window, QWidget *card) : m_window(window), m_card(card) {}

PanelCover::~PanelCover() { QObject::disconnect(m_watch); }

void PanelCover::add(QWidget *panel)
{
    panel->setParent(m_window);
    panel->hide();
    m_panels.push_back(panel);
    if (m_panels.size() > 1)
        return;
    // Covered, the card is hidden under the panel and keeps its room.
    QSizePolicy policy = m_card->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_card->setSizePolicy(policy);
    m_watch = QObject::connect(qApp, &QApplication::focusChanged, m_window,
                               [this](QWidget *old, QWidget *now) { keepKeyboardOff(old, now); });
}

QWidget *PanelCover::firstControl(QWidget *panel)
{
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel && panel->isAncestorOf(w); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(panel)
            && !w->focusProxy())
            return w;
    return nullptr;
}

void PanelCover::show(QWidget *panel)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && m_card->isAncestorOf(focus))
        m_opener = focus;
    m_panelOnTop = panel;
    place();
    panel->show();
    panel->raise();
    // The keyboard goes to the panel before the card beneath is hidden, so
    // it passes through no other control on the way.
    if (QWidget *first = firstControl(panel))
        first->setFocus(Qt::OtherFocusReason);
    m_card->hide();
}

void PanelCover::hide(QWidget *panel)
{
    if (panel->isHidden())
        return;
    const QWidget *focus = QApplication::focusWidget();
    const bool hadKeyboard = focus && (focus == panel || panel->isAncestorOf(focus));
    const bool stillCovered = std::any_of(m_panels.begin(), m_panels.end(),
                                          [panel](const QWidget *p) { return p != panel && !p->isHidden(); });
    if (!stillCovered) {
        m_card->show();
        if (hadKeyboard && m_opener && m_opener->isVisible() && m_opener->isEnabled())
            m_opener->setFocus(Qt::OtherFocusReason);
        m_opener = nullptr;
    }
    panel->hide();
}

void PanelCover::place()
{
    // The panels lie over the card, beside the counter row.
    const QRect r = m_card->geometry();
    for (QWidget *p : m_panels) {
        p->setGeometry(r);
        p->raise();
    }
}

void PanelCover::keepKeyboardOff(QWidget *old, QWidget *now)
{
    if (!now || !m_card->isHidden() || !m_card->isAncestorOf(now))
        return;
    // A move lends the keyboard to Close to end an edit, a refusal sends it
    // to its box: under a panel the keyboard goes back where it was, or else
    // to the panel on top.
    if (old && old != now && m_window->isAncestorOf(old) && !m_card->isAncestorOf(old) && old->isVisible()
        && old->isEnabled()) {
        old->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *panel = m_panelOnTop;
    if (!panel || panel->isHidden()) {
        const auto shown = std::find_if(m_panels.begin(), m_panels.end(), [](const QWidget *p) { return !p->isHidden(); });
        panel = shown == m_panels.end() ? nullptr : *shown;
    }
    if (!panel)
        return;
    QWidget *target = panel->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        target = firstControl(panel);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        now->clearFocus();
}
