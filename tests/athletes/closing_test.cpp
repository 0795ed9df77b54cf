// A time typed into a time card by keys alone, where the keyboard focus is,
// then the card closed in each way a user closes it: the card asks whether to
// store the time, and does as answered. Yes stores it through Confirm's
// checks (a refusal keeps the card, and the closing that asked stops), No
// drops it, Cancel keeps the card with the time as typed; nothing is asked
// when nothing was typed.
#include "athletes_main_window_fixture.h"

#include "RealDialogs.h"
#include "athletes/TimeCard.h"
#include "core/LangClient.h"
#include "platform/com/ComRegistry.h"
#include "platform/dao/Dao.h"
#include "platform/files/Causes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace {

enum class Closing { CloseByEnter, CloseBySpace, CtrlW, CloseBox, FileExit, FileOpen };
enum class Answer { Yes, No, Cancel, YesToAnIncompleteTime, NothingTyped };

const char *Name(Closing c)
{
    switch (c) {
    case Closing::CloseByEnter: return "Close, Enter";
    case Closing::CloseBySpace: return "Close, Space";
    case Closing::CtrlW: return "Ctrl+W";
    case Closing::CloseBox: return "close box";
    case Closing::FileExit: return "File > Exit";
    case Closing::FileOpen: return "File > Open";
    }
    return "?";
}

const char *Name(Answer a)
{
    switch (a) {
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::Cancel: return "Cancel";
    case Answer::YesToAnIncompleteTime: return "Yes to an incomplete time";
    case Answer::NothingTyped: return "nothing typed";
    }
    return "?";
}

class TypedTimeAtClosing : public AthletesMainWindowTest {
protected:
    void SetUp() override
    {
        AthletesMainWindowTest::SetUp();
        Com::SetMachineRegistryFile(QDir(TestSupport::BinDir()).filePath(QStringLiteral("com-registry.ini")));
        for (const char *file : {"team.dat", "other.dat"}) {
            QFile::copy(ProgramPath(QStringLiteral("ZidoVodu.dat")), Docs(QLatin1String(file)));
            QFile(Docs(QLatin1String(file))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    void TearDown() override
    {
        Stop();
        ResetLanguages();
        Com::SetMachineRegistryFile(QString());
        AthletesMainWindowTest::TearDown();
    }

    QString table(bool climb) const { return climb ? QStringLiteral("Tempi Salita") : QStringLiteral("Tempi Allenamento"); }
    QString cardName(bool climb) const { return climb ? QStringLiteral("frmTempiSal") : QStringLiteral("frmTempiAll"); }

    // The main window on the team's file, shown and active, in English.
    MDIfrmBike &StartShown()
    {
        MDIfrmBike &w = Start(Docs(QStringLiteral("team.dat")));
        LoadLanguages(TestSupport::BinDir());
        SelectLanguage(QStringLiteral("1033"), QStringLiteral("1033"));
        w.UpdateControls();
        if (!m_seeded) {
            CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Personali] ([IDPersonale], [Cognome]) VALUES ('VERDI', 'Verdi')"));
            CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Percorsi] ([IDPercorso], [Lunghezza]) VALUES ('Stelvio', 10)"));
            CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES ('Stelvio', 10)"));
            m_seeded = true;
        }
        w.show();
        TestSupport::Activate(w);
        return w;
    }

    // The times of the team's file, read with the program closed or open.
    int StoredTimes(bool climb)
    {
        const QString sql = QStringLiteral("SELECT * FROM [%1] WHERE IDPersonale = 'VERDI' AND Tempo = '00:50:00'")
                                .arg(table(climb));
        auto count = [&](const dao::DatabasePtr &db) {
            dao::RecordsetPtr rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
            const int n = rs->RecordCount();
            rs->Close();
            return n;
        };
        if (m_window && m_window->IsDatabaseOpen() && m_window->windowTitle().contains(QStringLiteral("team")))
            return count(CurrentDb);
        dao::DatabasePtr db = dao::OpenDatabase(Docs(QStringLiteral("team.dat")), true, false, dao::DefaultConnect());
        const int n = count(db);
        db->Close();
        return n;
    }

    static void TabTo(QWidget *target)
    {
        for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
            TestSupport::PressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target);
    }
    static void TypeInto(QWidget *target, const QString &text)
    {
        TabTo(target);
        TestSupport::PressKey(Qt::Key_A, Qt::ControlModifier);
        TestSupport::TypeKeys(text);
    }

