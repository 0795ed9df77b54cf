// The web import browser: its history, caption and timer rules over a
// stand-in page view, the Import key against a loopback HTTP server, and the
// real WebEngine view loading a loopback page.
#include "records/window_fixture.h"

#include "core/MDIfrmBike.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml_http_server.h"
#include "tools/WebEnginePane.h"
#include "tools/frmBrowser.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using TestSupport::Script;

namespace {

// A page view that loads only when the test says so.
class StandInPane : public WebPane {
public:
    using WebPane::WebPane;
    // Every URL passed to navigate, in call order; tests compare it whole against the navigations
    // they expect.
    QList<QUrl> navigations;
    // Names of the back, forward, reload and stop calls, in order. The toolbar and Stop tests
    // match it exactly, so any extra call fails them.
    QStringList calls;
    // What busy() reports. navigate sets it, and stop and complete clear it. Tests also set it
    // directly to make the browser's timer see an idle page.
    bool loading = false;
    // Returned by locationName and set by complete, or set directly by a test before a tick or
    // Stop so the caption can be checked.
    QString title;
    QString url;

    // Records the URL, turns busy and emits loadStarted, but never finishes by itself. The page
    // stays loading until the test calls complete.
    void navigate(const QUrl &u) override
    {
        navigations << u;
        loading = true;
        emit loadStarted();
    }
    void goBack() override { calls << "back"; }
    void goForward() override { calls << "forward"; }
    void reload() override { calls << "reload"; }
    // Clears busy without emitting titleChanged or loadFinished. After Stop the browser must read
    // locationName itself to show "Half a page" at once.
    void stop() override
    {
        calls << "stop";
        loading = false;
    }
    bool busy() const override { return loading; }
    QString locationName() const override { return title; }
    QString locationUrl() const override { return url; }

