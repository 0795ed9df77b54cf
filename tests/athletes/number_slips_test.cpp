// A slip in a number on the athlete card, typed and moved on with keys where
// the keyboard focus is, as a user types: the value the field refuses is no
// change to store. The box shows the stored value again, one message in the
// interface language says why, and no move, Confirm or closing writes an
// empty value over the stored one.
#include "athletes_fixture.h"

#include "RealDialogs.h"

#include <QTest>
#include <QToolButton>

namespace {

// A key as a user's key goes: to the widget that has the keyboard focus.
void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), mods);
}

void TypeKeys(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
}

const char *const Fields[] = {nullptr, "Cognome", "Nome", nullptr, "Peso", "Fqped", "Fcmax", "Pesobici",
                              "Circonfruota", "Kmparziali"};

} // namespace

class AthleteNumberSlips : public AthletesTest {
protected:
    // The label of a field as the message names it.
    QString Caption(int i) const
    {
        QString t = Text(QStringLiteral("lblLabels(%1)").arg(i).toLatin1().constData());
        t.chop(1);   // the colon
        return t;
    }
    QString Refusal(int i) const
    {
        return i == 5 || i == 6 ? FormatLangString(GetLangString(28091), {Caption(i), QStringLiteral("3")})
                                : FormatLangString(GetLangString(28090), {Caption(i)});
    }
    QVariant Stored(const QString &code, int i)
    {
        dao::RecordsetPtr rs = CurrentDb->OpenRecordset(
            QStringLiteral("SELECT [%1] FROM [Dati Personali] WHERE IDPersonale = ?").arg(QLatin1String(Fields[i])),
            dao::dbOpenSnapshot, 0, {code});
        const QVariant v = rs->AtEOF() ? QVariant() : rs->Value(0);
        rs->Close();
        return v;
    }
    // Puts the keyboard in field i with its text selected, as a click and
    // Ctrl+A leave it.
    void Into(int i)
    {
        TestSupport::Activate(*Window());
        Txt(i)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), Txt(i));
        Press(Qt::Key_A, Qt::ControlModifier);
    }
};

// Each decimal field, and a whole-number field given a pasted slip, on a
// stored athlete, left by each way a user moves on.
TEST_F(AthleteNumberSlips, ASlipNeverReplacesTheStoredValue)
{
    enum class Then { TabPageDown, PageDown, NextArrow, ConfirmChanges, Close, CloseTab };
    struct Case {
        const char *name;
        int field;
        const char *typed;
        Then then;
    };
    const Case cases[] = {
        {"Weight, Tab, Page Down", 4, "7..8", Then::TabPageDown},
        {"Weight, Page Down", 4, "7..8", Then::PageDown},
        {"Bike weight, next arrow", 7, "7..8", Then::NextArrow},
        {"Circumference, Confirm Changes", 8, "2..1", Then::ConfirmChanges},
        {"Odometer, Close", 9, "1,,5", Then::Close},
        {"Odometer, Tab, Close", 9, "1..5", Then::CloseTab},
        {"Cadence pasted, Tab, Page Down", 5, "9x", Then::TabPageDown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurrentDb->Execute(QStringLiteral("DELETE FROM [Dati Personali]"));
        AddAthlete(QStringLiteral("A1"));
        AddAthlete(QStringLiteral("A2"));
        OpenAthletes();
        const QVariant stored = Stored(QStringLiteral("A1"), c.field);
        const QString shown = Txt(c.field)->text();
        ASSERT_FALSE(stored.isNull());
        TestSupport::RealMessageBoxes boxes(TestSupport::CloseBy::Enter);
        QString behindBox;
        boxes.onShown = [&] { behindBox = Txt(c.field)->text(); };
        Into(c.field);
        if (c.field == 5)
            Txt(c.field)->insert(QLatin1String(c.typed));   // a paste passes the key filter
        else
            TypeKeys(QLatin1String(c.typed));
        ASSERT_EQ(Txt(c.field)->text(), QLatin1String(c.typed));
        if (c.then == Then::TabPageDown || c.then == Then::CloseTab) {
            Press(Qt::Key_Tab);
            TestSupport::Pump();
        }
        switch (c.then) {
        case Then::TabPageDown:
        case Then::PageDown: Press(Qt::Key_PageDown); break;
        case Then::NextArrow: QTest::mouseClick(Data()->findChild<QToolButton *>(QStringLiteral("next")), Qt::LeftButton); break;
        case Then::ConfirmChanges: QTest::mouseClick(Button("cmdModify"), Qt::LeftButton); break;
        case Then::Close:
        case Then::CloseTab: QTest::mouseClick(Button("cmdClose"), Qt::LeftButton); break;
        }
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts, QStringList{Refusal(c.field)});
        EXPECT_EQ(behindBox, shown) << "the box shows the stored value again";
        EXPECT_EQ(Stored(QStringLiteral("A1"), c.field), stored);
        if (c.then != Then::Close && c.then != Then::CloseTab) {
            EXPECT_EQ(Txt(c.field)->text(), shown);
            if (c.then != Then::TabPageDown) {   // Tab found the slip: Page Down moves on
                EXPECT_EQ(Counter(), QStringLiteral("1/2")) << "the card stays on its record";
            }
            // The stored value shown again is no change: the card now moves on
            // without a word and stores nothing.
            Press(Qt::Key_PageDown);
            TestSupport::Pump();
            EXPECT_EQ(Counter(), QStringLiteral("2/2"));
            EXPECT_EQ(Stored(QStringLiteral("A1"), c.field), stored);
        }
        m_athletes.reset();
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts.size(), 1) << "told once";
    }
}

