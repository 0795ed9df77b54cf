// A slip in a number on the climbs and routes cards, typed and moved on with
// keys where the keyboard focus is, in Italian with a decimal comma: the distance (and a climb's
// altitude) the field refuses is no change to store. The box shows the stored
// value again, one message in the interface language says why, and no move,
// Confirm or closing writes an empty value over the stored one.
#include "window_fixture.h"

#include "RealDialogs.h"
#include "platform/com/ComRegistry.h"
#include "records/SampleChecks.h"

#include <QTest>
#include <QToolButton>

namespace {

void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), mods);
}

class NumberSlips : public BothWindows {
protected:
    void SetUp() override
    {
        BothWindows::SetUp();
        Com::SetMachineRegistryFile(QDir(TestSupport::BinDir()).filePath(QStringLiteral("com-registry.ini")));
        LoadLanguages(TestSupport::BinDir());
        ASSERT_EQ(SelectLanguage(QStringLiteral("1040"), QStringLiteral("1033")), QStringLiteral("1040"));
    }
    void TearDown() override
    {
        BothWindows::TearDown();
        ResetLanguages();
        Com::SetMachineRegistryFile(QString());
    }
    bool climb() const { return GetParam(); }
    QString Caption(int i) const
    {
        QString t = Ctl<QLabel>(QStringLiteral("lblLabels(%1)").arg(i).toLatin1().constData())->text();
        t.chop(1);   // the colon
        return t;
    }
    QString Refusal(int i) const
    {
        if (i == 1)
            return FormatLangString(GetLangString(28090), {Caption(1)});
        return FormatLangString(GetLangString(SampleChecks::OutOfRangeTextClimb),
                                {Caption(i), InterfaceNumber(0), InterfaceNumber(9999)});
    }
    QVariant Stored(const QString &name, const char *field)
    {
        dao::RecordsetPtr rs = CurrentDb->OpenRecordset(
            QStringLiteral("SELECT [%1] FROM [%2] WHERE IDPercorso = ?").arg(QLatin1String(field), Table(climb())),
            dao::dbOpenSnapshot, 0, {name});
        const QVariant v = rs->AtEOF() ? QVariant() : rs->Value(0);
        rs->Close();
        return v;
    }
    void Into(QLineEdit *box)
    {
        TestSupport::Activate(*m_window);
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box);
        Press(Qt::Key_A, Qt::ControlModifier);
    }
};

} // namespace

TEST_P(NumberSlips, ASlipNeverReplacesTheStoredValue)
{
    TestSupport::LocaleScope scope(QLocale(QLocale::Italian, QLocale::Italy));   // a decimal comma
    enum class Then { TabPageDown, PageDown, NextArrow, ConfirmChanges, Close };
    struct Case {
        const char *name;
        int field;
        const char *typed;
        Then then;
    };
    const Case cases[] = {
        {"Distance, Tab, Page Down", 1, "7..8", Then::TabPageDown},
        {"Distance, Page Down", 1, "7..8", Then::PageDown},
        {"Distance, next arrow", 1, "7,,8", Then::NextArrow},
        {"Distance, Confirm Changes", 1, "7..8", Then::ConfirmChanges},
        {"Distance, Close", 1, "7..8", Then::Close},
        {"start altitude pasted, Page Down", 2, "4x", Then::PageDown},
    };
    for (const Case &c : cases) {
        if (c.field == 2 && !climb())
            continue;
        SCOPED_TRACE(c.name);
        CurrentDb->Execute(QStringLiteral("DELETE FROM [%1]").arg(Table(climb())));
        AddCard(climb(), QStringLiteral("Alfa"), climb() ? 9.9 : 62.5);
        AddCard(climb(), QStringLiteral("Beta"));
        Open(climb());
        const char *field = c.field == 1 ? "Lunghezza" : "Quotainiziale";
        const QVariant stored = Stored(QStringLiteral("Alfa"), field);
        QLineEdit *box = Txt(c.field);
        const QString shown = box->text();
        ASSERT_FALSE(stored.isNull());
        TestSupport::RealMessageBoxes boxes(TestSupport::CloseBy::Space);
        QString behindBox;
        boxes.onShown = [&] { behindBox = box->text(); };
        Into(box);
        if (c.field == 1)
            QTest::keyClicks(box, QLatin1String(c.typed));
        else
            box->insert(QLatin1String(c.typed));   // a paste passes the key filter
        ASSERT_EQ(box->text(), QLatin1String(c.typed));
        if (c.then == Then::TabPageDown) {
            Press(Qt::Key_Tab);
            TestSupport::Pump();
        }
        switch (c.then) {
        case Then::TabPageDown:
        case Then::PageDown: Press(Qt::Key_PageDown); break;
        case Then::NextArrow: QTest::mouseClick(m_window->Data1()->findChild<QToolButton *>(QStringLiteral("next")), Qt::LeftButton); break;
        case Then::ConfirmChanges: QTest::mouseClick(Button("cmdModify"), Qt::LeftButton); break;
        case Then::Close: QTest::mouseClick(Button("cmdClose"), Qt::LeftButton); break;
        }
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts, QStringList{Refusal(c.field)});
        EXPECT_EQ(behindBox, shown) << "the box shows the stored value again";
        EXPECT_EQ(Stored(QStringLiteral("Alfa"), field), stored);
        if (c.then != Then::Close) {
            if (c.then != Then::TabPageDown) {   // Tab found the slip: Page Down moves on
                EXPECT_EQ(Counter(), QStringLiteral("1/2")) << "the card stays on its record";
            }
            Press(Qt::Key_PageDown);
            TestSupport::Pump();
            EXPECT_EQ(Counter(), QStringLiteral("2/2"));
            EXPECT_EQ(Stored(QStringLiteral("Alfa"), field), stored);
        }
        m_window.reset();
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts.size(), 1) << "told once";
    }
}