    // The page at u, titled t, has loaded.
    void complete(const QString &u, const QString &t)
    {
        // url and title are set before the signals, so any handler that reads locationUrl or
        // locationName sees the new page.
        url = u;
        title = t;
        loading = false;
        emit titleChanged(t);
        emit loadFinished(true);
    }
};

// Texts of the combo from index 0 up, so a result can be compared with the history's newest-first
// order.
QStringList Items(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Wraps body in one race element whose idName is name, with type climb. Name and body are pasted
// in as they are, with no escaping.
QByteArray RaceDocument(const QByteArray &name, const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><races><race idName=\"" + name + "\" type=\"climb\">" + body
           + "</race></races>";
}

// A climb named Web climb with two samples, so one successful import stores one Dati Salite row
// and two CampioniSalite rows, as the import test counts.
const QByteArray kClimb = RaceDocument("Web climb", "<lenght>3.5</lenght><startHeight>100</startHeight>"
                                                    "<endHeight>400</endHeight><samples>"
                                                    "<sample><distance>0</distance><height>100</height></sample>"
                                                    "<sample><distance>3.5</distance><height>400</height></sample>"
                                                    "</samples>");

// Records, with each message box, whether the hourglass was still shown.
class CursorWatchingPrompts : public ScriptedPromptProvider {
public:
    // One entry per message box, in order: true when an override cursor was still set as that box
    // opened.
    QList<bool> busyAtMessage;
    int messageBox(const QString &text, int style, const QString &title) override
    {
        // Read before delegating, so the flag reflects the moment the box is asked for.
        busyAtMessage << (QApplication::overrideCursor() != nullptr);
        return ScriptedPromptProvider::messageBox(text, style, title);
    }
};

class BrowserTest : public CardWindowTest {
protected:
    // Installs a factory so each frmBrowser built in a test gets a StandInPane. The factory it
    // replaces is kept so TearDown can put it back.
    void SetUp() override
    {
        CardWindowTest::SetUp();
        // m_pane always points at the pane of the most recently built browser. The pane is given
        // the browser as parent.
        m_previous = frmBrowser::SetWebPaneFactory([this](QWidget *parent) {
            m_pane = new StandInPane(parent);
            return m_pane;
        });
    }
    void TearDown() override
    {
        // The browser, and with it its pane, goes first. Then the factory and the connection
        // override are restored, so later tests see neither.
        m_browser.reset();
        frmBrowser::SetWebPaneFactory(m_previous);
        xml::SetInternetConnectedOverride(std::nullopt);
        CardWindowTest::TearDown();
    }

    // Any earlier browser is destroyed and replaced. processEvents lets show-time work run, so the
    // starting navigation has already reached the pane when this returns.
    frmBrowser &OpenBrowser(const QString &startingAddress)
    {
        m_browser = std::make_unique<frmBrowser>();
        m_browser->setStartingAddress(startingAddress);
        m_browser->show();
        QApplication::processEvents();
        return *m_browser;
    }
    // A key as the keyboard gives it: to the combo, which has the focus.
    void Press(int key) { Key(m_browser->cboAddress, key); }
    // The address is set in the combo's line edit and then entered with Return, as a user would
    // type it.
    void Type(const QString &text)
    {
        m_browser->cboAddress->lineEdit()->setText(text);
        Press(Qt::Key_Return);
    }
    void Click(const char *key) { m_browser->Button(QLatin1String(key))->trigger(); }

    std::unique_ptr<frmBrowser> m_browser;
    StandInPane *m_pane = nullptr;
    WebPaneFactory m_previous;
};

} // namespace

// With an empty starting address the history stays empty, nothing navigates and the timer never
// starts. The tooltip and label come from language strings.
TEST_F(BrowserTest, WithoutStartingAddressNothingLoads)
{
    frmBrowser &b = OpenBrowser(QString());
    EXPECT_EQ(b.cboAddress->currentText(), "");
    EXPECT_EQ(b.cboAddress->count(), 0);
    EXPECT_TRUE(m_pane->navigations.isEmpty());
    EXPECT_FALSE(b.timTimer->isActive());
    EXPECT_EQ(b.Button("Import")->toolTip(), GetLangString(11000));
    EXPECT_EQ(b.lblAddress->text(), GetLangString(11001));
}

TEST_F(BrowserTest, CompletedNavigationsKeepOneEntryEachNewestFirst)
{
    // The starting address enters the history and navigates once, and the timer starts to follow
    // the load.
    frmBrowser &b = OpenBrowser("http://127.0.0.1:1/start");
    EXPECT_EQ(Items(b.cboAddress), QStringList{"http://127.0.0.1:1/start"});
    ASSERT_EQ(m_pane->navigations, QList<QUrl>{QUrl("http://127.0.0.1:1/start")});
    EXPECT_TRUE(b.timTimer->isActive());

    // The browser reports the same text: the starting entry is replaced.
    m_pane->complete("http://127.0.0.1:1/start", "Start page");
    EXPECT_EQ(Items(b.cboAddress), QStringList{"http://127.0.0.1:1/start"});
    EXPECT_EQ(b.windowTitle(), "Start page");

    // Enter navigates to the typed text; the rewrite of the list afterwards
    // starts no second navigation.
    Type("http://127.0.0.1:1/b");
    ASSERT_EQ(m_pane->navigations.size(), 2);
    EXPECT_EQ(m_pane->navigations.last(), QUrl("http://127.0.0.1:1/b"));
    m_pane->complete("http://127.0.0.1:1/b", "B");
    // Entries match case-sensitively. After completing b, B and b again, the list goes [b, start],
    // then [B, b, start], then [b, B, start]: an exact repeat moves to the front instead of adding
    // a second entry.
    m_pane->complete("http://127.0.0.1:1/B", "B upper");
    m_pane->complete("http://127.0.0.1:1/b", "B again");
    // Completions rebuild the list but never navigate, so the count stays at the two from the
    // start and from Enter.
    EXPECT_EQ(m_pane->navigations.size(), 2);
    EXPECT_EQ(Items(b.cboAddress),
              (QStringList{"http://127.0.0.1:1/b", "http://127.0.0.1:1/B", "http://127.0.0.1:1/start"}));
    EXPECT_EQ(b.cboAddress->currentIndex(), 0);
    EXPECT_EQ(b.cboAddress->currentText(), "http://127.0.0.1:1/b");
    // The guard that keeps the list rewrite from navigating is cleared again once the rewrite is
    // done.
    EXPECT_FALSE(b.NavigateSuppressed());

    // Choosing an entry of the list navigates to it, once.
    b.cboAddress->setCurrentIndex(2);
    emit b.cboAddress->activated(2);
    ASSERT_EQ(m_pane->navigations.size(), 3);
    EXPECT_EQ(m_pane->navigations.last(), QUrl("http://127.0.0.1:1/start"));
    m_pane->complete("http://127.0.0.1:1/start", "Start page");
    EXPECT_EQ(m_pane->navigations.size(), 3);
    // Once the load completes, start moves to the front while the count stays at three.
    EXPECT_EQ(Items(b.cboAddress).first(), "http://127.0.0.1:1/start");
    EXPECT_EQ(b.cboAddress->count(), 3);
}

TEST_F(BrowserTest, EnterReadsTheAddressAsMeantAndAddsNothingItself)
{
    frmBrowser &b = OpenBrowser(QString());
    Type("abc");
    Type("");
    Type("javascript:alert(document.cookie)");
    Type("  www.example.org/races.xml ");
    EXPECT_EQ(m_pane->navigations, (QList<QUrl>{QUrl("http://abc"), QUrl("http://www.example.org/races.xml")}));
    EXPECT_EQ(b.cboAddress->count(), 0);   // only completed loads enter the list
    // The combo still shows the untrimmed text, so pressing Return inserted nothing into the edit.
    EXPECT_EQ(b.cboAddress->currentText(), "  www.example.org/races.xml ");   // the key typed nothing
}

TEST_F(BrowserTest, TimerShowsProgressUntilThePageIsIdle)
{
    frmBrowser &b = OpenBrowser("http://127.0.0.1:1/");
    ASSERT_TRUE(m_pane->busy());
    // While the pane is busy, a tick shows language string 11507 as caption and the timer keeps
    // running.
    b.timTimer_Timer();
    EXPECT_EQ(b.windowTitle(), GetLangString(11507));
    EXPECT_TRUE(b.timTimer->isActive());
    m_pane->title = "Loaded";
    m_pane->loading = false;
    // The first tick that finds the pane idle shows its locationName and stops the timer.
    b.timTimer_Timer();
    EXPECT_EQ(b.windowTitle(), "Loaded");
    EXPECT_FALSE(b.timTimer->isActive());

    // Stop: the timer goes off and the title shows at once.
    Type("http://127.0.0.1:1/slow");
    EXPECT_TRUE(b.timTimer->isActive());
    b.timTimer_Timer();
    ASSERT_EQ(b.windowTitle(), GetLangString(11507));
    m_pane->title = "Half a page";
    // Stop ends the timer and takes the caption from the pane at once, with no further tick. The
    // pane gets exactly one stop call.
    Click("Stop");
    EXPECT_FALSE(b.timTimer->isActive());
    EXPECT_EQ(b.windowTitle(), "Half a page");
    EXPECT_EQ(m_pane->calls, QStringList{"stop"});
}

TEST_F(BrowserTest, ToolbarKeysDriveThePageAndStartTheTimer)
{
    struct Case {
        const char *key;
        QString call;   // call on the view, or empty
        QUrl navigation;   // navigation started, or empty
    };
    // Back, Forward and Refresh call the view. Home and Search start a navigation to
    // WebImportAddress and to the search page.
    const Case cases[] = {
        {"Back", "back", {}},
        {"Forward", "forward", {}},
        {"Refresh", "reload", {}},
        {"Home", {}, QUrl(WebImportAddress())},
        {"Search", {}, QUrl("https://duckduckgo.com/")},
    };
    frmBrowser &b = OpenBrowser(QString());
    for (const Case &c : cases) {
        // The timer is stopped and the records cleared first, so isActive and the recorded calls
        // reflect only this click.
        b.timTimer->stop();
        m_pane->calls.clear();
        m_pane->navigations.clear();
        // The click goes through the tool button the toolbar shows for the action, and each button
        // must carry a tooltip.
        QToolButton *button = qobject_cast<QToolButton *>(b.tbToolBar->widgetForAction(b.Button(c.key)));
        ASSERT_TRUE(button) << c.key;
        EXPECT_FALSE(button->toolTip().isEmpty()) << c.key;
        button->click();
        EXPECT_TRUE(b.timTimer->isActive()) << c.key;
        EXPECT_EQ(m_pane->calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.key;
        EXPECT_EQ(m_pane->navigations, c.navigation.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.navigation}) << c.key;
    }
}

TEST_F(BrowserTest, ImportReportsEachOutcomeWithTheHourglassGone)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    // Each route gives status, body, a delay, a content type and, for huge.xml, a claimed length
    // larger than the body really sent.
    server.route("/climb.xml", {200, kClimb, 0, "text/xml"});
    server.route("/page.html", {200, "<html><head><title>Races</title></head><body><p>Hi<br></body></html>", 0,
                                "text/html"});
    server.route("/schema.xml", {200, "<?xml version=\"1.0\"?><climbs><climb/></climbs>", 0, "text/xml"});
    // This route's delay of 3000 outlasts the import time-out of 0.5 set below, so the case
    // expects language string 11504 and stores nothing.
    server.route("/slow.xml", {200, RaceDocument("Slow climb", ""), 3000, "text/xml"});
    server.route("/huge.xml", {200, "<races><race idName=\"Huge\">", 0, "text/xml", 1024LL * 1024 * 1024});
    // A local file is imported both by plain path and by file URL, with the connection reported as
    // down. Only the first import stores it. The second gets string 549, as for any race already
    // held.
    const QString local = Path("local.xml");
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(RaceDocument("Local climb", "<samples><sample><distance>0</distance><height>5</height></sample>"
                                            "</samples>"));
    }
    const QString imported = FormatLangString(GetLangString(11500), {"Web climb"});

    struct Case {
        const char *what;
        QString address;
        bool online;
        QStringList messages;
        QList<int> styles;
    };
    const QString message549 = FormatLangString(GetLangString(549), {"Web climb"});
    // Cases share one database and run in order. The second climb import finds Web climb already
    // stored from the first. Only the successful cases expect style 64, and every other case
    // expects 48.
    const Case cases[] = {
        {"a served climb", server.url("/climb.xml"), true, {imported}, {64}},
        {"the same again", server.url("/climb.xml"), true, {message549}, {48}},
        {"not found", server.url("/missing.xml"), true, {GetLangString(11503)}, {48}},
        {"an HTML page", server.url("/page.html"), true, {GetLangString(11503)}, {48}},
        {"another schema", server.url("/schema.xml"), true, {GetLangString(11505)}, {48}},
        {"past the time-out", server.url("/slow.xml"), true, {GetLangString(11504)}, {48}},
        {"a claimed gigabyte", server.url("/huge.xml"), true, {FormatLangString(GetLangString(171), {"96"})}, {48}},
        {"off line", server.url("/climb.xml"), false, {GetLangString(11501)}, {48}},
        {"a local file off line", local, false,
         {FormatLangString(GetLangString(11500), {"Local climb"})}, {64}},
        {"a file address off line", QUrl::fromLocalFile(local).toString(), false,
         {FormatLangString(GetLangString(549), {"Local climb"})}, {48}},
        {"no address", "", true, {GetLangString(11502)}, {48}},
        {"a script address", "javascript:alert(1)", true, {GetLangString(11502)}, {48}},
    };
    // One browser serves every case, with a short time-out so the slow route fails quickly.
    frmBrowser &b = OpenBrowser(QString());
    b.setImportTimeout(0.5);
    for (const Case &c : cases) {
        // A fresh provider per case, so messages, styles and cursor flags belong to this case
        // alone.
        auto prompts = std::make_shared<CursorWatchingPrompts>();
        SetPromptProvider(prompts);
        xml::SetInternetConnectedOverride(c.online);
        // setEditText changes the address without navigating. The final check confirms the import
        // never moves the page.
        b.cboAddress->setEditText(c.address);
        Click("Import");
        EXPECT_EQ(prompts->messages(), c.messages) << c.what;
        QList<int> styles;
        for (const auto &shown : prompts->shown)
            styles << shown.style;
        EXPECT_EQ(styles, c.styles) << c.what;
        // The hourglass must be gone before every message box, and also after the click returns.
        EXPECT_EQ(prompts->busyAtMessage, QList<bool>(c.messages.size(), false)) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        EXPECT_FALSE(b.Importing());
    }
    TestSupport::ResetScript();
    EXPECT_EQ(Count("SELECT * FROM [Dati Salite] WHERE IDPercorso='Web climb'"), 1);
    EXPECT_EQ(Count("SELECT * FROM [CampioniSalite] WHERE IDPercorso='Web climb'"), 2);
    // Neither the timed-out document nor the one refused for its claimed size leaves a race row.
    EXPECT_EQ(Count("SELECT * FROM [Dati Salite] WHERE IDPercorso IN ('Slow climb', 'Huge')"), 0);
    EXPECT_EQ(Count("SELECT * FROM [Dati Salite] WHERE IDPercorso='Local climb'"), 1);
    EXPECT_TRUE(m_pane->navigations.isEmpty());   // the import never moves the page
}

