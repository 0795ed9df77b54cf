#include "core/RecordCard.h"

#include "core/DbFile.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/MDIfrmBike.h"
#include "core/RecordCounts.h"
#include "core/WindowRegistry.h"
#include "platform/data/DataControl.h"
#include "platform/ui/DeferredMessage.h"
#include "platform/ui/Prompt.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// "Store the changes made to this card?"
constexpr int StoreQuestion = 28095;
}

int RecordCard::s_closingForGood = 0;

RecordCard::RecordCard(const Setup &setup, QWidget *parent)
    : QWidget(parent), m_setup(setup), m_card(new QWidget(this)), m_cover(this, m_card)
{
    setObjectName(m_setup.formName);
    m_teller = new DeferredMessage(this);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto *main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);
    // Counter row: card number n of m.
    auto *title = new QHBoxLayout;
    auto *label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    title->addWidget(label1);
    m_data1 = new data::DataControl(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    m_data1->setMinimumWidth(170);
    title->addWidget(m_data1);
    auto *label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("Label2"));
    title->addWidget(label2);
    m_lblNumero = new QLabel(this);
    m_lblNumero->setObjectName(QStringLiteral("lblNumero"));
    m_lblNumero->setMinimumWidth(50);
    m_lblNumero->setFrameShape(QFrame::Panel);
    m_lblNumero->setFrameShadow(QFrame::Sunken);
    m_lblNumero->setAlignment(Qt::AlignCenter);
    title->addWidget(m_lblNumero);
    title->addStretch(1);

    auto *body = new QHBoxLayout;
    m_card->setObjectName(QStringLiteral("CardArea"));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_fields = new QWidget(m_card);
    m_fields->setObjectName(QStringLiteral("FieldArea"));
    auto *fieldLayout = new QVBoxLayout(m_fields);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_fields);
    cardLayout->addStretch(1);
    m_buttons = new QGridLayout;
    cardLayout->addLayout(m_buttons);
    body->addWidget(m_card, 1);
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("SideArea"));
    auto *sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_side);

    if (m_setup.counterBelow) {
        main->addLayout(body);
        main->addLayout(title);
    } else {
        main->addLayout(title);
        main->addLayout(body);
    }

    m_cmdAdd = addButton(QStringLiteral("cmdAdd"));
    m_cmdUpdate = addButton(QStringLiteral("cmdUpdate"));
    if (m_setup.modify)
        m_cmdModify = addButton(QStringLiteral("cmdModify"));
    m_cmdDelete = addButton(QStringLiteral("cmdDelete"));
    m_cmdRefresh = addButton(QStringLiteral("cmdRefresh"));
    m_cmdClose = addButton(QStringLiteral("cmdClose"));
    connect(m_cmdAdd, &QPushButton::clicked, this, &RecordCard::cmdAdd_Click);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &RecordCard::cmdUpdate_Click);
    if (m_cmdModify)
        connect(m_cmdModify, &QPushButton::clicked, this, &RecordCard::cmdModify_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &RecordCard::cmdDelete_Click);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &RecordCard::cmdRefresh_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &RecordCard::cmdClose_Click);
    connect(m_data1, &data::DataControl::Reposition, this, &RecordCard::Data1_Reposition);
    connect(m_data1, &data::DataControl::Kept, this, &RecordCard::tellKept);
    connect(m_data1, &data::DataControl::Error, this, [](int number, const QString &description, int *response) {
        // The shared message instead of the control's own.
        ShowDataError(VbError(number, description));
        *response = 0;
    });
}

RecordCard::~RecordCard()
{
    // The card class has run its closing steps (unloadOnce) by now; what is
    // left is a window deleted before it was loaded.
    m_unloaded = true;
}

QWidget *RecordCard::Control(const QString &name) const
{
    if (name == objectName())
        return const_cast<RecordCard *>(this);
    return findChild<QWidget *>(name);
}

QPushButton *RecordCard::addButton(const QString &name)
{
    const int index = m_buttons->count();
    auto *b = new QPushButton(m_card);
    b->setObjectName(name);
    m_buttons->addWidget(b, index / 4, index % 4);
    return b;
}

