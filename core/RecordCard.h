#pragma once
// RecordCard: the frame of a card window, a child window that shows one record
// of a table at a time (climbs, routes, athletes, training and climb times).
//
// The frame owns what every card has:
// - the counter row: Label1, the data control Data1, Label2 and lblNumero
//   ("n of m"), above the card or below it (Setup::counterBelow);
// - the command buttons cmdAdd, cmdUpdate, cmdModify (Setup::modify), cmdDelete,
//   cmdRefresh, cmdClose, plus the card's own (addButton);
// - the browsing and adding states (AddMode, RecordTotal): New, Confirm Data,
//   Confirm Changes, Delete, Refresh, Close, the required-field check and the
//   duplicate-key check on leaving the key field while adding;
// - the window texts from a table of text numbers (UpdateControls);
// - the main window's commands while the card is open, the windows that close
//   with it, its settings section (the window's name);
// - a key preview scoped to this window (its own widgets, not the whole
//   application): Page Up / Page Down / Home / End move the record.
//
// A card class derives from it and, in its constructor:
//   1. builds its fields into fieldArea(), binding each (bindField), marking the
//      required ones (addRequired), the ones a check reads (addChecked) and the
//      key field (setKeyField); adds its buttons (addButton), fills sideArea()
//      and adds covering panels (addPanel; shown by showPanel, hidden by hidePanel);
//   2. calls load() last, which runs the loading steps and the hooks below.
// The most derived class calls unloadOnce() from its destructor, so a window
// deleted without being closed still runs its closing steps with every hook.
// A card that holds what was typed and not stored (holdsTyping) asks, as it
// closes, whether to store it: Yes stores through Confirm's own checks, No
// drops it, Cancel keeps the window open with it as typed.
//
// Hooks (all optional): loadSteps() before Data1 is bound; afterCount() once
// RecordTotal is known; restoreSettings()/saveSettings(); onReposition(onRow)
// after the frame's own reposition steps; onAddStateChanged(adding);
// deleteQuestion();
// applyText() for table entries that are not widgets; previewKey() for keys of
// the window before the focused control; onUnload() for closing steps.
#include "core/FindTarget.h"
#include "core/PanelCover.h"
#include "core/Validators.h"
#include "platform/dao/Dao.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class DeferredMessage;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QComboBox;
class QPlainTextEdit;

namespace data {
class DataControl;
}

class RecordCard : public QWidget, public FindTarget {
    Q_OBJECT
    Q_INTERFACES(FindTarget)
public:
    // One caption or tool tip of the window: text number, control name ("" is
    // the window title), 'C' caption or 'T' tool tip.
    struct Text {
        int number;
        const char *control;
        char property;
    };
    struct Setup {
        QString formName;                   // object name and settings section
        QString recordSource;               // table or query of Data1
        int recordsetType = dao::dbOpenTable;
        QString keyField;                   // checked for duplicates while adding ("" none)
        bool modify = true;                 // has cmdModify
        bool counterBelow = false;          // counter row below the card
        // Message texts.
        int deleteQuestion = 0;             // "%1" = the key field's text
        int emptyOnAdd = 0;
        int emptyOnModify = 0;
        int duplicateKey = 0;
        QStringList mainCommands;           // enabled on the main window while open
        QStringList closeWith;              // windows unloaded when the card closes
        std::vector<Text> texts;
    };

    explicit RecordCard(const Setup &setup, QWidget *parent = nullptr);
    ~RecordCard() override;

    const Setup &setup() const { return m_setup; }
    int RecordTotal() const { return m_recordTotal; }
    bool AddMode() const { return m_addMode; }
    data::DataControl *Data1() const { return m_data1; }
    // A control by its object name ("txtFields(0)", "cmdAdd" ...), for texts and tests.
    QWidget *Control(const QString &name) const;
    // The record's position shown by the counter (0 without a current record).
    int recordPosition() const;
    // The find dialog searches Data1 and, while a new record is entered (New
    // disabled), brings the card back to browsing first.
    data::DataControl *findDataControl() const override { return m_data1; }
    bool findAdding() const override;
    // True when the card holds what was typed and not stored: anything typed
    // on a new record, or a change to the record shown.
    bool holdsTyping() const;