// A document that never ends is refused once past the size cap, before the
// import's own time-out (which would be told as such): it was read up to the
// cap and refused for it.
TEST_F(BrowserTest, ImportOfADocumentThatNeverEndsIsRefused)
{
    LoopbackHttpServer server;
    // After the opening tags come a mebibyte of spaces, and the route keeps sending, so the
    // document never closes.
    LoopbackHttpServer::Route endless{200, "<races><race idName=\"Endless\">", 0, "text/xml"};
    endless.body += QByteArray(1024 * 1024, ' ');
    endless.endless = true;
    server.route("/endless.xml", endless);
    xml::SetInternetConnectedOverride(true);
    frmBrowser &b = OpenBrowser(QString());
    // The time-out is set far above the time this needs, so the size cap, not the clock, must end
    // the import.
    b.setImportTimeout(60);
    b.cboAddress->setEditText(server.url("/endless.xml"));
    Click("Import");
    EXPECT_EQ(Script().messages(), QStringList{FormatLangString(GetLangString(171), {"96"})});
    // More than the cap was sent, which shows the reader consumed data up to the cap before
    // refusing.
    EXPECT_GT(server.bytesSent(), xml::MaxDocumentBytes);
    EXPECT_EQ(Count("SELECT * FROM [Dati Salite] WHERE IDPercorso='Endless'"), 0);
}

