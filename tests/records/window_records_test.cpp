// Adding, confirming, deleting and the name checks of the climbs and routes windows.
#include "window_fixture.h"

#include "platform/dao/Dao.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

// Every BothWindows test runs twice, with true for the climbs window and false for the routes
// window, and the suffix keeps the two runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Cards, BothWindows, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Climbs" : "Routes"; });

// On an empty table Add shows the card being typed as 1/1 and leaves only Update enabled; Update
// with the required fields filled stores it silently and returns to browsing.
TEST_P(BothWindows, NewOnEmptyTableThenConfirm)
{
    const bool climb = GetParam();
    CardWindow &w = Open(climb);
    EXPECT_EQ(w.RecordTotal(), 0);
    EXPECT_EQ(Counter(), QStringLiteral("0/0"));
    EXPECT_FALSE(Button("cmdDelete")->isEnabled());

    Button("cmdAdd")->click();
    EXPECT_TRUE(w.AddMode());
    // While adding, the counter already counts the unsaved card, so it reads 1/1 though
    // RecordTotal was 0.
    EXPECT_EQ(Counter(), QStringLiteral("1/1"));
    EXPECT_FALSE(Button("cmdAdd")->isEnabled());
    EXPECT_FALSE(Button("cmdModify")->isEnabled());
    EXPECT_FALSE(Button("cmdDelete")->isEnabled());
    EXPECT_TRUE(Button("cmdUpdate")->isEnabled());
    // The navigator is disabled while adding, so the card being typed cannot be left by moving.
    EXPECT_FALSE(w.Data1()->isEnabled());

    FillRequired(climb, QStringLiteral("Stelvio"));
    Button("cmdUpdate")->click();
    // The streamed text joins any unexpected messages so a failure shows what was said.
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty()) << TestSupport::Script().messages().join('|').toStdString();
    EXPECT_FALSE(w.AddMode());
    EXPECT_EQ(w.RecordTotal(), 1);
    EXPECT_EQ(Counter(), QStringLiteral("1/1"));
    EXPECT_EQ(Cards(climb), 1);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("Stelvio"));
    EXPECT_TRUE(Button("cmdAdd")->isEnabled());
    EXPECT_TRUE(Button("cmdDelete")->isEnabled());
    EXPECT_FALSE(Button("cmdUpdate")->isEnabled());
    EXPECT_TRUE(w.Data1()->isEnabled());
}

// Each required field in turn left empty, or holding only blanks: the card is
// refused with the message and the window stays in the adding state.
TEST_P(BothWindows, ConfirmWithARequiredFieldEmptyStaysAdding)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Gavia"));
    CardWindow &w = Open(climb);
    // The climbs window requires four fields and the routes window two; the loop takes them to be
    // the first text boxes, Txt(0) upward.
    const int required = climb ? 4 : 2;
    for (int field = 0; field < required; ++field) {
        // A field of only blanks must be refused like an empty one, so the check looks past
        // blanks.
        for (const QString &empty : {QString(), QStringLiteral("   ")}) {
            SCOPED_TRACE(field);
            // Clearing the script each round lets the expectation see only the message of this
            // round.
            TestSupport::ResetScript();
            Button("cmdAdd")->click();
            FillRequired(climb, QStringLiteral("Mortirolo"));
            Txt(field)->setText(empty);
            Button("cmdUpdate")->click();
            // Climbs answer with string 9502, routes with 7504, both in the Information style.
            EXPECT_EQ(TestSupport::Script().messages(), QStringList{GetLangString(climb ? 9502 : 7504)});
            EXPECT_EQ(TestSupport::Script().shown.back().style, Vb::Information);
            EXPECT_TRUE(w.AddMode());
            EXPECT_TRUE(Button("cmdUpdate")->isEnabled());
            // RecordTotal stays 1, the card added before opening, so nothing of the refused card
            // was stored.
            EXPECT_EQ(w.RecordTotal(), 1);
            EXPECT_EQ(Cards(climb), 1);
            // Refresh drops the unsaved card so the next round's Add starts from browsing.
            Button("cmdRefresh")->click();
        }
    }
}