void RecordCard::bindField(QLineEdit *edit, const QString &field)
{
    m_bound.emplace_back(field, edit);
    m_data1->bind(edit, field);
}

void RecordCard::bindField(QComboBox *combo, const QString &field)
{
    m_bound.emplace_back(field, combo);
    m_data1->bind(combo, field);
}

void RecordCard::bindField(QPlainTextEdit *edit, const QString &field)
{
    // Tab and Shift+Tab leave a text box of the card, as they leave every
    // other box (and Ctrl+Tab types nothing there): a tab typed there would
    // be stored unseen.
    edit->setTabChangesFocus(true);
    m_bound.emplace_back(field, edit);
    m_data1->bind(edit, field);
}

void RecordCard::addRequired(QLineEdit *edit)
{
    m_required.push_back(edit);
    m_data1->setRequired(edit);
}

void RecordCard::addChecked(QLineEdit *box, FieldValidator::Filter filter, int maxLen, FieldValidator::Check check,
                            std::function<QString()> refusal)
{
    if (!refusal)
        refusal = [this, box, check, maxLen]() {
            return check == FieldValidator::Numeric
                       ? FormatLangString(GetLangString(28091), {fieldCaption(box), InterfaceNumber(maxLen)})
                       : FormatLangString(GetLangString(28090), {fieldCaption(box)});
        };
    m_refusals.emplace_back(box, std::move(refusal));
    m_data1->setTextCheck(box, [check, maxLen](const QString &text) { return FieldValidator::reads(check, text, maxLen); });
    FieldValidator *validator =
        FieldValidator::Install(box, filter, maxLen, [this, box, check, maxLen]() { leaveChecked(box, check, maxLen); });
    // A digit past the box's limit refuses what was typed there: the digits
    // before it read as a number the user never meant, which a move would
    // store. The box shows the record's value again, and the card tells why.
    validator->setOnLimit([this, box]() { m_data1->giveBack(box); });
}

QString RecordCard::fieldCaption(const QWidget *box) const
{
    QString text;
    for (const QLabel *l : findChildren<QLabel *>())
        if (l->buddy() == box)
            text = l->text();
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

void RecordCard::leaveChecked(QLineEdit *box, FieldValidator::Check check, int maxLen)
{
    // The box shows what the record holds: nothing to check. Blanks are left
    // for Confirm's required fields.
    const QString text = box->text();
    if (text == m_data1->loadedText(box) || !m_data1->keepStoredValues(box) || text.trimmed().isEmpty())
        return;
    FieldValidator::run(check, box, maxLen);
}

QString RecordCard::refusal(const QWidget *box) const
{
    for (const auto &[w, text] : m_refusals)
        if (w == box)
            return text();
    return GetLangString(m_setup.emptyOnModify);   // an emptied required box
}

void RecordCard::tellKept(const QList<QWidget *> &kept)
{
    QStringList texts;
    for (const QWidget *w : kept)
        if (const QString t = refusal(w); !texts.contains(t))
            texts << t;
    RefusalBeep();
    if (isVisible())
        kept.front()->setFocus();
    // Found by a move, a key or a focus change: told once that has finished.
    const QString text = texts.join(QLatin1Char('\n'));
    m_teller->tell(text, [text]() { MsgBox(text, Vb::Exclamation); });
}

QWidget *RecordCard::boundControl(const QString &field) const
{
    for (const auto &[name, w] : m_bound)
        if (name == field)
            return w;
    return nullptr;
}

QString RecordCard::shownText(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    return QString();
}

QString RecordCard::fieldText(const QString &field) const { return shownText(boundControl(field)); }

void RecordCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanels();
    fitFrame();   // a new language may have changed the card's size
}

void RecordCard::fitFrame()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub)
        return;
    sub->setMinimumSize(0, 0);
    sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    sub->setFixedSize(sub->sizeHint());
}

bool RecordCard::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !sub->isVisible())
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
    return QWidget::event(event);
}

void RecordCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (m_placed || !sub || !sub->mdiArea())
        return;
    // The first showing: centred in the workspace, at the card's size.
    m_placed = true;
    fitFrame();
    const QSize area = sub->mdiArea()->viewport()->size();
    sub->move(qMax(0, (area.width() - sub->width()) / 2), qMax(0, (area.height() - sub->height()) / 2));
}

// ---------------------------------------------------------------------------
// Loading and closing

void RecordCard::load()
{
    // Key preview: every widget of this window, including those created later
    // (a grid's cell editor), shows its keys to the window first.
    watch(this);

    UpdateControls();
    adjustSize();
    placePanels();
    try {
        CenterForm(this);
    } catch (const VbError &) {
    }
    loadSteps();
    m_data1->setDatabase(CurrentDb);
    m_data1->setRecordSource(m_setup.recordSource);
    m_data1->setRecordsetType(m_setup.recordsetType);
    m_data1->Refresh();
    try {
        m_recordTotal = CountRecords(m_data1->recordset());
    } catch (const VbError &) {
        m_recordTotal = 0;
    }
    setMainCommands(true);
    m_addMode = false;
    m_cmdUpdate->setEnabled(false);
    showCounter();
    m_counted = true;
    afterCount();
    restoreSettings();
    m_loaded = true;
}

void RecordCard::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void RecordCard::setMainCommands(bool enabled)
{
    MDIfrmBike *main = MDIfrmBike::instance();
    if (!main)
        return;
    for (const QString &k : m_setup.mainCommands)
        main->EnableCommand(k, enabled);
    if (!enabled)
        main->SetToolbar2Visible(true);
}

void RecordCard::closeEvent(QCloseEvent *event)
{
    // What was typed is stored or dropped as the user answers; Cancel, or a
    // store the card refuses, keeps the window open with it.
    if (m_loaded && !m_unloaded && !m_asked) {
        if (!settleTyping(s_closingForGood == 0)) {
            event->ignore();
            return;
        }
        m_asked = true;
    }
    unloadOnce();
    event->accept();
}

bool RecordCard::holdsTyping() const
{
    if (!m_loaded)
        return false;
    // A new record: anything shown other than what New put there.
    if (m_addMode)
        return m_data1->shownTexts() != m_newShown;
    // Without a record shown there is nothing a change could be stored in.
    return onRecord() && m_data1->dataChanged();
}

bool RecordCard::settleTyping(bool mayCancel)
{
    if (!holdsTyping())
        return true;
    // The field being typed in is left first, so its checks run now and not
    // as the question takes the keyboard; a slip is given back and told, as
    // any move would, and is nothing to ask about.
    QPointer<QWidget> had = QApplication::focusWidget();
    if (had && !isAncestorOf(had))
        had = nullptr;
    m_cmdClose->setFocus();
    m_data1->keepStoredValues();
    m_teller->showWaiting();
    if (!holdsTyping())
        return true;
    // The card asked about is the one in front.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea() && sub->isVisible())
        sub->mdiArea()->setActiveSubWindow(sub);
    const int answer = MsgBox(GetLangString(StoreQuestion), (mayCancel ? Vb::YesNoCancel : Vb::YesNo) + Vb::Question);
    if (answer == Vb::No)
        return true;
    if (answer != Vb::Yes) {
        if (mayCancel && had && isVisible() && had->isVisible() && had->isEnabled())
            had->setFocus();   // back where the user was typing
        return !mayCancel;
    }
    // Stored through Confirm's checks, which tell a refusal themselves.
    bool stored = false;
    if (m_addMode) {
        cmdUpdate_Click();
        stored = !m_addMode;
    } else {
        stored = storeChanges();
    }
    return stored || !mayCancel;
}

void RecordCard::unloadOnce()
{
    if (m_unloaded || !m_loaded)
        return;
    m_unloaded = true;
    // A window deleted without being closed has not asked yet: it asks now,
    // and cannot stay. What the user does not store is dropped.
    if (!m_asked)
        settleTyping(false);
    m_teller->showWaiting();   // the window goes: what was refused is told now
    onUnload();
    for (const QString &window : m_setup.closeWith) {
        try {
            WindowRegistry::Unload(window);
        } catch (const VbError &) {
        }
    }
    setMainCommands(false);
    saveSettings();
}

