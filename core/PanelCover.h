#pragma once
// The panels laid over a record card's fields and buttons (the samples, the
// information of the climbs and routes cards), and what they keep from the
// keyboard.
//
// While a panel covers the card, the card area beneath is hidden (keeping its
// room), so nothing under the panel is in the Tab chain or pressed by a key;
// and a focus code gives to a control under it (a move lending the keyboard
// to Close, a refusal sending it to its box) goes back where it was, or else
// to the panel on top. A panel takes the keyboard on its first control as it
// opens; hiding the last panel gives it back to the control of the card that
// had it when the first one opened (the panel's button).
//
// The cover watches the application's focus changes while it has panels. It
// is a member of the card, so the watch is dropped as the card's destruction
// begins: a window deleted while active loses the keyboard only in ~QWidget,
// after the card's parts are gone.
#include <QMetaObject>
#include <QPointer>

#include <vector>

class QWidget;

class PanelCover {
public:
    // window: the card; card: the area of its fields and buttons that the
    // panels lie over.
    PanelCover(QWidget *window, QWidget *card);
    ~PanelCover();
    PanelCover(const PanelCover &) = delete;
    PanelCover &operator=(const PanelCover &) = delete;

    // A panel of the window, hidden until show().
    void add(QWidget *panel);
    void show(QWidget *panel);
    void hide(QWidget *panel);
    // Lays every panel over the card area (its place and size changed).
    void place();
    // The first control of a panel that Tab reaches (nullptr when none).
    static QWidget *firstControl(QWidget *panel);

private:
    // Code gave the keyboard to a control under a panel: it goes back.
    void keepKeyboardOff(QWidget *old, QWidget *now);

    QWidget *m_window;
    QWidget *m_card;
    std::vector<QWidget *> m_panels;
    QPointer<QWidget> m_opener;      // had the keyboard when the card was covered
    QPointer<QWidget> m_panelOnTop;  // the panel shown last
    QMetaObject::Connection m_watch;
};
