// The find dialog over the real data windows it serves (the athlete card, the
// climbs and routes windows, the athlete lists) and over a list reached through
// FindTarget: the compare modes, the LIKE matches, the moves of the served
// window, its messages and its stored position.
#include "athletes_fixture.h"

#include "athletes/PerformanceList.h"
#include "athletes/frmFind.h"
#include "athletes/frmHitGrimpeur.h"
#include "athletes/frmRiepilogo.h"
#include "athletes/logic/FindSearch.h"
#include "core/FindTarget.h"
#include "core/WindowRegistry.h"
#include "platform/data/RecordsetModel.h"
#include "platform/ui/Prompt.h"
#include "records/frmDatiPerc.h"
#include "records/frmDatiSal.h"

#include "RealDialogs.h"
#include "records/SamplePanel.h"

#include <QTableView>
#include <QTest>
#include <functional>

namespace {

// A list window: its data control over records without the surname field, so
// a search in that field fails in the database.
class ListStandIn : public QWidget, public FindTarget {
    Q_OBJECT
    Q_INTERFACES(FindTarget)
public:
    // Builds a snapshot data control over the IDPersonale column of Dati Personali, ordered by
    // code. It refreshes the control so a recordset exists before the test moves it or the find
    // dialog reads it. With the four fixture athletes it starts on A1, which is why one MoveNext
    // lands on B2.
    explicit ListStandIn(QWidget *parent) : QWidget(parent)
    {
        m_data = new data::DataControl(this);
        m_data->setDatabase(CurrentDb);
        // Only IDPersonale is selected, so a criterion on Cognome names a column the query lacks,
        // and the database refuses that search.
        m_data->setRecordSource(QStringLiteral("SELECT IDPersonale FROM [Dati Personali] ORDER BY IDPersonale"));
        m_data->setRecordsetType(dao::dbOpenSnapshot);
        // Without this Refresh, recordset() would have nothing to move or read when the test first
        // uses it.
        m_data->Refresh();
    }
    // The FindTarget hook the dialog calls to reach this window's data control; it returns the
    // control built in the constructor.
    data::DataControl *findDataControl() const override { return m_data; }
    // Public so the test can position and read the recordset directly.
    data::DataControl *m_data;
};

// Each test gets scripted prompts and the four athletes A1 to D4, and at most one find dialog,
// held in m_find. TearDown deletes the dialog, deletes every window still loaded and drops the
// registrations, so each test starts clean.
class FindTest : public AthletesTest {
protected:
    void SetUp() override
    {
        AthletesTest::SetUp();
        // Tests queue replies in answers and read the recorded messages from shown, so no real box
        // blocks the run.
        m_prompts = std::make_shared<ScriptedPromptProvider>();
        SetPromptProvider(m_prompts);
        // B2 and D4 get the surname O'Neil and A1 and C3 get Rossi. A search on Cognome for "nei"
        // therefore finds B2 and then D4, and the apostrophe is exercised.
        for (const char *code : {"A1", "B2", "C3", "D4"})
            AddAthlete(QLatin1String(code), code[0] == 'B' || code[0] == 'D' ? QStringLiteral("O'Neil") : QStringLiteral("Rossi"));
    }
    void TearDown() override
    {
        // The dialog is deleted before the windows it serves; deleting a null m_find does nothing,
        // so tests may delete and clear it themselves.
        delete m_find;
        // Each window still loaded is deleted by name before the names are unregistered.
        for (const QString &name : WindowRegistry::LoadedNames())
            delete WindowRegistry::Find(name);
        WindowRegistry::Unregister(QStringLiteral("frmDatiPers"));
        for (const char *name : {"frmPrestAll", "frmDatiSal", "frmDatiPerc"})
            WindowRegistry::Unregister(QLatin1String(name));
        // Clears the global provider so no later test keeps this fixture's scripted object.
        SetPromptProvider(nullptr);
        AthletesTest::TearDown();
    }
    // Opens AthletesRs on the table, registers and loads the card, shows it and makes it the
    // window the find dialog serves. OpenFind must come after this, because the dialog reads
    // DataFormName when it opens.
    frmDatiPers *LoadCard()
    {
        AthletesRs = CurrentDb->OpenRecordset(QStringLiteral("Dati Personali"));
        WindowRegistry::Register(QStringLiteral("frmDatiPers"), [](QWidget *p) -> QWidget * { return new frmDatiPers(p); });
        auto *card = static_cast<frmDatiPers *>(WindowRegistry::Load(QStringLiteral("frmDatiPers")));
        card->show();
        // DataFormName is the name the dialog looks up through ServedWindow to choose the fields
        // and the data control.
        DataFormName = QStringLiteral("frmDatiPers");
        return card;
    }
    // The climbs or routes card, shown as the active data window, with its
    // sample panel open.
    CardWindow *LoadSampleCard(bool climb)
    {
        const QString name = climb ? QStringLiteral("frmDatiSal") : QStringLiteral("frmDatiPerc");
        WindowRegistry::Register(name, [climb](QWidget *p) -> QWidget * {
            return climb ? static_cast<QWidget *>(new frmDatiSal(p)) : new frmDatiPerc(p);
        });
        // Null when the loaded widget is not a CardWindow; callers assert on the result.
        auto *card = qobject_cast<CardWindow *>(WindowRegistry::Load(name));
        if (!card)
            return nullptr;
        card->show();
        DataFormName = name;
        card->cmdAltim_Click();
        return card;
    }
    // Turning off delete-on-close makes closing the dialog (a No answer, Escape) only hide it.
    // Tests can then still check isVisible and geometry, and TearDown deletes it.
    frmFind *OpenFind()
    {
        m_find = new frmFind;
        m_find->setAttribute(Qt::WA_DeleteOnClose, false);
        m_find->show();
        return m_find;
    }
    // Looks up a dialog child by object name and type; null if no such child exists.
    template <class T> T *Ctl(const char *name) { return m_find->findChild<T *>(QLatin1String(name)); }
    // The IDPersonale of the current record of a data control, which is how tests see where a find
    // moved it.
    QString CurrentCode(data::DataControl *d) { return d->recordset()->Value(QStringLiteral("IDPersonale")).toString(); }