    // While one lives, a closing card cannot stay open (the program goes
    // whatever is answered): the question about what it holds has no Cancel,
    // and what a store refuses is told, then dropped.
    class ClosingForGood {
    public:
        ClosingForGood() { ++s_closingForGood; }
        ~ClosingForGood() { --s_closingForGood; }
        ClosingForGood(const ClosingForGood &) = delete;
        ClosingForGood &operator=(const ClosingForGood &) = delete;
    };

public slots:
    // By-name command of the main window: every text in the current language.
    void UpdateControls();

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdClose_Click();

protected:
    // Building (constructor of the card class).
    QWidget *fieldArea() const { return m_fields; }
    QWidget *sideArea() const { return m_side; }
    // Fields and buttons: the area the panels cover.
    QWidget *cardArea() const { return m_card; }
    void bindField(QLineEdit *edit, const QString &field);
    void bindField(QComboBox *combo, const QString &field);
    void bindField(QPlainTextEdit *edit, const QString &field);
    QWidget *boundControl(const QString &field) const;
    QString fieldText(const QString &field) const;
    // The text a label, field, list or text box shows; "" for any other widget or none.
    static QString shownText(const QWidget *w);
    // A required box: Confirm refuses the card while it is empty, and an
    // emptied box is no change to store over what a stored record holds.
    void addRequired(QLineEdit *edit);
    // A box with a key filter and a check on leaving, whose text is stored
    // only where the check reads it. A slip (a text the check refuses) is no
    // change to store, nor is an emptied required box on a stored record:
    // leaving the box, a move, Confirm or closing gives it back what the
    // record holds (empty on a new record), beeps, puts the focus back in it
    // and tells `refusal` once. A digit typed past the filter's limit (a
    // whole number's digits, a time's characters) is such a refusal too, at
    // once: the box gets the record's value back, never the cut text.
    // Without a refusal of its own a number box
    // says, naming its label, that the field takes a number (Numeric: a whole
    // number of at most maxLen digits).
    void addChecked(QLineEdit *box, FieldValidator::Filter filter, int maxLen, FieldValidator::Check check,
                    std::function<QString()> refusal = {});
    // A field's name as a message gives it: the text of the label whose buddy
    // the box is, without access key and colon.
    QString fieldCaption(const QWidget *box) const;
    void setKeyField(QLineEdit *edit) { m_keyEdit = edit; }
    QLineEdit *keyEdit() const { return m_keyEdit; }
    // The window's one teller of what a callback refused (the key field's
    // focus-out, a card's own field checks): Confirm tells what waits in it
    // before it stores anything.
    DeferredMessage *teller() const { return m_teller; }
    QPushButton *addButton(const QString &name);
    // A panel that covers the card area when shown (hidden at first), shown
    // over the card and hidden through the card's cover (core/PanelCover.h):
    // what a panel covers is out of the keyboard's reach, showing puts the
    // keyboard on the panel's first control, and hiding the last panel gives
    // it back to the control of the card that opened it.
    void addPanel(QWidget *panel) { m_cover.add(panel); }
    void showPanel(QWidget *panel) { m_cover.show(panel); }
    void hidePanel(QWidget *panel) { m_cover.hide(panel); }
    void load();
    void unloadOnce();

    QPushButton *cmdAdd() const { return m_cmdAdd; }
    QPushButton *cmdUpdate() const { return m_cmdUpdate; }
    QPushButton *cmdModify() const { return m_cmdModify; }
    QPushButton *cmdDelete() const { return m_cmdDelete; }
    QPushButton *cmdRefresh() const { return m_cmdRefresh; }
    QPushButton *cmdClose() const { return m_cmdClose; }
    QLabel *lblNumero() const { return m_lblNumero; }
    void placePanels() { m_cover.place(); }
    // False until load() has counted the records and shown the count (the
    // reposition of the loading runs before).
    bool counted() const { return m_counted; }
    // True while a new record is being entered as the buttons show it.
    bool addingCard() const;

