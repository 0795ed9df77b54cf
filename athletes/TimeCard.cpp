#include "athletes/TimeCard.h"

#include "core/DbFile.h"
#include "core/Globals.h"
#include "core/LangClient.h"
#include "core/Validators.h"
#include "platform/data/DataControl.h"
#include "platform/data/DatePicker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {
dao::RecordsetPtr &PlacesRs(const TimeCards::Config &c)
{
    return c.kind == TimeCards::Kind::Climb ? ClimbsRs : RoutesRs;
}

dao::RecordsetPtr &TimesRs(const TimeCards::Config &c)
{
    return c.kind == TimeCards::Kind::Climb ? ClimbTimesRs : TrainingTimesRs;
}

RecordCard::Setup TimeSetup(const TimeCards::Config &c)
{
    RecordCard::Setup s;
    s.formName = c.formName;
    // The query text the main window opened the times with, in date order.
    const dao::RecordsetPtr &times = TimesRs(c);
    s.recordSource = times ? times->Name() : QStringLiteral("SELECT * FROM [%1] ORDER BY Data").arg(c.table);
    s.recordsetType = dao::dbOpenDynaset;
    s.modify = false;
    s.counterBelow = true;
    s.deleteQuestion = c.deleteQuestion;
    s.emptyOnAdd = c.incomplete;
    s.emptyOnModify = c.incomplete;
    for (const TimeCards::Config::Text &t : c.texts)
        s.texts.push_back({t.number, t.control, t.property});
    return s;
}

// The time as the user's settings write it; stored as the time of day it reads as.
data::TextFormat TimeOfDayFormat()
{
    data::TextFormat f;
    f.toText = [](const QVariant &v) {
        QTime t = v.toTime();
        if (!t.isValid())
            t = QTime::fromString(v.toString(), Qt::ISODate);
        return t.isValid() ? FormatTimeOfDay(t) : v.toString();
    };
    f.toValue = [](const QString &text) -> QVariant {
        QTime t;
        if (ParseDateTime(text, &t))
            return t;
        return text;   // the database refuses it with its own error
    };
    return f;
}

bool Listed(const QComboBox *c)
{
    return c->findText(c->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}
}