    std::shared_ptr<ScriptedPromptProvider> m_prompts;
    frmFind *m_find = nullptr;
};

// PrepareText trims only the outer blanks. MakeLikePattern adds wildcards by mode: none for
// WholeField, both ends for PartOfField, a trailing one for StartOfField.
TEST(FindSearchTest, ModesTrimBlanksAndKeepInnerOnes)
{
    using namespace FindSearch;
    const QString t = PrepareText(QStringLiteral("  O'Neil "));
    EXPECT_EQ(t, QStringLiteral("O'Neil"));
    EXPECT_EQ(MakeLikePattern(t, WholeField), QStringLiteral("O'Neil"));
    EXPECT_EQ(MakeLikePattern(t, PartOfField), QStringLiteral("*O'Neil*"));
    EXPECT_EQ(MakeLikePattern(t, StartOfField), QStringLiteral("O'Neil*"));
    // A mode outside the three gives an empty pattern.
    EXPECT_EQ(MakeLikePattern(t, 3), QString());
    EXPECT_EQ(PrepareText(QStringLiteral(" a b ")), QStringLiteral("a b"));
    // The field name is bracketed, so a name with a hyphen stays one column, and the text is bound
    // to the ? parameter rather than spliced in. That is why an apostrophe needs no escaping.
    EXPECT_EQ(Criterion(QStringLiteral("E-mail")), QStringLiteral("[E-mail] LIKE ?"));
}

// Each served window maps to the object name of its data control, whether it has an edit guard,
// and its fields in the order the field combo lists them.
TEST(FindSearchTest, ServedWindowsAndTheirFieldsInOrder)
{
    const QStringList athlete{"IDPersonale", "Cognome", "Nome"};
    const QStringList climbs{"IDPercorso", "Stato", "Regione", "Località", "Provincia", "E-mail", "Url", "Telefono", "Fax", "Descrizione"};
    QStringList routes = climbs;
    // Routes have the climbs fields plus Periodo at index 5, between Provincia and E-mail.
    routes.insert(5, QStringLiteral("Periodo"));
    struct Case { const char *form; const char *data; bool guard; QStringList fields; };
    const Case cases[] = {
        {"frmDatiPers", "DataDPers", true, athlete}, {"frmDatiSal", "Data1", true, climbs},
        {"frmDatiPerc", "Data1", true, routes},     {"frmHitGrimpeur", "Data1", false, {"IDPercorso"}},
        {"frmPrestAll", "dataAtleta", false, athlete}, {"frmAngolo", "dataAtleta", false, athlete},
        {"frmRiepilogo", "dataAtleta", false, athlete},
    };
    for (const Case &c : cases) {
        const auto s = FindSearch::ServedWindow(QLatin1String(c.form));
        ASSERT_TRUE(s) << c.form;
        EXPECT_EQ(s->dataControl, QLatin1String(c.data)) << c.form;
        EXPECT_EQ(s->editGuard, c.guard) << c.form;
        EXPECT_EQ(s->fields, c.fields) << c.form;
    }
    // The lookup is case-sensitive, so frmdatipers is not served; frmStates is not served at all.
    EXPECT_FALSE(FindSearch::ServedWindow(QStringLiteral("frmdatipers")));
    EXPECT_FALSE(FindSearch::ServedWindow(QStringLiteral("frmStates")));
}

// Only whole numbers within the signed 16-bit range are accepted: 2025 and -300 pass, while 32768,
// -32769, decimals, text and the empty string give no value.
TEST(FindSearchTest, StoredPositions)
{
    EXPECT_EQ(FindSearch::StoredPosition(QStringLiteral("2025"), true), 2025);
    EXPECT_EQ(FindSearch::StoredPosition(QStringLiteral("-300"), true), -300);
    for (const char *bad : {"", "12.5", "abc", "32768", "-32769", "99999999999"})
        EXPECT_FALSE(FindSearch::StoredPosition(QLatin1String(bad), true)) << bad;
}

TEST_F(FindTest, MatchTableOfTheBoundPattern)
{
    // Adds Z9, with an accented surname and a null Nome, and Y8, with an empty Nome, beside the
    // fixture rows.
    CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Personali] ([IDPersonale], [Cognome], [Nome], [Peso], [Fqped], [Fcmax], "
                                      "[Pesobici], [Circonfruota], [Kmparziali]) VALUES ('Z9', 'Àlto', NULL, 70, 90, 190, 8, 2.1, 1), "
                                      "('Y8', 'Verdi', '', 70, 90, 190, 8, 2.1, 1)"),
                       0, {});
    // An empty found means no match is expected.
    struct Case { const char *field; const char *text; int mode; const char *found; };
    const Case cases[] = {
        {"Cognome", "*à*", FindSearch::WholeField, "Z9"},       // case and accents of the database's LIKE
        {"IDPersonale", "#1", FindSearch::StartOfField, ""},     // no code starts with a digit
        {"IDPersonale", "?#", FindSearch::WholeField, "A1"},
        {"IDPersonale", "[bc]*", FindSearch::WholeField, "B2"},
        {"IDPersonale", "[!ab]*", FindSearch::WholeField, "C3"},
        {"Cognome", "o'neil", FindSearch::WholeField, "B2"},   // an apostrophe matches itself
        {"Cognome", "O'", FindSearch::StartOfField, "B2"},
        {"Nome", "", FindSearch::WholeField, "Y8"},             // empty text: only empty fields
        {"Nome", "", FindSearch::PartOfField, "A1"},            // every field that is not null
        {"Nome", "   ", FindSearch::StartOfField, "A1"},
        {"Cognome", "oss", FindSearch::StartOfField, ""},
        {"Cognome", "oss", FindSearch::PartOfField, "A1"},
    };
    // Ordered by code (A1, B2, C3, D4, Y8, Z9), so the first match of each case is the lowest
    // matching code.
    dao::RecordsetPtr rs = CurrentDb->OpenRecordset(QStringLiteral("SELECT * FROM [Dati Personali] ORDER BY IDPersonale"));
    for (const Case &c : cases) {
        // Each case starts from the first record, so earlier cases do not shift its result.
        rs->MoveFirst();
        // Search returns a bookmark, empty when nothing matches. On a match the recordset is left
        // on the found row, which the next line reads.
        const QByteArray bm = FindSearch::Search(rs, QLatin1String(c.field), QString::fromUtf8(c.text), c.mode, false);
        EXPECT_EQ(bm.isEmpty() ? QString() : rs->Value(QStringLiteral("IDPersonale")).toString(), QString::fromUtf8(c.found))
            << c.field << " " << c.text << " " << c.mode;
    }
    // Null is no match for "*"; Z9's name is null, Y8's empty, the others 'Ugo'.
    rs->MoveFirst();
    // With empty text and PartOfField every non-null Nome matches. The last argument false finds
    // the first match and true the next, until NoMatch.
    FindSearch::Search(rs, QStringLiteral("Nome"), QString(), FindSearch::PartOfField, false);
    int found = 0;
    while (!rs->NoMatch()) {
        ++found;
        EXPECT_NE(rs->Value(QStringLiteral("IDPersonale")).toString(), QStringLiteral("Z9"));
        FindSearch::Search(rs, QStringLiteral("Nome"), QString(), FindSearch::PartOfField, true);
    }
    // Five matches: A1, B2, C3 and D4 with 'Ugo', plus Y8 with an empty name; Z9's null is
    // skipped.
    EXPECT_EQ(found, 5);
}