// A save the database refuses is reported and leaves the new card on screen,
// still being added; once corrected it is saved.
TEST_P(BothWindows, FailedSaveIsReportedAndStaysAdding)
{
    const bool climb = GetParam();
    // The file refuses a length the card's own check lets through.
    CurrentDb->Execute(QStringLiteral("CREATE TRIGGER far BEFORE INSERT ON [%1] WHEN NEW.Lunghezza > 1000 "
                                      "BEGIN SELECT RAISE(ABORT, 'too far'); END").arg(Table(climb)));
    CardWindow &w = Open(climb);
    Button("cmdAdd")->click();
    // The third argument gives a length of 2000, over the trigger's 1000 but let through by the
    // window's own check.
    FillRequired(climb, QStringLiteral("Zoncolan"), QStringLiteral("2000"));
    Button("cmdUpdate")->click();
    // The only message is the database error: it starts with "Error " and carries the trigger's
    // RAISE text.
    ASSERT_EQ(TestSupport::Script().messages().size(), 1);
    EXPECT_TRUE(TestSupport::Script().messages().first().startsWith(QStringLiteral("Error ")));
    EXPECT_TRUE(TestSupport::Script().messages().first().contains(QStringLiteral("too far")));
    EXPECT_TRUE(w.AddMode());
    EXPECT_TRUE(Button("cmdUpdate")->isEnabled());
    // Nothing was inserted, yet the typed name is still on screen for correcting.
    EXPECT_EQ(w.RecordTotal(), 0);
    EXPECT_EQ(Cards(climb), 0);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("Zoncolan"));

    // The length is written through QLocale so its decimal separator is the one the window reads;
    // 10.5 is under the trigger's limit.
    Txt(1)->setText(QLocale().toString(10.5));
    Button("cmdUpdate")->click();
    EXPECT_FALSE(w.AddMode());
    EXPECT_EQ(w.RecordTotal(), 1);
    // Matching Lunghezza = 10.5 shows the value was stored as a number, not as locale text.
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [Lunghezza] = 10.5").arg(Table(climb))), 1);
}

// Refresh during an add drops the typed card and shows the first stored card.
TEST_P(BothWindows, RefreshAbandonsAnUnsavedCard)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Alpe d'Huez"));
    AddCard(climb, QStringLiteral("Ventoux"));
    CardWindow &w = Open(climb);
    // The window is on the last card before Add, yet after Refresh it shows the first card at 1/2.
    w.Data1()->MoveLast();
    Button("cmdAdd")->click();
    FillRequired(climb, QStringLiteral("Galibier"));
    Button("cmdRefresh")->click();
    EXPECT_FALSE(w.AddMode());
    EXPECT_TRUE(w.Data1()->isEnabled());
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("Alpe d'Huez"));
    EXPECT_EQ(Counter(), QStringLiteral("1/2"));
    EXPECT_EQ(Cards(climb), 2);
    EXPECT_TRUE(Button("cmdAdd")->isEnabled());
    EXPECT_FALSE(Button("cmdUpdate")->isEnabled());
}