TimeCard::TimeCard(const TimeCards::Config &config, QWidget *parent)
    : RecordCard(TimeSetup(config), parent), m_cfg(config)
{
    Data1()->setObjectName(m_cfg.dataName);
    auto *box = new QWidget(fieldArea());
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    auto add = [&](int label, QWidget *w) {
        auto *l = new QLabel(box);
        l->setObjectName(QStringLiteral("lblLabels(%1)").arg(label));
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    auto combo = [&](const char *name, const QString &field) {
        auto *c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(220);
        bindField(c, field);
        return c;
    };
    m_athlete = combo("cmbIDPers", QStringLiteral("IDPersonale"));
    m_place = combo("cmbIDPercorso", QStringLiteral("IDPercorso"));
    m_date = new data::DatePicker(box);
    m_date->setObjectName(QStringLiteral("ccrpDtp1"));
    Data1()->bind(m_date, QStringLiteral("Data"));
    m_time = new QLineEdit(box);
    m_time->setObjectName(QStringLiteral("txtFields(3)"));
    Data1()->bind(m_time, QStringLiteral("Tempo"), TimeOfDayFormat());
    add(0, m_athlete);
    add(1, m_place);
    add(2, m_date);
    add(3, m_time);
    if (m_cfg.gears) {
        auto gear = [&](int index, const QString &field) {
            auto *e = new QLineEdit(box);
            e->setObjectName(QStringLiteral("txtFields(%1)").arg(index));
            e->setMaximumWidth(60);
            bindField(e, field);
            add(index, e);
            return e;
        };
        m_front = gear(4, QStringLiteral("Anteriore"));
        m_rear = gear(5, QStringLiteral("Posteriore"));
    }
    // The time and the gears: a text the field cannot read, or an emptied
    // one, never replaces what a stored row holds.
    addRequired(m_time);
    addChecked(m_time, FieldValidator::Time, 0, FieldValidator::TimeCheck,
               [this]() { return GetLangString(m_cfg.timeRefused); });
    for (QLineEdit *gear : {m_front, m_rear}) {
        if (!gear)
            continue;
        addRequired(gear);
        addChecked(gear, FieldValidator::Integer, 2, FieldValidator::Numeric,
                   [this, gear]() { return FormatLangString(GetLangString(m_cfg.gearRefused), {fieldCaption(gear)}); });
    }
    grid->setColumnStretch(1, 1);
    fieldArea()->layout()->addWidget(box);

    // The note panel, to the right of the fields.
    m_note = new QPlainTextEdit(sideArea());
    m_note->setObjectName(QStringLiteral("txtDesc"));
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setMinimumWidth(220);
    m_note->setMaximumHeight(160);
    m_note->hide();
    bindField(m_note, QStringLiteral("Note"));
    static_cast<QVBoxLayout *>(sideArea()->layout())->addWidget(m_note);
    static_cast<QVBoxLayout *>(sideArea()->layout())->addStretch(1);

    QPushButton *desc = addButton(QStringLiteral("cmdDesc"));
    connect(desc, &QPushButton::clicked, this, &TimeCard::cmdDesc_Click);
    // Shown by More >>, the note is the next stop after it.
    setTabOrder(desc, m_note);
    load();
}

TimeCard::~TimeCard() { unloadOnce(); }

void TimeCard::afterCount()
{
    // The lists, from where each shared recordset stands to its end. Filling
    // them changes no row: the texts shown stay.
    auto fill = [](QComboBox *c, const dao::RecordsetPtr &rs) {
        const QSignalBlocker block(c);
        const QString shown = c->currentText();
        try {
            for (; rs && rs->IsOpen() && !rs->AtEOF(); rs->MoveNext())
                c->addItem(rs->Value(0).toString());
        } catch (const VbError &) {
        }
        c->setEditText(shown);
    };
    fill(m_athlete, AthletesRs);
    fill(m_place, PlacesRs(m_cfg));
    onAddStateChanged(false);
}

void TimeCard::onAddStateChanged(bool adding)
{
    // A stored time keeps its athlete and place: the lists can be changed only
    // while a new time is entered.
    m_athlete->setEnabled(adding);
    m_place->setEnabled(adding);
    if (!adding)
        return;
    // No name is chosen yet, so the down arrow picks the first one.
    const QString select = GetLangString(m_cfg.selectFromList);
    for (QComboBox *c : {m_athlete, m_place}) {
        c->setCurrentIndex(-1);
        c->setEditText(select);
    }
    m_date->SetValue(QDate::currentDate());
    m_athlete->setFocus();
    // The prompt is selected, as Tab selects it, so a name typed at once
    // replaces it rather than running on after it.
    if (QLineEdit *edit = m_athlete->lineEdit())
        edit->selectAll();
}

QWidget *TimeCard::firstMissing() const
{
    TimeCards::Entry e;
    e.athlete = m_athlete->currentText();
    e.athleteListed = Listed(m_athlete);
    e.place = m_place->currentText();
    e.placeListed = Listed(m_place);
    e.time = m_time->text().trimmed();
    if (m_cfg.gears) {
        e.front = m_front->text().trimmed();
        e.rear = m_rear->text().trimmed();
    }
    switch (TimeCards::FirstMissing(m_cfg.kind, e)) {
    case TimeCards::Field::Athlete:
        return m_athlete;
    case TimeCards::Field::Place:
        return m_place;
    case TimeCards::Field::Time:
        return m_time;
    case TimeCards::Field::Front:
        return m_front;
    case TimeCards::Field::Rear:
        return m_rear;
    case TimeCards::Field::None:
        break;
    }
    return nullptr;
}

bool TimeCard::isCombo(QObject *o, QComboBox *combo) const
{
    return o == combo || (combo->lineEdit() && o == combo->lineEdit());
}

void TimeCard::checkListed(QComboBox *combo)
{
    if (AddMode() && !Listed(combo))
        combo->setEditText(GetLangString(m_cfg.selectFromList));
}

bool TimeCard::previewKey(QWidget *target, QKeyEvent *key)
{
    // Enter in a list moves on to the next field.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (isCombo(target, m_athlete) || isCombo(target, m_place))) {
        focusNextChild();
        return true;
    }
    return false;
}

bool TimeCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (isCombo(watched, m_athlete))
            checkListed(m_athlete);
        else if (isCombo(watched, m_place))
            checkListed(m_place);
    }
    return RecordCard::eventFilter(watched, event);
}

void TimeCard::cmdDesc_Click()
{
    auto *b = qobject_cast<QPushButton *>(Control(QStringLiteral("cmdDesc")));
    if (m_note->isVisible()) {
        m_note->hide();
        b->setText(GetLangString(m_cfg.noteMore));
    } else {
        m_note->show();
        b->setText(GetLangString(m_cfg.noteHide));
    }
}

void TimeCard::onUnload()
{
    CloseRecordset(PlacesRs(m_cfg));
    CloseRecordset(AthletesRs);
    CloseRecordset(TimesRs(m_cfg));
}