    // New Time by keys, then the athlete, the route or climb, the time (none
    // for an incomplete one) and the gears.
    TimeCard *TypeATime(MDIfrmBike &w, bool climb, bool withTime)
    {
        w.Toolbar2_ButtonClick(climb ? QStringLiteral("b4") : QStringLiteral("b5"));
        auto *card = qobject_cast<TimeCard *>(WindowRegistry::Find(cardName(climb)));
        if (!card)
            return nullptr;
        TestSupport::RunQueued();
        TabTo(card->Control(QStringLiteral("cmdAdd")));
        TestSupport::PressKey(Qt::Key_Return);
        EXPECT_TRUE(card->AddingNew());
        TypeInto(card->Control(QStringLiteral("cmbIDPers")), QStringLiteral("VERDI"));
        TypeInto(card->Control(QStringLiteral("cmbIDPercorso")), QStringLiteral("Stelvio"));
        if (withTime) {
            TypeInto(card->Control(QStringLiteral("txtFields(3)")), QStringLiteral("00:50:00"));
            TestSupport::PressKey(Qt::Key_Tab);   // the time is written as the user's settings write it
            m_typedTime = qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(3)")))->text();
        }
        if (climb) {
            TypeInto(card->Control(QStringLiteral("txtFields(4)")), QStringLiteral("39"));
            TypeInto(card->Control(QStringLiteral("txtFields(5)")), QStringLiteral("25"));
        }
        return card;
    }

    // Closes the card as the user does.
    void Close(MDIfrmBike &w, TimeCard *card, Closing how)
    {
        switch (how) {
        case Closing::CloseByEnter:
        case Closing::CloseBySpace:
            TabTo(card->Control(QStringLiteral("cmdClose")));
            TestSupport::PressKey(how == Closing::CloseByEnter ? Qt::Key_Return : Qt::Key_Space);
            break;
        case Closing::CtrlW: TestSupport::PressKey(Qt::Key_W, Qt::ControlModifier); break;
        case Closing::CloseBox: {
            auto *frame = qobject_cast<QMdiSubWindow *>(card->parentWidget());
            ASSERT_NE(frame, nullptr);
            // Where the frame draws its close button: the title bar inside the border.
            QStyleOptionTitleBar opt;
            opt.initFrom(frame);
            opt.subControls = QStyle::SC_All;
            opt.titleBarFlags = frame->windowFlags();
            opt.titleBarState = frame->windowState();
            const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
            opt.rect = QRect(border, border, frame->width() - 2 * border,
                             frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, frame));
            const QRect box = frame->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, frame);
            ASSERT_TRUE(box.isValid());
            // The frame presses the control the pointer is over.
            QTest::mouseMove(frame, frame->rect().center());
            QTest::mouseMove(frame, box.center());
            QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, box.center());
            TestSupport::RunQueued();
            break;
        }
        case Closing::FileExit: w.MenuItem(QStringLiteral("mnuExit(1)"))->trigger(); break;
        case Closing::FileOpen:
            TestSupport::Script().files = {Docs(QStringLiteral("other.dat"))};
            w.MenuItem(QStringLiteral("mnuFileItem(1)"))->trigger();
            break;
        }
        TestSupport::RunQueued();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // a closed card goes
    }

    bool m_seeded = false;
    QString m_typedTime;   // the time typed, as the field shows it
};

}