// A new card with a slip in its distance: the box stays empty, the refusal is
// told once, and nothing is stored until the distance is typed right.
TEST_P(NumberSlips, ANewCardWithASlip)
{
    TestSupport::LocaleScope scope(QLocale(QLocale::Italian, QLocale::Italy));
    Open(climb());
    m_window->cmdAdd_Click();
    FillRequired(climb(), QStringLiteral("Nuova"));
    TestSupport::RealMessageBoxes boxes(TestSupport::CloseBy::Enter);
    Into(Txt(1));
    QTest::keyClicks(Txt(1), QStringLiteral("7..8"));
    Press(Qt::Key_Tab);
    TestSupport::Pump();
    EXPECT_EQ(boxes.texts, QStringList{Refusal(1)});
    EXPECT_EQ(Txt(1)->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), Txt(1));
    QTest::keyClicks(Txt(1), QStringLiteral("7,8"));
    QTest::mouseClick(Button("cmdUpdate"), Qt::LeftButton);
    TestSupport::Pump();
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE IDPercorso = 'Nuova' AND Lunghezza > 7.79 AND Lunghezza < 7.81")
                        .arg(Table(climb()))),
              1);
}

// A fifth digit in an altitude refuses what was typed there, on a stored card
// and on a new one: its first four digits would read as an altitude nobody
// typed. The box shows the stored value again (a new card's stays empty), one
// message gives the range, and the move or Confirm after it stores no cut
// value.
// A route has no altitudes: the climbs card alone has a box of four digits.
class DigitLimitSlips : public NumberSlips {};

TEST_P(DigitLimitSlips, AFifthDigitIsNoChangeToStore)
{
    for (const bool adding : {false, true}) {
        SCOPED_TRACE(adding ? "new card" : "stored card");
        CurrentDb->Execute(QStringLiteral("DELETE FROM [%1]").arg(Table(true)));
        AddCard(true, QStringLiteral("Alfa"), 9.9, 1230, 1600);
        AddCard(true, QStringLiteral("Beta"));
        Open(true);
        if (adding) {
            m_window->cmdAdd_Click();
            FillRequired(true, QStringLiteral("Nuova"));
            Txt(2)->clear();
        }
        const QString shown = Txt(2)->text();
        TestSupport::RealMessageBoxes boxes(TestSupport::CloseBy::Enter);
        Into(Txt(2));
        QTest::keyClicks(Txt(2), QStringLiteral("99999"));
        EXPECT_EQ(Txt(2)->text(), shown) << "the box shows the stored value again";
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts, QStringList{Refusal(2)});
        if (adding) {
            QTest::mouseClick(Button("cmdUpdate"), Qt::LeftButton);   // the start altitude is required
            TestSupport::Pump();
            EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [Dati Salite] WHERE IDPercorso = 'Nuova'")), 0);
        } else {
            Press(Qt::Key_PageDown);
            TestSupport::Pump();
            EXPECT_EQ(Counter(), QStringLiteral("2/2"));
            EXPECT_EQ(Stored(QStringLiteral("Alfa"), "Quotainiziale"), QVariant(1230));
            EXPECT_EQ(boxes.texts.size(), 1) << "told once";
        }
        m_window.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, NumberSlips, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Climbs" : "Routes"; });
INSTANTIATE_TEST_SUITE_P(Cards, DigitLimitSlips, ::testing::Values(true),
                         [](const auto &) { return "Climbs"; });