// ---------------------------------------------------------------------------
// Texts

void RecordCard::UpdateControls()
{
    for (const Text &t : m_setup.texts) {
        const QString s = GetLangString(t.number);
        const QString name = QLatin1String(t.control);
        if (name.isEmpty()) {
            setWindowTitle(s);
            continue;
        }
        if (applyText(name, s))
            continue;
        QWidget *w = Control(name);
        if (!w)
            continue;
        if (t.property == 'T')
            w->setToolTip(s);
        else if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(s);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(s);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(s);
    }
}

// ---------------------------------------------------------------------------
// Records

int RecordCard::recordPosition() const
{
    dao::RecordsetPtr rs = m_data1->recordset();
    try {
        if (!rs || m_recordTotal == 0 || rs->AtEOF() || rs->BOF())
            return 0;
        return RecordPosition(rs, m_recordTotal);
    } catch (const VbError &) {
        return 0;
    }
}

void RecordCard::showCounter()
{
    m_lblNumero->setText(QString::number(m_recordTotal));
    m_data1->setCaption(QString::number(recordPosition()));
}

bool RecordCard::findAdding() const
{
    return !m_cmdAdd->isEnabled();
}

bool RecordCard::addingCard() const
{
    return m_cmdUpdate->isEnabled() && !m_cmdAdd->isEnabled();
}

QWidget *RecordCard::firstMissing() const
{
    // A text of blanks is as empty as no text at all.
    for (QLineEdit *e : m_required)
        if (e->text().trimmed().isEmpty())
            return e;
    return nullptr;
}

void RecordCard::refuseMissing(int text)
{
    MsgBox(GetLangString(text), Vb::Information);
    // The keyboard goes where the card wants typing, as after any refusal,
    // whatever lent it the focus before (Close, as the card closed).
    if (QWidget *missing = firstMissing(); missing && isVisible() && missing->isEnabled())
        missing->setFocus(Qt::OtherFocusReason);
}

bool RecordCard::keyExists(const QString &value) const
{
    if (!CurrentDb || value.isEmpty() || m_setup.keyField.isEmpty())
        return false;
    // Bound, and compared as the key compares: without regard to case.
    dao::RecordsetPtr rs = CurrentDb->OpenRecordset(
        QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] = ?").arg(m_setup.keyField, m_setup.recordSource),
        dao::dbOpenSnapshot, 0, {value});
    const bool found = rs->RecordCount() > 0;
    rs->Close();
    return found;
}

void RecordCard::checkKeyOnLeave()
{
    if (!m_addMode || !m_keyEdit)
        return;
    // Called as the key field loses the focus: the name is refused now, and
    // told once the focus change has finished.
    try {
        if (keyExists(m_keyEdit->text())) {
            m_keyEdit->clear();
            const QString text = GetLangString(m_setup.duplicateKey);
            m_teller->tell([text]() { MsgBox(text, Vb::Exclamation); });
        }
    } catch (const VbError &e) {
        m_teller->tell([e]() { ShowDataError(e); });
    }
}

void RecordCard::setAddState(bool adding)
{
    m_addMode = adding;
    onAddStateChanged(adding);
}

bool RecordCard::onRecord() const
{
    try {
        const dao::RecordsetPtr rs = m_data1->recordset();
        return rs && !rs->AtEOF() && !rs->BOF();
    } catch (const VbError &) {
        return false;
    }
}

void RecordCard::Data1_Reposition()
{
    const bool onRow = onRecord();
    setAddState(false);
    m_cmdAdd->setEnabled(true);
    m_cmdDelete->setEnabled(onRow);
    m_cmdUpdate->setEnabled(false);
    if (m_cmdModify)
        m_cmdModify->setEnabled(true);
    showCounter();
    onReposition(onRow);
}