// Each way of closing, each answer, both cards.
TEST_F(TypedTimeAtClosing, EachClosingDoesAsAnswered)
{
    const Closing closings[] = {Closing::CloseByEnter, Closing::CloseBySpace, Closing::CtrlW,
                                Closing::CloseBox,     Closing::FileExit,     Closing::FileOpen};
    const Answer answers[] = {Answer::Yes, Answer::No, Answer::Cancel, Answer::YesToAnIncompleteTime,
                              Answer::NothingTyped};
    for (const bool climb : {true, false}) {
        for (const Closing how : closings) {
            for (const Answer answer : answers) {
                SCOPED_TRACE(std::string(climb ? "Climb Times, " : "Tour Times, ") + Name(how) + ", " + Name(answer));
                MDIfrmBike &w = StartShown();
                const int before = StoredTimes(climb);
                TimeCard *card = nullptr;
                if (answer == Answer::NothingTyped) {
                    w.Toolbar2_ButtonClick(climb ? QStringLiteral("b4") : QStringLiteral("b5"));
                    card = qobject_cast<TimeCard *>(WindowRegistry::Find(cardName(climb)));
                    ASSERT_NE(card, nullptr);
                    card->cmdAdd_Click();
                } else {
                    card = TypeATime(w, climb, answer != Answer::YesToAnIncompleteTime);
                }
                ASSERT_NE(card, nullptr);
                if (HasFatalFailure())
                    return;
                TestSupport::ResetScript();
                TestSupport::Script().answers = {answer == Answer::No       ? Vb::No
                                                 : answer == Answer::Cancel ? Vb::Cancel
                                                                            : Vb::Yes};
                Close(w, card, how);

                QStringList told;
                if (answer != Answer::NothingTyped)
                    told << GetLangString(28095);
                if (answer == Answer::YesToAnIncompleteTime)
                    told << GetLangString(climb ? 26504 : 25504);
                EXPECT_EQ(TestSupport::Script().messages(), told);
                if (!told.isEmpty() && !TestSupport::Script().shown.empty()) {
                    EXPECT_EQ(TestSupport::Script().shown.front().style, Vb::YesNoCancel + Vb::Question);
                }
                const bool stays = answer == Answer::Cancel || answer == Answer::YesToAnIncompleteTime;
                card = qobject_cast<TimeCard *>(WindowRegistry::Find(cardName(climb)));
                EXPECT_EQ(card != nullptr, stays);
                // What asked stops with the card: the program runs on, the
                // file stays open, no other file is asked for.
                const bool programGoes = how == Closing::FileExit && !stays;
                EXPECT_EQ(w.isVisible(), !programGoes);
                EXPECT_EQ(CurrentDb && CurrentDb->IsOpen(), !programGoes);
                EXPECT_EQ(w.windowTitle().contains(QStringLiteral("other")), how == Closing::FileOpen && !stays);
                if (card) {
                    EXPECT_TRUE(card->AddingNew());
                    EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(3)")))->text(),
                              answer == Answer::Cancel ? m_typedTime : QString());
                    EXPECT_EQ(qobject_cast<QComboBox *>(card->Control(QStringLiteral("cmbIDPers")))->currentText(),
                              QStringLiteral("VERDI"));
                    EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget())) << "the keyboard stays on the card";
                    // A refused store puts the keyboard in the field the
                    // refusal names, where the time is typed at once.
                    if (answer == Answer::YesToAnIncompleteTime) {
                        EXPECT_EQ(QApplication::focusWidget(), card->Control(QStringLiteral("txtFields(3)")));
                        TestSupport::TypeKeys(QStringLiteral("00:50:00"));
                        EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(3)")))->text(),
                                  QStringLiteral("00:50:00"));
                    }
                    TestSupport::ResetScript();
                    TestSupport::Script().answers = {Vb::No};
                }
                Stop();
                EXPECT_EQ(StoredTimes(climb), before + (answer == Answer::Yes ? 1 : 0));
            }
        }
    }
}

// The question is asked from inside a close event, and a refusal of Yes from
// inside it too: real boxes closed by a key or a click, for the card's Close
// button and for File > Exit, where the card closes inside the main window's
// own closing. Escape answers Cancel; the other ways answer Yes.
TEST_F(TypedTimeAtClosing, RealBoxesClosedByKeys)
{
    for (const TestSupport::CloseBy by : TestSupport::AllCloseBy) {
        for (const Closing how : {Closing::CloseByEnter, Closing::FileExit}) {
            for (const bool complete : {true, false}) {
                SCOPED_TRACE(std::string(TestSupport::CloseByName(by)) + ", " + Name(how)
                             + (complete ? ", complete" : ", without a time"));
                const bool climb = how == Closing::FileExit;
                MDIfrmBike &w = StartShown();
                const int before = StoredTimes(climb);
                TimeCard *card = TypeATime(w, climb, complete);
                ASSERT_NE(card, nullptr);
                if (HasFatalFailure())
                    return;
                {
                    TestSupport::RealMessageBoxes boxes(by);
                    Close(w, card, how);
                    TestSupport::PumpUntil([&] { return !boxes.texts.isEmpty(); });
                    QStringList told{GetLangString(28095)};
                    const bool yes = by != TestSupport::CloseBy::Escape;
                    if (yes && !complete)
                        told << GetLangString(climb ? 26504 : 25504);
                    EXPECT_EQ(boxes.texts, told);
                    const bool stays = !yes || !complete;
                    card = qobject_cast<TimeCard *>(WindowRegistry::Find(cardName(climb)));
                    EXPECT_EQ(card != nullptr, stays);
                    EXPECT_EQ(w.isVisible(), stays || how != Closing::FileExit);
                    if (card) {
                        EXPECT_TRUE(card->AddingNew());
                        EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget())) << "the keyboard stays on the card";
                        if (yes) {
                            EXPECT_EQ(QApplication::focusWidget(), card->Control(QStringLiteral("txtFields(3)")));
                        }
                    }
                }
                TestSupport::ResetScript();
                TestSupport::Script().answers = {Vb::No};
                Stop();
                const bool stored = by != TestSupport::CloseBy::Escape && complete;
                EXPECT_EQ(StoredTimes(climb), before + (stored ? 1 : 0));
            }
        }
    }
}