TEST_F(FindTest, FindFirstNextAndNoMatchMoveTheCard)
{
    frmDatiPers *card = LoadCard();
    OpenFind();
    EXPECT_EQ(m_find->windowTitle(), QStringLiteral("Search Data"));
    // The field combo starts on the first athlete field, and the mode combo opens on index 1.
    EXPECT_EQ(Ctl<QComboBox>("Combo1")->currentText(), QStringLiteral("IDPersonale"));
    EXPECT_EQ(Ctl<QComboBox>("Combo2")->currentIndex(), 1);
    // Index 1 is Cognome in the athlete field list.
    Ctl<QComboBox>("Combo1")->setCurrentIndex(1);   // Cognome
    auto *text = Ctl<QLineEdit>("Text1");
    Type(text, QStringLiteral("n\"ei"));
    EXPECT_EQ(text->text(), QStringLiteral("nei"));   // the double quote is refused

    // With the default mode, "nei" is found inside O'Neil, and B2 is the first such code.
    Key(text, Qt::Key_Return);                       // Enter: Find first
    EXPECT_EQ(CurrentCode(card->DataDPers()), QStringLiteral("B2"));
    // After a find, focus moves to Command2, so a second Enter means Find next rather than Find
    // first again.
    ASSERT_EQ(m_find->focusWidget(), Ctl<QPushButton>("Command2"));
    Key(m_find->focusWidget(), Qt::Key_Return);      // a further Enter: Find next
    EXPECT_EQ(CurrentCode(card->DataDPers()), QStringLiteral("D4"));
    EXPECT_TRUE(m_prompts->shown.empty());

    // The reply is queued before the click that finds nothing more; Yes keeps the dialog open, and
    // the card stays on D4.
    m_prompts->answers = {Vb::Yes};
    Ctl<QPushButton>("Command2")->click();          // no further match
    EXPECT_EQ(CurrentCode(card->DataDPers()), QStringLiteral("D4"));
    ASSERT_EQ(m_prompts->shown.size(), 1u);
    EXPECT_EQ(m_prompts->shown[0].text, QStringLiteral("Search is done.\nDo you want to perfom another search?"));
    EXPECT_EQ(m_prompts->shown[0].style, 68);
    EXPECT_EQ(m_prompts->shown[0].title, QStringLiteral("Search Data"));
    EXPECT_TRUE(m_find->isVisible());

    // Find first searches from the top again, so the card goes back to B2.
    Ctl<QPushButton>("Command1")->click();          // Find first starts again
    EXPECT_EQ(CurrentCode(card->DataDPers()), QStringLiteral("B2"));

    text->setText(QStringLiteral("nobody"));
    // When nothing matches, No hides the dialog, and the card keeps the last record found.
    m_prompts->answers = {Vb::No};
    Ctl<QPushButton>("Command1")->click();
    EXPECT_EQ(CurrentCode(card->DataDPers()), QStringLiteral("B2"));
    EXPECT_FALSE(m_find->isVisible());               // No closes the dialog
}