TEST_F(BrowserTest, ImportIntoARefusingDatabaseKeepsNothingAndSaysSo)
{
    // The trigger aborts every insert into CampioniSalite, so storing the samples fails midway.
    CurrentDb->ExecuteScript(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CampioniSalite "
                                            "BEGIN SELECT RAISE(ABORT, 'samples refused'); END;"));
    LoopbackHttpServer server;
    server.route("/climb.xml", {200, kClimb, 0, "text/xml"});
    xml::SetInternetConnectedOverride(true);
    frmBrowser &b = OpenBrowser(QString());
    b.cboAddress->setEditText(server.url("/climb.xml"));
    auto prompts = std::make_shared<CursorWatchingPrompts>();
    SetPromptProvider(prompts);
    Click("Import");
    TestSupport::ResetScript();
    // Two boxes, both without the hourglass: the database error naming the trigger's text, then
    // language string 11506.
    EXPECT_EQ(prompts->busyAtMessage, (QList<bool>{false, false}));
    const QStringList messages = prompts->messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("Error ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("samples refused")) << messages[0].toStdString();
    EXPECT_EQ(messages[1], GetLangString(11506));
    // No race row survives either, so the race inserted before the failing samples is undone too.
    EXPECT_EQ(Count("SELECT * FROM [Dati Salite] WHERE IDPercorso='Web climb'"), 0);
}