// The duplicate check compares as the key does, without regard to case, both
// when the name field is left and when the card is confirmed straight away.
TEST_P(BothWindows, DuplicateNameIgnoresCase)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Stelvio"));
    CardWindow &w = Open(climb);
    // Climbs warn with 9504, routes with 7510; on confirm the warning uses the Exclamation style.
    const QString warning = GetLangString(climb ? 9504 : 7510);

    Button("cmdAdd")->click();
    Txt(0)->setText(QStringLiteral("STELVIO"));
    // A FocusOut sent straight to the field runs the leave check without moving the keyboard
    // anywhere.
    QFocusEvent out(QEvent::FocusOut);   // leaving the name
    QApplication::sendEvent(Txt(0), &out);
    // The duplicate is cleared from the field at once, but the warning appears only after queued
    // calls run, so it is posted rather than shown inside the focus handler.
    EXPECT_TRUE(Txt(0)->text().isEmpty());
    TestSupport::RunQueued();
    EXPECT_TRUE(TestSupport::Script().messages().contains(warning));

    TestSupport::ResetScript();
    FillRequired(climb, QStringLiteral("stelvio"));
    // Calling the confirm handler directly never leaves the name field, so only the confirm-time
    // check can catch the lower-case duplicate.
    w.cmdUpdate_Click();
    EXPECT_EQ(TestSupport::Script().messages(), QStringList{warning});
    EXPECT_EQ(TestSupport::Script().shown.back().style, Vb::Exclamation);
    EXPECT_TRUE(w.AddMode());
    EXPECT_EQ(Cards(climb), 1);

    // Browsing, the name is not checked when the field is left.
    Button("cmdRefresh")->click();
    // After Refresh the window is browsing, so leaving the name with an existing name raises no
    // warning.
    TestSupport::ResetScript();
    Txt(0)->setText(QStringLiteral("Stelvio"));
    QApplication::sendEvent(Txt(0), &out);
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());
}

// Names with quotes or that look like SQL words are values like any other:
// saving, the sample panel and deleting reach exactly their own rows.
TEST_P(BothWindows, NamesAreBoundNotPasted)
{
    const bool climb = GetParam();
    CardWindow &w = Open(climb);
    // The names hold a double quote, an SQL keyword and an apostrophe with an OR tail; pasted into
    // SQL text they would break the statement or widen the WHERE.
    const QStringList names = {QStringLiteral("O\"Neil"), QStringLiteral("Note"), QStringLiteral("it's \"x\" OR 1=1")};
    for (const QString &name : names) {
        Button("cmdAdd")->click();
        FillRequired(climb, name);
        Button("cmdUpdate")->click();
        // The assertion stops at the first name that fails to save and prints it.
        ASSERT_FALSE(w.AddMode()) << name.toStdString();
    }
    // Two samples go to the first name and one to the second, so the panel totals 2 and 1 tell the
    // cards apart.
    AddSample(climb, names[0], 0, 100);
    AddSample(climb, names[0], 1.5, 180);
    AddSample(climb, names[1], 0, 100);
    EXPECT_EQ(Cards(climb), 3);

    w.Data1()->MoveFirst();
    ASSERT_EQ(Txt(0)->text(), names[0]);
    w.cmdAltim_Click();
    ASSERT_TRUE(w.Picture1()->isVisible());
    EXPECT_EQ(w.SampleTotal(), 2);
    w.Data1()->MoveNext();   // the panel follows the card
    EXPECT_EQ(Txt(0)->text(), names[1]);
    EXPECT_EQ(w.SampleTotal(), 1);
    w.cmdpct1Close_Click();

    // The OK answer is queued before Delete so the confirmation box returns it; the current card
    // is names[1] after the move above.
    TestSupport::Script().answers.push_back(Vb::OK);
    Button("cmdDelete")->click();
    // The count binds the name as a parameter, so the check itself does not depend on the quotes.
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = ?").arg(Table(climb)), {names[1]}), 0);
    EXPECT_EQ(Cards(climb), 2);
    // Of the three samples only names[1]'s single one went with its card, leaving two.
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1]").arg(Samples(climb))), 2);
}

