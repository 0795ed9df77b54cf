// A climbs or routes card closed with a new card typed whose required length
// was left empty, answered Yes: the store is refused, the card stays, and the
// keyboard is in the field the refusal names, whatever lent it the focus as
// the card closed (its Close button), so what the user types next lands
// there. Closed by its Close button from the keyboard and by the window's
// close box (a close event), asked by a scripted box and by real boxes
// closed by a key, as the question is asked from inside the close event.
#include "window_fixture.h"

#include "RealDialogs.h"

#include <optional>

namespace {

enum class ClosedBy { CloseButton, CloseBox };

struct ClosingCase {
    bool climb;
    ClosedBy closedBy;
    std::optional<TestSupport::CloseBy> realBoxes;   // none: scripted answers
};

std::string Name(const ClosingCase &c)
{
    std::string name = c.climb ? "Climbs" : "Routes";
    name += c.closedBy == ClosedBy::CloseButton ? "_CloseButton" : "_CloseBox";
    name += c.realBoxes ? std::string("_RealBoxes") + TestSupport::CloseByName(*c.realBoxes) : "_Scripted";
    return name;
}

void PrintTo(const ClosingCase &c, std::ostream *os) { *os << Name(c); }

class RefusalAtClosing : public CardWindowTest, public ::testing::WithParamInterface<ClosingCase> {};

} // namespace

TEST_P(RefusalAtClosing, PutsTheKeyboardInTheFieldLeftEmpty)
{
    const ClosingCase &c = GetParam();
    TestSupport::LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    AddCard(c.climb, QStringLiteral("A"));
    CardWindow &w = Open(c.climb);
    TestSupport::Activate(w);
    Button("cmdAdd")->setFocus();
    TestSupport::PressKey(Qt::Key_Return);
    ASSERT_TRUE(w.AddMode());
    FillRequired(c.climb, QStringLiteral("N"));
    Txt(1)->clear();
    Txt(0)->setFocus();

    const QStringList told{GetLangString(28095), GetLangString(w.config().emptyOnAdd)};
    {
        std::optional<TestSupport::RealMessageBoxes> boxes;
        if (c.realBoxes)
            boxes.emplace(*c.realBoxes);   // Enter or a click answer Yes
        else
            TestSupport::Script().answers = {Vb::Yes};
        if (c.closedBy == ClosedBy::CloseButton) {
            Button("cmdClose")->setFocus();
            TestSupport::PressKey(Qt::Key_Return);
        } else {
            w.close();
        }
        if (boxes) {
            TestSupport::PumpUntil([&] { return boxes->texts.size() >= 2; });
            EXPECT_EQ(boxes->texts, told);
        } else {
            EXPECT_EQ(TestSupport::Script().messages(), told);
        }
    }
    ASSERT_TRUE(w.isVisible()) << "a refused store keeps the card";
    EXPECT_TRUE(w.AddMode());
    EXPECT_EQ(Cards(c.climb), 1);
    EXPECT_EQ(QApplication::focusWidget(), Txt(1))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                 : std::string("nothing"));
    TestSupport::TypeKeys(QStringLiteral("12"));
    EXPECT_EQ(Txt(1)->text(), QStringLiteral("12"));

    // Now complete, the card is stored as it closes.
    TestSupport::ResetScript();
    TestSupport::Script().answers = {Vb::Yes};
    w.close();
    EXPECT_EQ(TestSupport::Script().messages(), QStringList{GetLangString(28095)});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE IDPercorso = 'N' AND Lunghezza = 12").arg(Table(c.climb))),
              1);
}

namespace {
std::vector<ClosingCase> Cases()
{
    std::vector<ClosingCase> cases;
    for (const bool climb : {true, false})
        for (const ClosedBy by : {ClosedBy::CloseButton, ClosedBy::CloseBox}) {
            cases.push_back({climb, by, std::nullopt});
            for (const TestSupport::CloseBy key : {TestSupport::CloseBy::Enter, TestSupport::CloseBy::Click})
                cases.push_back({climb, by, key});
        }
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Cards, RefusalAtClosing, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return Name(info.param); });