// The card is put into adding mode, which disables cmdAdd. Opening the dialog brings it back to
// browsing: the data control is enabled again and the card sits on A1. The row under way is not
// written, so the table keeps four rows.
TEST_F(FindTest, AddingCardIsRefreshedOnOpening)
{
    frmDatiPers *card = LoadCard();
    card->DataDPers()->MoveLast();
    card->cmdAdd_Click();
    ASSERT_FALSE(card->Control(QStringLiteral("cmdAdd"))->isEnabled());
    OpenFind();
    EXPECT_TRUE(card->DataDPers()->isEnabled());
    EXPECT_EQ(CurrentCode(card->DataDPers()), QStringLiteral("A1"));
    EXPECT_EQ(Rows(QStringLiteral("Dati Personali")), 4);
}

// For an unserved window the field combo is empty, and both buttons return without a message. The
// same holds for a served card over an empty table.
TEST_F(FindTest, UnservedWindowOrNoRowsMakeTheButtonsDoNothing)
{
    DataFormName = QStringLiteral("frmStates");
    OpenFind();
    EXPECT_EQ(Ctl<QComboBox>("Combo1")->count(), 0);
    Ctl<QPushButton>("Command1")->click();
    Ctl<QPushButton>("Command2")->click();
    EXPECT_TRUE(m_prompts->shown.empty());
    EXPECT_TRUE(m_find->isVisible());
    // Cleared here so OpenFind can make a new dialog and TearDown does not delete this one twice.
    delete m_find;
    m_find = nullptr;

    // The table is emptied before the card loads, so the card opens with no rows.
    CurrentDb->Execute(QStringLiteral("DELETE FROM [Dati Personali]"), 0, {});
    LoadCard();
    OpenFind();
    Ctl<QPushButton>("Command1")->click();
    EXPECT_TRUE(m_prompts->shown.empty());
    EXPECT_TRUE(m_find->isVisible());
}