    // Hooks.
    virtual void loadSteps() {}
    virtual void afterCount() {}
    virtual void restoreSettings() {}
    virtual void saveSettings() {}
    virtual void onReposition(bool onRow) { Q_UNUSED(onRow); }
    virtual void onAddStateChanged(bool adding) { Q_UNUSED(adding); }
    virtual QString deleteQuestion() const;
    // The first required control left empty, where a refusal to store sends
    // the keyboard; nullptr when every required field is filled.
    virtual QWidget *firstMissing() const;
    virtual bool applyText(const QString &control, const QString &text) { Q_UNUSED(control); Q_UNUSED(text); return false; }
    // A key pressed anywhere in the window before its control sees it; true
    // consumes it. Called once per key, after the navigation keys were acted on.
    virtual bool previewKey(QWidget *target, QKeyEvent *key) { Q_UNUSED(target); Q_UNUSED(key); return false; }
    virtual void onUnload() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Moves the card for Page Up/Down, Home and End; true when the key is
    // taken: the card moved, or was kept on its record by what is typed on it.
    bool Form_KeyDown(int key);
    bool requiredFilled() const { return !firstMissing(); }
    // Confirm's refusal of a card with a required field left empty: told, and
    // the keyboard goes to that field.
    void refuseMissing(int text);
    void Data1_Reposition();
    void setAddState(bool adding);
    // Whether Data1 stands on a stored record (not at an end, not empty).
    bool onRecord() const;
    // Confirm Changes: true when the record shown was stored; a refusal is told.
    bool storeChanges();
    // Asks whether to store what the card holds typed and does as answered;
    // false keeps the window open (Cancel, or a store refused where the
    // closing may wait).
    bool settleTyping(bool mayCancel);
    bool keyExists(const QString &value) const;
    void checkKeyOnLeave();
    // Leaving a checked box: a slip or an emptied stored value is given back
    // and told; a text the check reads is written as the check writes it.
    void leaveChecked(QLineEdit *box, FieldValidator::Check check, int maxLen);
    // Tells, once, why each box the data control gave back was not stored.
    void tellKept(const QList<QWidget *> &kept);
    QString refusal(const QWidget *box) const;
    void showCounter();
    void setMainCommands(bool enabled);
    void watch(QObject *object);
    // In a workspace: the frame around the card has no minimise and maximise
    // buttons and keeps the card's fixed size.
    void fitFrame();

    Setup m_setup;
    data::DataControl *m_data1 = nullptr;
    QLabel *m_lblNumero = nullptr;
    QWidget *m_card = nullptr;       // fields and buttons: the area panels cover
    QWidget *m_fields = nullptr;
    QWidget *m_side = nullptr;
    QGridLayout *m_buttons = nullptr;
    QPushButton *m_cmdAdd = nullptr, *m_cmdUpdate = nullptr, *m_cmdModify = nullptr;
    QPushButton *m_cmdDelete = nullptr, *m_cmdRefresh = nullptr, *m_cmdClose = nullptr;
    std::vector<QLineEdit *> m_required;
    std::vector<std::pair<const QWidget *, std::function<QString()>>> m_refusals;
    QLineEdit *m_keyEdit = nullptr;
    DeferredMessage *m_teller = nullptr;
    PanelCover m_cover;
    std::vector<std::pair<QString, QWidget *>> m_bound;

    int m_recordTotal = 0;
    bool m_addMode = false;
    bool m_loaded = false;
    bool m_counted = false;
    bool m_placed = false;
    bool m_unloaded = false;
    bool m_asked = false;            // the closing has settled what was typed
    QStringList m_newShown;          // what the bound controls showed as New started
    static int s_closingForGood;
    const QEvent *m_lastKey = nullptr;
    ulong m_lastKeyTime = 0;
};