void RecordCard::cmdAdd_Click()
{
    try {
        m_data1->AddNew();
        setAddState(true);
        if (m_keyEdit)
            m_keyEdit->setFocus();
        m_cmdUpdate->setEnabled(true);
        m_cmdDelete->setEnabled(false);
        if (m_cmdModify)
            m_cmdModify->setEnabled(false);
        m_cmdAdd->setEnabled(false);
        m_data1->setEnabled(false);
        m_data1->setCaption(QString::number(m_recordTotal + 1));
        m_lblNumero->setText(QString::number(m_recordTotal + 1));
        m_newShown = m_data1->shownTexts();   // nothing typed yet
    } catch (const VbError &e) {
        ShowDataError(e);
        m_data1->setEnabled(true);
        m_data1->Refresh();
    }
}

void RecordCard::cmdUpdate_Click()
{
    if (!m_addMode)
        return;
    // A name refused as the click took the focus from it is told first; the
    // card stays to be corrected.
    if (m_teller->busy()) {
        m_teller->showWaiting();
        return;
    }
    // A slip in a box the focus never left is refused as leaving it would be.
    if (!m_data1->keepStoredValues()) {
        m_teller->showWaiting();
        return;
    }
    if (!requiredFilled()) {
        refuseMissing(m_setup.emptyOnAdd);
        return;
    }
    // The key check also runs here: the focus may never have left the key field.
    try {
        if (m_keyEdit && keyExists(m_keyEdit->text())) {
            m_keyEdit->clear();
            MsgBox(GetLangString(m_setup.duplicateKey), Vb::Exclamation);
            m_keyEdit->setFocus();
            return;
        }
        m_data1->UpdateRecord();
    } catch (const VbError &e) {
        // Nothing saved: the new card stays on screen to be corrected.
        ShowDataError(e);
        return;
    }
    ++m_recordTotal;
    setAddState(false);
    m_cmdUpdate->setEnabled(false);
    m_data1->setEnabled(true);
    try {
        dao::RecordsetPtr rs = m_data1->recordset();
        rs->SetBookmark(rs->LastModified());   // raises the reposition
    } catch (const VbError &e) {
        ShowDataError(e);
    }
    m_cmdDelete->setEnabled(true);
    if (m_cmdModify)
        m_cmdModify->setEnabled(true);
    m_cmdAdd->setEnabled(true);
}

void RecordCard::cmdModify_Click() { storeChanges(); }

bool RecordCard::storeChanges()
{
    bool stored = false;
    try {
        dao::RecordsetPtr rs = m_data1->recordset();
        if (!rs || rs->AtEOF() || rs->BOF())
            return false;
        if (!requiredFilled()) {
            refuseMissing(m_setup.emptyOnModify);
            return false;
        }
        // A slip still in a box is given back, told, and nothing is stored.
        if (!m_data1->keepStoredValues()) {
            m_teller->showWaiting();
            return false;
        }
        m_data1->UpdateRecord();
        stored = true;
        rs->SetBookmark(rs->LastModified());
    } catch (const VbError &e) {
        ShowDataError(e);
    }
    return stored;
}

QString RecordCard::deleteQuestion() const
{
    return FormatLangString(GetLangString(m_setup.deleteQuestion), {m_keyEdit ? m_keyEdit->text() : QString()});
}

void RecordCard::cmdDelete_Click()
{
    dao::RecordsetPtr rs = m_data1->recordset();
    try {
        if (!rs || rs->AtEOF() || rs->BOF()) {
            m_cmdDelete->setEnabled(false);
            return;
        }
    } catch (const VbError &) {
        return;
    }
    if (MsgBox(deleteQuestion(), Vb::OKCancel + Vb::Question + Vb::DefaultButton2) != Vb::OK)
        return;
    try {
        m_data1->UpdateControls();   // edits of the card being deleted are dropped
        rs->Delete();
        --m_recordTotal;
        m_lblNumero->setText(QString::number(m_recordTotal));
        if (rs->RecordCount() > 0) {
            rs->MoveNext();
            rs->MoveLast();
        } else {
            m_data1->Resync();   // the table is empty: the card shows nothing
        }
    } catch (const VbError &e) {
        ShowDataError(e);
    }
}