TEST_F(FindTest, DatabaseErrorIsShownAndTheListStays)
{
    // Registered under frmPrestAll, so the dialog offers the athlete fields for this list.
    WindowRegistry::Register(QStringLiteral("frmPrestAll"), [](QWidget *p) -> QWidget * { return new ListStandIn(p); });
    auto *list = static_cast<ListStandIn *>(WindowRegistry::Load(QStringLiteral("frmPrestAll")));
    DataFormName = QStringLiteral("frmPrestAll");
    list->m_data->recordset()->MoveNext();   // on B2
    OpenFind();
    Ctl<QLineEdit>("Text1")->setText(QStringLiteral("D"));
    // "D" matches only D4, reached from B2.
    Ctl<QPushButton>("Command1")->click();   // IDPersonale: through the interface
    EXPECT_EQ(CurrentCode(list->m_data), QStringLiteral("D4"));
    Ctl<QComboBox>("Combo1")->setCurrentIndex(1);   // Cognome is not among its fields
    // The database refuses the criterion on Cognome. Its message is shown once, and the list stays
    // where the last find left it.
    Ctl<QPushButton>("Command1")->click();
    ASSERT_EQ(m_prompts->shown.size(), 1u);
    EXPECT_TRUE(m_prompts->shown[0].text.startsWith(QStringLiteral("Error "))) << m_prompts->shown[0].text.toStdString();
    EXPECT_EQ(CurrentCode(list->m_data), QStringLiteral("D4"));
    EXPECT_TRUE(m_find->isVisible());
}

// Each served window offers the find dialog the data control the
// table names, through the interface.
TEST_F(FindTest, RealWindowsOfferTheirDataControl)
{
    // Opened before the windows are built, as LoadCard does.
    AthletesRs = CurrentDb->OpenRecordset(QStringLiteral("Dati Personali"));
    const std::pair<const char *, std::function<QWidget *()>> windows[] = {
        {"frmDatiPers", [] { return new frmDatiPers; }}, {"frmDatiSal", [] { return new frmDatiSal; }},
        {"frmDatiPerc", [] { return new frmDatiPerc; }}, {"frmPrestAll", [] { return new frmPrestAll; }},
        {"frmAngolo", [] { return new frmAngolo; }},           {"frmHitGrimpeur", [] { return new frmHitGrimpeur; }},
        {"frmRiepilogo", [] { return new frmRiepilogo; }},
    };
    // Each window is built without a parent and owned by the unique_ptr. It must be a FindTarget
    // whose data control carries the object name the served table gives for it, and a freshly
    // built window is not adding.
    for (const auto &[name, make] : windows) {
        std::unique_ptr<QWidget> w(make());
        auto *target = qobject_cast<FindTarget *>(w.get());
        ASSERT_NE(target, nullptr) << name;
        ASSERT_NE(target->findDataControl(), nullptr) << name;
        EXPECT_EQ(target->findDataControl()->objectName(), FindSearch::ServedWindow(QLatin1String(name))->dataControl) << name;
        EXPECT_FALSE(target->findAdding()) << name;
    }
}