TEST_F(BrowserTest, ImportClickedAgainWhileRunningIsIgnoredAndTheWindowStays)
{
    LoopbackHttpServer server;
    // The 700 delay keeps the import running while the 150 single-shot fires. That shows the
    // import keeps processing events while it waits.
    server.route("/slow.xml", {200, kClimb, 700, "text/xml"});
    xml::SetInternetConnectedOverride(true);
    frmBrowser &b = OpenBrowser(QString());
    b.cboAddress->setEditText(server.url("/slow.xml"));
    // Starts true so the check fails if the timer never ran inside the import.
    bool closed = true;
    QTimer::singleShot(150, &b, [&] {
        EXPECT_TRUE(b.Importing());
        Click("Import");
        // A second Import click while running is ignored, so the server sees one request. close is
        // refused until the import ends.
        closed = b.close();
    });
    Click("Import");
    EXPECT_FALSE(closed);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(Script().messages(), QStringList{FormatLangString(GetLangString(11500), {"Web climb"})});
    // After the import finishes, the window closes normally.
    EXPECT_TRUE(b.close());
}

// The real page view: a loopback page loaded twice leaves one history entry
// and gives its title as the caption.
TEST_F(BrowserTest, WebEngineLoadsALoopbackPage)
{
    // An empty factory makes the browser build its real WebEngine view, as the cast below checks.
    frmBrowser::SetWebPaneFactory({});
    LoopbackHttpServer server;
    server.route("/index.html", {200, "<html><head><title>Loopback races</title></head><body>races</body></html>",
                                 0, "text/html"});
    frmBrowser &b = OpenBrowser(server.url("/index.html"));
    ASSERT_TRUE(qobject_cast<WebEnginePane *>(b.brwWebBrowser));
    int finished = 0;
    QObject::connect(b.brwWebBrowser, &WebPane::loadFinished, &b, [&finished] { ++finished; });
    // Pumps events until the given number of loads has finished and the timer has stopped, for at
    // most 30000 ms. The ASSERT inside returns from the lambda only.
    auto waitIdle = [&](int loads) {
        QElapsedTimer clock;
        clock.start();
        while ((finished < loads || b.timTimer->isActive()) && clock.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(finished, loads);
    };
    waitIdle(1);
    EXPECT_EQ(b.windowTitle(), "Loopback races");
    EXPECT_EQ(Items(b.cboAddress), QStringList{server.url("/index.html")});
    // Entering the same address again loads it a second time. The history still holds one entry
    // and the caption is unchanged.
    Type(server.url("/index.html"));
    waitIdle(2);
    EXPECT_EQ(b.windowTitle(), "Loopback races");
    EXPECT_EQ(Items(b.cboAddress), QStringList{server.url("/index.html")});
}