// The main window ended without a close event (its shutdown run directly)
// cannot keep running: the card asks without Cancel and does as answered.
TEST_F(TypedTimeAtClosing, AShutdownThatCannotWaitAsksWithoutCancel)
{
    for (const int answer : {Vb::Yes, Vb::No}) {
        SCOPED_TRACE(answer == Vb::Yes ? "Yes" : "No");
        MDIfrmBike &w = StartShown();
        const int before = StoredTimes(true);
        ASSERT_NE(TypeATime(w, true, true), nullptr);
        TestSupport::ResetScript();
        TestSupport::Script().answers = {answer};
        m_window.reset();
        EXPECT_EQ(TestSupport::Script().messages(), QStringList{GetLangString(28095)});
        ASSERT_FALSE(TestSupport::Script().shown.empty());
        EXPECT_EQ(TestSupport::Script().shown.front().style, Vb::YesNo + Vb::Question);
        EXPECT_EQ(StoredTimes(true), before + (answer == Vb::Yes ? 1 : 0));
    }
}

// The file deleted while the program has it open (as a move to another drive
// leaves it): Confirm, by keys, is refused with the file's name, and the card
// keeps the time as typed, so it can be copied out. Nothing is stored; closing
// the card (without storing) and then the database says nothing more.
TEST_F(TypedTimeAtClosing, AFileDeletedWhileOpenTakesNoTimeAndTheCardKeepsIt)
{
    MDIfrmBike &w = StartShown();
    TimeCard *card = TypeATime(w, true, true);
    ASSERT_NE(card, nullptr);
    if (HasFatalFailure())
        return;
    const QString file = Docs(QStringLiteral("team.dat"));
    ASSERT_TRUE(QFile::remove(file));

    TestSupport::ResetScript();
    TabTo(card->Control(QStringLiteral("cmdUpdate")));
    TestSupport::PressKey(Qt::Key_Return);
    TestSupport::RunQueued();
    ASSERT_EQ(TestSupport::Script().messages().size(), 1);
    EXPECT_TRUE(TestSupport::Script().messages().front().contains(files::FailureText(file, files::Cause::MovedWhileOpen)))
        << TestSupport::Script().messages().front().toStdString();
    EXPECT_EQ(WindowRegistry::Find(cardName(true)), card);
    EXPECT_TRUE(card->AddingNew());
    EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(3)")))->text(), m_typedTime);
    EXPECT_EQ(qobject_cast<QComboBox *>(card->Control(QStringLiteral("cmbIDPers")))->currentText(), QStringLiteral("VERDI"));
    EXPECT_EQ(StoredTimes(true), 0);

    TestSupport::ResetScript();
    TestSupport::Script().answers = {Vb::No};
    Close(w, card, Closing::CtrlW);
    EXPECT_EQ(TestSupport::Script().messages(), QStringList{GetLangString(28095)});
    TestSupport::ResetScript();
    w.MenuItem(QStringLiteral("mnuFileItem(2)"))->trigger();
    TestSupport::RunQueued();
    EXPECT_EQ(TestSupport::Script().messages(), QStringList());
    EXPECT_FALSE(CurrentDb && CurrentDb->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(file));
}