// The climbs and the routes window: a window that is adding is brought back to
// browsing, a find moves it and its fields show the record found.
TEST_F(FindTest, MovesTheClimbsAndRoutesWindows)
{
    for (const bool climb : {true, false}) {
        SCOPED_TRACE(climb ? "climbs" : "routes");
        const QString name = climb ? QStringLiteral("frmDatiSal") : QStringLiteral("frmDatiPerc");
        const QString table = climb ? QStringLiteral("Dati Salite") : QStringLiteral("Dati Percorsi");
        // Bocca and Dosso are in Sant'Anna, Alpe and Colle in Pieve.
        for (const char *place : {"Alpe", "Bocca", "Colle", "Dosso"})
            CurrentDb->Execute(QStringLiteral("INSERT INTO [%1] ([IDPercorso], [Lunghezza], [Località]) VALUES (?, 10, ?)").arg(table),
                               0, {QLatin1String(place), place[0] == 'B' || place[0] == 'D' ? QStringLiteral("Sant'Anna") : QStringLiteral("Pieve")});
        WindowRegistry::Register(name, [climb](QWidget *p) -> QWidget * {
            return climb ? static_cast<QWidget *>(new frmDatiSal(p)) : new frmDatiPerc(p);
        });
        auto *card = qobject_cast<CardWindow *>(WindowRegistry::Load(name));
        ASSERT_NE(card, nullptr);
        card->show();
        DataFormName = name;
        // Moving last and clicking add leaves the card adding a new record, which the next assert
        // checks.
        card->Data1()->MoveLast();
        card->cmdAdd_Click();
        ASSERT_TRUE(card->findAdding());

        OpenFind();
        // Opening the dialog ends the add and moves the card back to the first record, Alpe.
        EXPECT_FALSE(card->findAdding());
        EXPECT_EQ(card->Data1()->recordset()->Value(QStringLiteral("IDPercorso")).toString(), QStringLiteral("Alpe"));
        Ctl<QComboBox>("Combo1")->setCurrentText(QStringLiteral("Località"));
        // Guards that the accented field name is among the combo's items before the search relies
        // on it.
        ASSERT_EQ(Ctl<QComboBox>("Combo1")->currentText(), QStringLiteral("Località"));
        // The text is trimmed to "sant'a", and StartOfField makes "sant'a*". It matches Sant'Anna
        // regardless of case, so it finds Bocca and then Dosso.
        Ctl<QLineEdit>("Text1")->setText(QStringLiteral(" sant'a "));
        Ctl<QComboBox>("Combo2")->setCurrentIndex(FindSearch::StartOfField);
        Ctl<QPushButton>("Command1")->click();
        // txtFields(0) shows the IDPercorso of the current record, so the card's fields follow the
        // find.
        EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(0)")))->text(), QStringLiteral("Bocca"));
        Ctl<QPushButton>("Command2")->click();
        EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(0)")))->text(), QStringLiteral("Dosso"));
        m_prompts->answers = {Vb::No};
        Ctl<QPushButton>("Command2")->click();   // no further match: the card stays on the last found
        EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(0)")))->text(), QStringLiteral("Dosso"));
        EXPECT_EQ(m_prompts->shown.size(), 1u);
        m_prompts->shown.clear();
        delete m_find;
        m_find = nullptr;
        EXPECT_EQ(Rows(table), 4);   // the new record under way was dropped
        // Unloaded so the next round registers and loads its window afresh.
        WindowRegistry::Unload(name);
    }
}

// A sample row refused as Find asks the card showing it to leave it: by the
// grid (a distance without an altitude), or by the database (a rule of the
// table; a read-only or full file alike). The refusal is told once, on that
// card, whose samples stay on screen with the row to finish; once the row can
// be written, the next click moves the card.
struct SampleRowRefusal {
    // Used as the test-name suffix by the instantiation below.
    const char *name;
    const char *altitude;   // typed in the new row after its distance
    bool byDatabase;        // a rule of the samples table refuses every new row
};

class FindRefusedSampleRowTest : public FindTest, public ::testing::WithParamInterface<SampleRowRefusal> {};