// A new athlete with a slip: the box stays empty, the refusal is told once,
// and Confirm Data then asks for the required field; nothing is stored until
// it is typed right.
TEST_F(AthleteNumberSlips, ANewAthleteWithASlip)
{
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "Tab, then Confirm Data" : "Confirm Data at once");
        CurrentDb->Execute(QStringLiteral("DELETE FROM [Dati Personali]"));
        frmDatiPers &w = OpenAthletes();
        w.cmdAdd_Click();
        FillAthlete(QStringLiteral("NEW"));
        TestSupport::RealMessageBoxes boxes(TestSupport::CloseBy::Escape);
        Into(4);
        TypeKeys(QStringLiteral("7..8"));
        if (tab) {
            Press(Qt::Key_Tab);
            TestSupport::Pump();
            EXPECT_EQ(QApplication::focusWidget(), Txt(4)) << "the focus is given back";
        }
        QTest::mouseClick(Button("cmdUpdate"), Qt::LeftButton);
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts.value(0), Refusal(4));
        EXPECT_EQ(Txt(4)->text(), QString());
        EXPECT_TRUE(w.AddingNew());
        EXPECT_EQ(Rows(QStringLiteral("Dati Personali")), 0);
        if (tab) {   // Confirm found the weight empty
            EXPECT_EQ(boxes.texts, (QStringList{Refusal(4), GetLangString(8501)}));
        } else {
            EXPECT_EQ(boxes.texts, QStringList{Refusal(4)});
        }
        Into(4);
        TypeKeys(QStringLiteral("78"));
        QTest::mouseClick(Button("cmdUpdate"), Qt::LeftButton);
        TestSupport::Pump();
        EXPECT_FALSE(w.AddingNew());
        EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [Dati Personali] WHERE IDPersonale = 'NEW' AND Peso = 78")), 1);
        m_athletes.reset();
    }
}

// A digit past a box's limit on any card (an athlete's three digits, a time's
// eight characters, a gear's two) refuses what was typed there: the digits
// before it would read as a value nobody typed. The box shows the stored value
// again at once, one message says why, and the move after it stores nothing.
TEST_F(AthleteNumberSlips, ADigitPastTheLimitIsNoChangeToStore)
{
    enum class Card { Athlete, TrainingTime, ClimbTime };
    struct Case {
        const char *name;
        Card card;
        int field;
        const char *typed;
        const char *column;
    };
    const Case cases[] = {
        {"athlete's cadence", Card::Athlete, 5, "1234", "Fqped"},
        {"training time", Card::TrainingTime, 3, "12:34:567", "Tempo"},
        {"climb time", Card::ClimbTime, 3, "12:34:567", "Tempo"},
        {"climb time's front gear", Card::ClimbTime, 4, "393", "Anteriore"},
    };
    AddAthlete(QStringLiteral("A1"));
    AddAthlete(QStringLiteral("A2"));
    for (bool climb : {false, true}) {
        AddPlace(climb, QStringLiteral("Giau"));
        AddTime(climb, QStringLiteral("A1"), QStringLiteral("Giau"), QStringLiteral("2026-05-01"), QStringLiteral("01:20:00"));
        AddTime(climb, QStringLiteral("A2"), QStringLiteral("Giau"), QStringLiteral("2026-06-01"));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool climb = c.card == Card::ClimbTime;
        const QString sql = c.card == Card::Athlete
                                ? QStringLiteral("SELECT [%1] FROM [Dati Personali] WHERE IDPersonale = 'A1'").arg(QLatin1String(c.column))
                                : QStringLiteral("SELECT [%1] FROM [%2] WHERE IDPersonale = 'A1'")
                                      .arg(QLatin1String(c.column), climb ? QStringLiteral("Tempi Salita") : QStringLiteral("Tempi Allenamento"));
        auto stored = [&sql]() {
            dao::RecordsetPtr rs = CurrentDb->OpenRecordset(sql, dao::dbOpenSnapshot);
            const QVariant v = rs->Value(0);
            rs->Close();
            return v;
        };
        const QVariant before = stored();
        if (c.card == Card::Athlete)
            OpenAthletes();
        else
            OpenTimes(climb);
        QString why;
        if (c.card == Card::Athlete)
            why = Refusal(c.field);
        else if (c.field == 3)
            why = GetLangString((climb ? 26000 : 25000) + 505);
        else
            why = FormatLangString(GetLangString(26506), {Caption(c.field)});
        const QString shown = Txt(c.field)->text();
        ASSERT_FALSE(shown.isEmpty());
        TestSupport::RealMessageBoxes boxes(TestSupport::CloseBy::Enter);
        Into(c.field);
        TypeKeys(QLatin1String(c.typed));
        EXPECT_EQ(Txt(c.field)->text(), shown) << "the stored value is shown again at once";
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts, QStringList{why});
        EXPECT_EQ(QApplication::focusWidget(), Txt(c.field));
        Press(Qt::Key_PageDown);
        TestSupport::Pump();
        EXPECT_EQ(Counter(), QStringLiteral("2/2")) << "nothing is left to refuse: the card moves on";
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(boxes.texts.size(), 1) << "told once";
        m_athletes.reset();
        m_times.reset();
    }
}