TEST_P(BothWindows, Delete)
{
    const bool climb = GetParam();
    for (const char *name : {"A", "B", "C"})
        AddCard(climb, QLatin1String(name));
    AddSample(climb, QStringLiteral("B"), 0, 10);
    AddSample(climb, QStringLiteral("B"), 1, 20);
    AddSample(climb, QStringLiteral("C"), 0, 10);
    CardWindow &w = Open(climb);
    w.Data1()->MoveNext();
    ASSERT_EQ(Txt(0)->text(), QStringLiteral("B"));

    // Cancel changes nothing; the question names the card.
    TestSupport::Script().answers.push_back(Vb::Cancel);
    Button("cmdDelete")->click();
    // Only the question was shown; Cancel brings no further message.
    ASSERT_EQ(TestSupport::Script().shown.size(), 1u);
    EXPECT_EQ(TestSupport::Script().shown[0].text, FormatLangString(GetLangString(climb ? 9500 : 7500), {QStringLiteral("B")}));
    // The style sums OKCancel, Question and DefaultButton2, making Cancel the default button.
    EXPECT_EQ(TestSupport::Script().shown[0].style, Vb::OKCancel + Vb::Question + Vb::DefaultButton2);
    EXPECT_EQ(Cards(climb), 3);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("B"));

    // A middle card: the window lands on the last card; its samples go with it.
    TestSupport::Script().answers.push_back(Vb::OK);
    Button("cmdDelete")->click();
    EXPECT_EQ(Cards(climb), 2);
    EXPECT_EQ(w.RecordTotal(), 2);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("C"));
    EXPECT_EQ(Counter(), QStringLiteral("2/2"));
    // B's two samples are gone, while C's single sample remains.
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [IDPercorso] = 'B'").arg(Samples(climb))), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1]").arg(Samples(climb))), 1);

    // The last card then the only one: the empty state.
    TestSupport::Script().answers.push_back(Vb::OK);
    Button("cmdDelete")->click();
    // Deleting C, the last card, falls back to A, now the only one.
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("A"));
    TestSupport::Script().answers.push_back(Vb::OK);
    Button("cmdDelete")->click();
    EXPECT_EQ(Cards(climb), 0);
    EXPECT_EQ(Counter(), QStringLiteral("0/0"));
    EXPECT_TRUE(Txt(0)->text().isEmpty());
    EXPECT_FALSE(Button("cmdDelete")->isEnabled());
    // With no card left the recordset is at EOF, the fields are empty and Delete is disabled.
    EXPECT_TRUE(w.Data1()->recordset()->AtEOF());
}

TEST_P(BothWindows, ConfirmChangesSavesTheCard)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("A"));
    AddCard(climb, QStringLiteral("B"));
    CardWindow &w = Open(climb);
    // Only the state combo is changed; Modify stores it to the current card, so exactly one row
    // has Stato Italia.
    Ctl<QComboBox>("cmbState")->setEditText(QStringLiteral("Italia"));
    Button("cmdModify")->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [Stato] = 'Italia'").arg(Table(climb))), 1);

    // An empty length makes Modify refuse: climbs reuse 9502, routes use 7503, not the 7504 of
    // adding.
    Txt(1)->clear();
    Button("cmdModify")->click();
    EXPECT_EQ(TestSupport::Script().messages(), QStringList{GetLangString(climb ? 9502 : 7503)});

    // A changed card is saved when the control moves off it.
    Txt(1)->setText(QStringLiteral("33"));
    // Moving the navigator stores the pending length of 33 before showing card B.
    w.Data1()->MoveNext();
    EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE [Lunghezza] = 33").arg(Table(climb))), 1);
    EXPECT_EQ(Txt(0)->text(), QStringLiteral("B"));
}