void RecordCard::cmdRefresh_Click()
{
    m_data1->setEnabled(true);
    m_data1->Refresh();
}

void RecordCard::cmdClose_Click() { close(); }

// ---------------------------------------------------------------------------
// Keys

namespace {
// A control where typing lands as text: a box, an editable list, a date's
// digits, a grid's cell editor.
bool TakesText(const QWidget *w)
{
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}
}

bool RecordCard::Form_KeyDown(int key)
{
    if (m_recordTotal <= 1 || m_addMode)
        return false;
    const int p = recordPosition();
    // A cell editor closes when the focus leaves it: the keyboard goes back to
    // its grid.
    QPointer<QWidget> had = QApplication::focusWidget();
    // In a box that takes text, Home and End also mean the ends of the text:
    // the keyboard is then left on the navigator's button of the same move,
    // also from a cell editor and under a panel (the navigator is never
    // covered), so what is typed next never lands unseen in the record moved
    // to, and Enter or Space there repeat the move, which changes nothing.
    // Page Up and Page Down keep it in its field, where the user went on to
    // edit.
    const bool leaveText = (key == Qt::Key_Home || key == Qt::Key_End) && TakesText(had);
    for (QWidget *w = had; w && w != this; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            had = view;
            break;
        }
    }
    if (leaveText)
        had = key == Qt::Key_Home ? m_data1->firstButton() : m_data1->lastButton();
    // The control lent the keyboard for the move, so the field's editing ends
    // (and its checks run) first: the navigator's button the keyboard goes
    // to, or Close.
    QWidget *lender = leaveText ? had.data() : m_cmdClose;
    auto go = [this, &had, lender](void (data::DataControl::*move)()) {
        lender->setFocus();
        // What is typed on the card's panels is settled first: a refusal keeps
        // the card, which tells it, and the key goes no further, so that it
        // does not move the control the user is sent back to correct. (The
        // move asks again and finds nothing left to settle.)
        if (!m_data1->mayLeave())
            return;
        (m_data1->*move)();
        // The keyboard goes back where it was, so the next key (Enter, Space)
        // reaches that control, never the Close button that lent the focus.
        if (had && had != lender && isAncestorOf(had) && lender->hasFocus() && had->isVisible() && had->isEnabled())
            had->setFocus();
    };
    // A key that moves the card does nothing more: a grid, a list or a text
    // box would otherwise act on it in the record moved to (a grid leaving
    // its new row, a list choosing another entry).
    switch (key) {
    case Qt::Key_PageUp:
        if (p < 2)
            return false;
        go(&data::DataControl::MovePrevious);
        return true;
    case Qt::Key_PageDown:
        if (p < 1 || p >= m_recordTotal)
            return false;
        go(&data::DataControl::MoveNext);
        return true;
    case Qt::Key_End:
        go(&data::DataControl::MoveLast);
        return true;
    case Qt::Key_Home:
        go(&data::DataControl::MoveFirst);
        return true;
    default:
        return false;
    }
}

bool RecordCard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        // A widget created later (a cell editor) is watched as well.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            watch(child);
        return false;
    }
    if (type == QEvent::KeyRelease) {
        m_lastKey = nullptr;   // the press it ends has been seen
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    // A dialog that has the card as its parent is a window of its own.
    if (type == QEvent::KeyPress && w && (w == this || isAncestorOf(w)) && isVisible()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // A key travelling up the parents is seen once.
        if (event == m_lastKey && ke->timestamp() == m_lastKeyTime)
            return false;
        m_lastKey = event;
        m_lastKeyTime = ke->timestamp();
        const int key = ke->key();
        // The key then goes on to the control as usual, unless it moved the
        // card or the card was kept where it is.
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End)
            && Form_KeyDown(key))
            return true;
        return previewKey(w, ke);
    }
    if (type == QEvent::FocusOut && watched == m_keyEdit)
        checkKeyOnLeave();
    return false;
}