TEST_P(FindRefusedSampleRowTest, IsToldOnItsCardBeforeAMove)
{
    const SampleRowRefusal &c = GetParam();
    for (const bool climb : {true, false}) {
        SCOPED_TRACE(climb ? "climbs" : "routes");
        const QString name = climb ? QStringLiteral("frmDatiSal") : QStringLiteral("frmDatiPerc");
        const QString table = climb ? QStringLiteral("Dati Salite") : QStringLiteral("Dati Percorsi");
        const QString samples = climb ? QStringLiteral("CampioniSalite") : QStringLiteral("CampioniPercorsi");
        for (const char *place : {"Alpe", "Bocca"})
            CurrentDb->Execute(QStringLiteral("INSERT INTO [%1] ([IDPercorso], [Lunghezza]) VALUES (?, 10)").arg(table), 0,
                               {QLatin1String(place)});
        // One stored sample for Alpe, so grid row 1 is the add row below it.
        CurrentDb->Execute(QStringLiteral("INSERT INTO [%1] ([IDPercorso], [DistParz], [Altezza]) VALUES ('Alpe', 0, 100)").arg(samples));
        // The trigger aborts every insert into the samples table, so the new row cannot be written
        // whatever it holds.
        if (c.byDatabase)
            CurrentDb->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON [%1] BEGIN SELECT RAISE(ABORT, 'sample refused'); END")
                                   .arg(samples),
                               0, {});
        CardWindow *card = LoadSampleCard(climb);
        ASSERT_NE(card, nullptr);
        auto *grid = card->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        // Focus in the grid so the edits below go through it.
        grid->setFocus();
        // Types distance 7 in column 0, then the case's altitude in column 1 of the add row. For
        // the grid case the altitude is empty.
        for (const auto &[column, text] : {std::pair{0, QStringLiteral("7")}, std::pair{1, QString::fromLatin1(c.altitude)}}) {
            grid->setCurrentIndex(card->SampleModel()->index(1, column));   // the add row below the stored sample
            grid->edit(grid->currentIndex());
            auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
            ASSERT_NE(editor, nullptr) << column;
            editor->setText(text);
        }

        OpenFind();
        Ctl<QComboBox>("Combo1")->setCurrentIndex(0);
        Ctl<QLineEdit>("Text1")->setText(QStringLiteral("Bocca"));
        // Real message boxes are recorded. When one is shown, onShown notes which card the sample
        // panel belongs to while the box is up.
        TestSupport::RealMessageBoxes boxes;
        QString cardBehindBox;
        boxes.onShown = [&]() { cardBehindBox = qobject_cast<SamplePanel *>(card->Picture1())->cardName(); };
        QTest::mouseClick(Ctl<QPushButton>("Command1"), Qt::LeftButton);
        // Waits until the refusal box has appeared before checking anything.
        TestSupport::PumpUntil([&]() { return !boxes.texts.isEmpty(); });
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
        // The expected reason is the trigger's text, or, for the grid, the header of column 1, the
        // altitude column.
        const QString why = c.byDatabase ? QStringLiteral("sample refused")
                                         : card->SampleModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_TRUE(boxes.texts.first().contains(why)) << boxes.texts.first().toStdString();
        EXPECT_EQ(cardBehindBox, QStringLiteral("Alpe"));
        EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(0)")))->text(), QStringLiteral("Alpe"));
        // The refused row stays pending with what was typed, and only the stored sample is in the
        // table.
        EXPECT_EQ(card->SampleModel()->pendingRow(), 1);
        EXPECT_EQ(card->SampleModel()->value(1, 0).toDouble(), 7.0);
        EXPECT_EQ(card->SampleModel()->value(1, 1).toString(), QString::fromLatin1(c.altitude));
        EXPECT_EQ(Rows(samples), 1);

        // Removes the cause: the trigger is dropped, or the missing altitude is set to 700.
        if (c.byDatabase)
            CurrentDb->Execute(QStringLiteral("DROP TRIGGER refuse"), 0, {});
        else
            ASSERT_TRUE(card->SampleModel()->setData(card->SampleModel()->index(1, 1), QStringLiteral("700"), Qt::EditRole));
        // The second click writes the row (two samples) and moves the card and its panel to Bocca,
        // with no new box.
        QTest::mouseClick(Ctl<QPushButton>("Command1"), Qt::LeftButton);
        TestSupport::Pump();
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(qobject_cast<QLineEdit *>(card->Control(QStringLiteral("txtFields(0)")))->text(), QStringLiteral("Bocca"));
        EXPECT_EQ(qobject_cast<SamplePanel *>(card->Picture1())->cardName(), QStringLiteral("Bocca"));
        EXPECT_EQ(Rows(samples), 2);
        delete m_find;
        m_find = nullptr;
        WindowRegistry::Unload(name);
    }
}

// The lambda names each instance after its parameter's name, giving TheGrid and TheDatabase.
INSTANTIATE_TEST_SUITE_P(RefusedBy, FindRefusedSampleRowTest,
                         ::testing::Values(SampleRowRefusal{"TheGrid", "", false}, SampleRowRefusal{"TheDatabase", "700", true}),
                         [](const ::testing::TestParamInfo<SampleRowRefusal> &info) { return std::string(info.param.name); });

// The trainings list of an athlete moves to the athlete found.
TEST_F(FindTest, MovesAnAthleteList)
{
    // One place and one training for D4, so D4's list has exactly one row.
    AddPlace(false, QStringLiteral("Giro"));
    AddTime(false, QStringLiteral("D4"), QStringLiteral("Giro"), QStringLiteral("2004-03-01"));
    WindowRegistry::Register(QStringLiteral("frmPrestAll"), [](QWidget *p) -> QWidget * { return new frmPrestAll(p); });
    // Null if the window registered as frmPrestAll is not a PerformanceList.
    auto *list = qobject_cast<PerformanceList *>(WindowRegistry::Load(QStringLiteral("frmPrestAll")));
    ASSERT_NE(list, nullptr);
    DataFormName = QStringLiteral("frmPrestAll");
    OpenFind();
    Ctl<QComboBox>("Combo1")->setCurrentIndex(0);
    // "d" matches only D4 among the codes, whatever its case.
    Ctl<QLineEdit>("Text1")->setText(QStringLiteral("d"));
    Ctl<QPushButton>("Command1")->click();
    EXPECT_EQ(list->currentAthlete(), QStringLiteral("D4"));
    EXPECT_EQ(list->model()->rowCount(), 1);   // the list shows that athlete's trainings
    WindowRegistry::Unload(QStringLiteral("frmPrestAll"));
}