// Closing a card that holds what was typed asks whether to store it: Yes
// stores through Confirm's checks (a refusal keeps the window), No drops it,
// Cancel keeps the window as typed. An untouched card closes without a word.
TEST_P(BothWindows, ClosingAsksAboutWhatWasTyped)
{
    const bool climb = GetParam();
    enum class Typed { Nothing, NewCard, NewWithoutLength, Edit };
    struct Case {
        const char *name;
        Typed typed;
        int answer;
        bool stays;
        // An answer of 0 means no question is expected and none is queued.
        int stored;   // cards named N, or of length 33
    };
    const Case cases[] = {
        {"nothing typed", Typed::Nothing, 0, false, 0},
        {"new card, Yes", Typed::NewCard, Vb::Yes, false, 1},
        {"new card, No", Typed::NewCard, Vb::No, false, 0},
        {"new card without a length, Yes", Typed::NewWithoutLength, Vb::Yes, true, 0},
        {"changed length, Yes", Typed::Edit, Vb::Yes, false, 1},
        {"changed length, No", Typed::Edit, Vb::No, false, 0},
        {"changed length, Cancel", Typed::Edit, Vb::Cancel, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table each round lets the count below see only card A and what this close
        // stored.
        CurrentDb->Execute(QStringLiteral("DELETE FROM [%1]").arg(Table(climb)));
        AddCard(climb, QStringLiteral("A"));
        CardWindow &w = Open(climb);
        if (c.typed == Typed::NewCard || c.typed == Typed::NewWithoutLength) {
            w.cmdAdd_Click();
            FillRequired(climb, QStringLiteral("N"));
            if (c.typed == Typed::NewWithoutLength)
                Txt(1)->clear();
        } else if (c.typed == Typed::Edit) {
            Txt(1)->setText(QStringLiteral("33"));
        }
        TestSupport::ResetScript();
        // The answer is queued only when a question is expected; with nothing typed the close must
        // ask nothing.
        if (c.answer)
            TestSupport::Script().answers = {c.answer};
        w.cmdClose_Click();
        QStringList told;
        if (c.answer)
            told << GetLangString(28095);
        if (c.typed == Typed::NewWithoutLength)
            told << GetLangString(w.config().emptyOnAdd);
        EXPECT_EQ(TestSupport::Script().messages(), told);
        EXPECT_EQ(w.isVisible(), c.stays);
        // The query matches the new card N or a length of 33, so 1 means the close stored what was
        // typed and 0 that it did not.
        EXPECT_EQ(Count(QStringLiteral("SELECT * FROM [%1] WHERE IDPercorso = 'N' OR Lunghezza = 33").arg(Table(climb))),
                  c.stored);
        if (c.stays) {
            // A window that stays still shows what was typed: 33 in the length box for edits, N in
            // the name box for new cards.
            EXPECT_EQ(Txt(c.typed == Typed::Edit ? 1 : 0)->text(), c.typed == Typed::Edit ? QStringLiteral("33")
                                                                                        : QStringLiteral("N"));
        }
        TestSupport::ResetScript();
        // A queued No lets DeleteWindow close a window still holding typed text without storing
        // it.
        TestSupport::Script().answers = {Vb::No};
        DeleteWindow();
    }
}

TEST_P(BothWindows, InformationPanel)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Giau"));
    AddCard(climb, QStringLiteral("Fedaia"));
    AddCard(climb, QStringLiteral("Sella & Pordoi"));
    CardWindow &w = Open(climb);
    Button("cmdDesc")->click();
    ASSERT_TRUE(w.picInfo()->isVisible());
    // The information frame is named FrameInfo in the climbs window and Frame5 in the routes
    // window.
    auto *frame = w.Control(climb ? QStringLiteral("FrameInfo") : QStringLiteral("Frame5"));
    EXPECT_EQ(frame->property("title").toString(), QStringLiteral("Giau"));
    w.Data1()->MoveNext();
    EXPECT_EQ(frame->property("title").toString(), QStringLiteral("Fedaia"));
    // An ampersand in a name is shown, not taken as a keyboard mnemonic.
    w.Data1()->MoveNext();
    EXPECT_EQ(frame->property("title").toString(), QStringLiteral("Sella && Pordoi"));
    // Closing the panel with its own button (Command1 or cmdNoInfo) and opening it again keeps the
    // current card's title.
    Button(climb ? "Command1" : "cmdNoInfo")->click();
    Button("cmdDesc")->click();
    EXPECT_EQ(frame->property("title").toString(), QStringLiteral("Sella && Pordoi"));
    // Add hides the panel; asking for it while adding gives 9501 or 7502 and it stays hidden.
    Button("cmdAdd")->click();
    EXPECT_FALSE(w.picInfo()->isVisible());
    Button("cmdDesc")->click();
    EXPECT_EQ(TestSupport::Script().messages(), QStringList{GetLangString(climb ? 9501 : 7502)});
    EXPECT_FALSE(w.picInfo()->isVisible());
}

