#pragma once
// The training-time card (frmTempiAll) and the climb-time card (frmTempiSal):
// one class on the record-card frame, configured by TimeCards::Config. An
// athlete's time on a route or a climb, with date, note and, on climbs, the
// gears used.
#include "athletes/logic/TimeCards.h"
#include "core/RecordCard.h"

class QComboBox;
class QPlainTextEdit;

namespace data {
class DatePicker;
}

class TimeCard : public RecordCard {
    Q_OBJECT
public:
    TimeCard(const TimeCards::Config &config, QWidget *parent = nullptr);
    ~TimeCard() override;

    const TimeCards::Config &config() const { return m_cfg; }
    bool AddingNew() const { return AddMode(); }
    data::DataControl *Data() const { return Data1(); }
    data::DatePicker *ccrpDtp1() const { return m_date; }

public slots:
    void cmdDesc_Click();

protected:
    void afterCount() override;
    void onAddStateChanged(bool adding) override;
    QWidget *firstMissing() const override;
    bool previewKey(QWidget *target, QKeyEvent *key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onUnload() override;

private:
    void checkListed(QComboBox *combo);
    bool isCombo(QObject *o, QComboBox *combo) const;

    const TimeCards::Config &m_cfg;
    data::DatePicker *m_date = nullptr;
    QComboBox *m_athlete = nullptr;
    QComboBox *m_place = nullptr;
    QLineEdit *m_time = nullptr;
    QLineEdit *m_front = nullptr;
    QLineEdit *m_rear = nullptr;
    QPlainTextEdit *m_note = nullptr;
};

class frmTempiAll : public TimeCard {
    Q_OBJECT
public:
    explicit frmTempiAll(QWidget *parent = nullptr) : TimeCard(TimeCards::Config::Training(), parent) {}
};

class frmTempiSal : public TimeCard {
    Q_OBJECT
public:
    explicit frmTempiSal(QWidget *parent = nullptr) : TimeCard(TimeCards::Config::Climb(), parent) {}
};