// The stored values are pixel positions times 15: the inside at 40,50 is saved as 600 and 750, and
// read back as 40,50.
TEST_F(FindTest, PositionIsKeptAndBadValuesAreIgnored)
{
    DataFormName = QStringLiteral("frmStates");
    OpenFind();
    // The place kept is that of the dialog's inside, below its title bar.
    m_find->setGeometry(QRect(QPoint(40, 50), m_find->size()));
    Key(m_find, Qt::Key_Escape);
    EXPECT_FALSE(m_find->isVisible());
    EXPECT_EQ(GetSetting(AppName, QStringLiteral("Settings"), QStringLiteral("frmFindleft")), QStringLiteral("600"));
    EXPECT_EQ(GetSetting(AppName, QStringLiteral("Settings"), QStringLiteral("frmFindtop")), QStringLiteral("750"));
    delete m_find;
    OpenFind();
    EXPECT_EQ(m_find->geometry().topLeft(), QPoint(40, 50));
    delete m_find;
    m_find = nullptr;
    // A value that is not a whole number of 16 bits leaves that coordinate
    // where the dialog opens over its owner (not in the screen's corner).
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    struct Case { const char *left, *top; bool leftKept, topKept; };
    // Rejected values: x1, 40000 (beyond 16 bits), 12.5 and the empty string. Kept values: 1500
    // top gives 100, and 3000 left gives 200.
    for (const Case &c : {Case{"x1", "40000", false, false}, Case{"12.5", "1500", false, true}, Case{"3000", "", true, false}}) {
        SCOPED_TRACE(c.left);
        SaveSetting(AppName, QStringLiteral("Settings"), QStringLiteral("frmFindleft"), QLatin1String(c.left));
        SaveSetting(AppName, QStringLiteral("Settings"), QStringLiteral("frmFindtop"), QLatin1String(c.top));
        frmFind find(&owner);
        find.setAttribute(Qt::WA_DeleteOnClose, false);
        find.show();

        // A plain dialog of the same size over the same owner shows where a dialog opens when no
        // position is set. That is the expected coordinate for a rejected value.
        QDialog plain(&owner);
        plain.resize(find.size());
        plain.show();
        EXPECT_EQ(find.geometry().x(), c.leftKept ? 200 : plain.geometry().x());
        EXPECT_EQ(find.geometry().y(), c.topKept ? 100 : plain.geometry().y());
        // Confirms the default place is over the owner, not the screen's corner, so the comparison
        // above means something.
        EXPECT_NE(plain.pos(), QPoint(0, 0));
    }
}

// Dragged by its frame and closed, the dialog opens where it was left, ten
// times over. Its place is taken again before it is shown, when its frame is
// not known yet (a window manager frames a window only once it is shown):
// the inside is put back where it was, not the frame's corner, which would
// move the dialog by its frame at each opening.
TEST_F(FindTest, OpensWhereItWasClosedTenTimesOver)
{
    // An unserved name, so the dialog opens without any data window.
    DataFormName = QStringLiteral("frmStates");
    OpenFind();
    // move places the frame at 300,200, so the inside lies below and right of it by the frame's
    // size.
    m_find->move(300, 200);
    const QRect inside = m_find->geometry(), framed = m_find->frameGeometry();
    // On a platform that adds no frame the test could not tell the inside from the frame.
    ASSERT_NE(inside.topLeft(), framed.topLeft());   // the platform frames the dialog
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Key(m_find, Qt::Key_Escape);
        delete m_find;
        // A new dialog each round; before show its inside is already where the last one was
        // closed.
        m_find = new frmFind;
        m_find->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(m_find->geometry().topLeft(), inside.topLeft());
        m_find->show();
        EXPECT_EQ(m_find->geometry(), inside);
        // The frame too comes back to the same place, so the dialog does not drift over the ten
        // rounds.
        EXPECT_EQ(m_find->frameGeometry(), framed);
    }
}

} // namespace

#include "find_test.moc"