TEST(CardLinks, Address)
{
    const struct { const char *text; const char *address; } cases[] = {
        {"", ""},
        {"   ", ""},
        {"info@stelvio.it", "mailto:info@stelvio.it"},
        {"www.stelvio.it", "http://www.stelvio.it"},
        {"http://www.stelvio.it", "http://www.stelvio.it"},
        {"https://www.stelvio.it/a?b=1", "https://www.stelvio.it/a?b=1"},
        {"mailto:info@stelvio.it", "mailto:info@stelvio.it"},
        {"https://user@host.it", "https://user@host.it"},
        {" www.x.it ", "http://www.x.it"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkAddress(QLatin1String(c.text)), QLatin1String(c.address)) << c.text;
}

namespace {
// Stands in for the desktop's programs: takes the addresses the shell opens.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The addresses handed over, in the order they were opened.
    QStringList opened;
public slots:
    // QDesktopServices calls the handler by the name "open" given to setUrlHandler, so it has to
    // be a slot taking a QUrl.
    void open(const QUrl &url) { opened << url.toString(); }
};
}

// Double-clicking a link opens its address and marks the field red; the next
// card shows the links blue again. A blank field opens nothing.
TEST_P(BothWindows, LinkDoubleClickOpensTheAddress)
{
    const bool climb = GetParam();
    AddCard(climb, QStringLiteral("Giau"));
    AddCard(climb, QStringLiteral("Fedaia"));
    CardWindow &w = Open(climb);
    UrlCatcher catcher;
    // Handlers for these three schemes send every opened address to the catcher instead of to the
    // desktop.
    const char *schemes[] = {"http", "https", "mailto"};
    for (const char *scheme : schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    w.cmdDesc_Click();
    auto *mail = Ctl<QLineEdit>("txtLink(0)");
    auto *web = Ctl<QLineEdit>("txtLink(1)");
    // The double-click is sent straight to the field at local point 4,4, with the global point
    // mapped from it.
    const auto doubleClick = [](QWidget *field) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(4, 4), field->mapToGlobal(QPointF(4, 4)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &click);
    };
    const QColor blue(0, 0, 255), red(255, 0, 0);
    EXPECT_EQ(mail->palette().color(QPalette::Text), blue);
    mail->setText(QStringLiteral("info@giau.it"));
    // The web field holds only blanks, so its first double-click opens nothing and the expected
    // list has two addresses, not three.
    web->setText(QStringLiteral("   "));
    doubleClick(web);
    doubleClick(mail);
    web->setText(QStringLiteral("www.giau.it"));
    doubleClick(web);
    // The handlers are removed before checking, so a failing expectation leaves none pointing at
    // the catcher.
    for (const char *scheme : schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    EXPECT_EQ(catcher.opened, (QStringList{QStringLiteral("mailto:info@giau.it"), QStringLiteral("http://www.giau.it")}));
    EXPECT_EQ(mail->palette().color(QPalette::Text), red);
    // The web field is red from its second double-click, the one that opened an address.
    EXPECT_EQ(web->palette().color(QPalette::Text), red);
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());

    // Moving to the next card shows both links blue again.
    w.Data1()->MoveNext();
    EXPECT_EQ(mail->palette().color(QPalette::Text), blue);
    EXPECT_EQ(web->palette().color(QPalette::Text), blue);
}

#include "window_records_test.moc"
