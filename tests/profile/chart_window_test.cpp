// The chart window from the main window's chart commands: the hand-off read
// from the athlete lists (the real ones and small stand-ins over SQL of our
// own), the window's settings, axis font, read-out, print and picture export.
#include "window_fixture.h"

#include "athletes/PerformanceList.h"
#include "athletes/RegisterWindows.h"
#include "core/ChartHandoff.h"
#include "platform/data/RecordsetModel.h"
#include "profile/frmGrafico.h"
#include "core/UserFolders.h"
#include "platform/shell/Shell.h"

#include <QHeaderView>
#include <QImageReader>
#include <QScopeGuard>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>

namespace {

// A list window whose rows are those of an SQL text of the test's choosing.
class ListStandIn : public QWidget, public AthleteListInterface {
    Q_OBJECT
    Q_INTERFACES(AthleteListInterface)
public:
    // The constructor only sets the parent; the rows are opened later, by the first call to
    // listRows, once the registry's factory has set source.
    explicit ListStandIn(QWidget *parent) : QWidget(parent) {}
    // Always "A1", the one athlete that SetUp inserts into [Dati Personali].
    QString currentAthlete() const override { return QStringLiteral("A1"); }
    // No filter is ever active here and removeFilter does nothing, so a chart request never has a
    // filter to drop from this window.
    bool filterActive() const override { return false; }
    void removeFilter() override {}
    // Surname and first name come from the public fields; their defaults, Rossi and Ugo, are the
    // names in titles the tests expect, such as "Rossi Ugo Climb Performances".
    QString athleteSurname() const override { return surname; }
    QString athleteFirstName() const override { return firstName; }
    // Opens a snapshot of source on the first call and keeps it in rows; every call, the first
    // included, returns rows->Clone() rather than the cached recordset itself.
    dao::RecordsetPtr listRows() const override
    {
        // The open waits for the first call because source is still empty while the constructor
        // runs. Any failure to open the SQL therefore comes from this call, made when the chart
        // command reads the rows.
        if (!rows)
            rows = CurrentDb->OpenRecordset(source, dao::dbOpenSnapshot);
        return rows->Clone();
    }
    // source is the SQL text whose rows the list hands over; the factory in StandIn sets it right
    // after construction.
    QString surname = QStringLiteral("Rossi"), firstName = QStringLiteral("Ugo"), source;
    // mutable so that the const listRows can fill it on first use.
    mutable dao::RecordsetPtr rows;
};

// Carries the SQL from StandIn into the factory lambda, which captures nothing and reads it when
// the window is built. TearDown clears it so a later test does not inherit the last value.
QString g_source;   // the rows of the next stand-in

// Rows of climbs (name, km, time, speed, VAM, power) or of trainings.
QString ClimbRows(std::initializer_list<const char *> rows)
{
    // Joins one SELECT per row with UNION ALL; the first row holds the AS names and the later rows
    // take their columns from it by position. For {"1 AS a", "2"} the text is "SELECT 1 AS a UNION
    // ALL SELECT 2"; an empty list gives an empty string.
    QStringList parts;
    for (const char *r : rows)
        parts << QStringLiteral("SELECT %1").arg(QString::fromUtf8(r));
    return parts.join(QStringLiteral(" UNION ALL "));
}

} // namespace

// Fixture for the chart window tests; it adds the athletes' windows, a test athlete and helpers to
// build lists and charts on top of ProfileWindowTest.
class ChartWindowTest : public ProfileWindowTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, before the registrations and the database insert below.
        ProfileWindowTest::SetUp();
        // Registers the real athletes' list windows; StandIn can later register a ListStandIn
        // under the same name. The names are added to m_registered, which the base fixture owns.
        RegisterAthletesWindows();
        m_registered << QStringLiteral("frmGrafico") << QStringLiteral("frmPrestAll") << QStringLiteral("frmAngolo")
                     << QStringLiteral("frmDatiPers") << QStringLiteral("frmTempiAll") << QStringLiteral("frmTempiSal")
                     << QStringLiteral("DataFilter") << QStringLiteral("frmFind") << QStringLiteral("frmStates");
        // One athlete, A1 Rossi Ugo. The ID matches ListStandIn::currentAthlete and the names
        // match its defaults, so titles read "Rossi Ugo …" with the real lists and with
        // ListStandIn alike.
        CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Personali] ([IDPersonale], [Cognome], [Nome], [Peso], [Pesobici]) "
                                          "VALUES ('A1', 'Rossi', 'Ugo', 70, 8)"));
    }
    // Clears g_source before handing over to the base teardown.
    void TearDown() override
    {
        g_source.clear();
        ProfileWindowTest::TearDown();
    }

    // Stand-ins for both lists, their rows from g_source when loaded.
    ListStandIn *StandIn(const char *name, const QString &source)
    {
        // g_source is set before Register and Show because the factory reads it only when the
        // window is built, inside Show.
        g_source = source;
        // The factory builds a ListStandIn and gives it the current g_source as its SQL.
        WindowRegistry::Register(QString::fromLatin1(name), [](QWidget *parent) {
            auto *w = new ListStandIn(parent);
            w->source = g_source;
            return w;
        });
        // qobject_cast yields nullptr when Show does not return a ListStandIn. The tests unload a
        // list by name before calling StandIn for it again, so each call builds a fresh window
        // with the new SQL.
        return qobject_cast<ListStandIn *>(WindowRegistry::Show(QString::fromLatin1(name)));
    }
    // nullptr when no frmGrafico is loaded; the tests read a null result as "no chart was opened".
    frmGrafico *Chart() { return qobject_cast<frmGrafico *>(WindowRegistry::Find(QStringLiteral("frmGrafico"))); }
    // climb picks [Tempi Salita], with fixed 39 and 23 for its two extra columns, and otherwise
    // [Tempi Allenamento]. place, date and time bind to the three ? marks in that order, always
    // for athlete A1.
    void AddTime(bool climb, const char *place, const char *date, const char *time)
    {
        CurrentDb->Execute(climb ? QStringLiteral("INSERT INTO [Tempi Salita] ([IDPersonale], [IDPercorso], [Data], [Tempo], "
                                                  "[Anteriore], [Posteriore]) VALUES ('A1', ?, ?, ?, 39, 23)")
                                 : QStringLiteral("INSERT INTO [Tempi Allenamento] ([IDPersonale], [IDPercorso], [Data], [Tempo]) "
                                                  "VALUES ('A1', ?, ?, ?)"),
                           0, {QString::fromUtf8(place), QString::fromUtf8(date), QString::fromUtf8(time)});
    }
    // A chart of the given speeds from the climb stand-in.
    frmGrafico *ChartOf(std::initializer_list<const char *> rows)
    {
        // Goes through frmAngolo, so the rows reach the chart through mnuVAM_Click.
        StandIn("frmAngolo", ClimbRows(rows));
        m_window->mnuVAM_Click();
        // Lets queued work finish before the chart window is looked up. The result is nullptr when
        // the request was refused.
        QApplication::processEvents();
        return Chart();
    }
    // Reads a key of the "Grafico" section. "<missing>" is the fallback so a key that was never
    // written shows apart from one written empty.
    static QString Grafico(const char *key)
    {
        // With AppName as the application, "Grafico" as the section and key as the name.
        return GetSetting(AppName, QStringLiteral("Grafico"), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }
};

// ---------------------------------------------------------------------------
// Hand-off

TEST_F(ChartWindowTest, FewerThanTwoRowsAreRefusedAndChangeNothing)
{
    // Fills the hand-off ahead of the requests with kind Climbs, title "before" and three blank
    // records, so each refused request below can be shown to leave all of them as they were.
    ChartHandoff::Fill(ChartHandoff::Kind::Climbs, QStringLiteral("before"), QVector<ChartRecord>(3));
    // Cases: one climb row, one training row, and a query that matches no athlete and so yields
    // zero rows.
    const struct {
        const char *list;
        QString rows;
    } cases[] = {
        {"frmAngolo", ClimbRows({"'Giau' AS IDPercorso, '2004-06-01' AS Data, 10 AS Lunghezza, '01:00:00' AS Tempo, "
                                 "10 AS [Velocità], 900 AS VAM, 200 AS Potenza"})},
        {"frmPrestAll", ClimbRows({"'Giro' AS IDPercorso, '2004-06-01' AS Data, 40 AS Distanza, '01:00:00' AS Tempo, "
                                   "30 AS [Velocità media], 200 AS Potenza"})},
        {"frmAngolo", QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE IDPersonale = 'nobody'")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        // Cleared per case so that the size check counts only this case's message.
        TestSupport::Script().shown.clear();
        // Each case builds a fresh list window from its own rows.
        StandIn(c.list, c.rows);
        // frmAngolo goes with mnuVAM_Click and frmPrestAll with mnuVelocita_Click, the same
        // pairing ChartOf and the later tests use.
        if (QByteArray(c.list) == "frmAngolo")
            m_window->mnuVAM_Click();
        else
            m_window->mnuVelocita_Click();
        ASSERT_EQ(TestSupport::Script().shown.size(), 1u);
        // Both one row and no rows give the same message.
        EXPECT_EQ(TestSupport::Script().shown[0].text, QStringLiteral("Unable to draw profile.\nInsufficient samples number."));
        EXPECT_EQ(TestSupport::Script().shown[0].style, 48);
        // Title, mode, count and data all keep the values filled ahead, and no chart window is
        // opened.
        EXPECT_EQ(ChartTitle, QStringLiteral("before"));
        EXPECT_EQ(ChartMode, QStringLiteral("SALITE"));
        EXPECT_EQ(ChartPointCount, 3);
        EXPECT_EQ(ChartData.size(), 3);
        EXPECT_EQ(Chart(), nullptr);
        // Unloaded so that the next case's StandIn builds a new window with the new rows.
        WindowRegistry::Unload(QString::fromLatin1(c.list));
    }
}

TEST_F(ChartWindowTest, TwoRowsWithNullNumbersAndADatabaseError)
{
    // Every column of the first row after its name is NULL; the second row has a value in each.
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, NULL AS Data, NULL AS Lunghezza, NULL AS Tempo, "
                                 "NULL AS [Velocità], NULL AS VAM, NULL AS Potenza",
                                 "'Fedaia', '2004-06-02', 14.1, '01:10:00', 12.5, 1100, 240.5"});
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty()) << TestSupport::Script().messages().join('|').toStdString();
    EXPECT_EQ(ChartTitle, QStringLiteral("Rossi Ugo Climb Performances"));
    EXPECT_EQ(chart->windowTitle(), ChartTitle);
    EXPECT_EQ(ChartPointCount, 2);
    ASSERT_EQ(ChartData.size(), 2);
    EXPECT_EQ(ChartData[0].name, QStringLiteral("Giau"));
    // A NULL date reaches the hand-off as an empty string, and NULL numbers reach it as zero.
    EXPECT_EQ(ChartData[0].date, QString());
    EXPECT_EQ(ChartData[0].speed, 0.0f);
    EXPECT_EQ(ChartData[0].power, 0.0f);
    EXPECT_EQ(ChartData[0].climbRate, 0);
    // The length is handed over as text, "14.1" just as the row gave it.
    EXPECT_EQ(ChartData[1].length, QStringLiteral("14.1"));
    EXPECT_EQ(ChartData[1].speed, 12.5f);
    EXPECT_EQ(ChartData[1].power, 240.5f);
    EXPECT_EQ(ChartData[1].climbRate, 1100);
    // StepCount is one less than the number of points: 2 points give 1 step, and later 32767
    // points give 32766 steps.
    EXPECT_EQ(chart->StepCount(), 1);
    // The series opens on Option1(0), the speed column, with the NULL speed drawn as 0.
    EXPECT_EQ(chart->Series().values, QVector<float>({0, 12.5f}));

    // A list whose rows cannot be read: the error is told, the hand-off stays.
    WindowRegistry::Unload(QStringLiteral("frmAngolo"));
    // The SQL names a table that does not exist, so reading the rows fails.
    StandIn("frmAngolo", QStringLiteral("SELECT * FROM [No such table]"));
    m_window->mnuVAM_Click();
    // Exactly one message, starting with "Error "; its full text depends on the database.
    ASSERT_EQ(TestSupport::Script().messages().size(), 1);
    EXPECT_TRUE(TestSupport::Script().messages()[0].startsWith(QStringLiteral("Error "))) << TestSupport::Script().messages()[0].toStdString();
    // The hand-off still holds the two rows of the first chart.
    EXPECT_EQ(ChartData.size(), 2);
    EXPECT_EQ(ChartData[1].name, QStringLiteral("Fedaia"));
    // So is a climb rate beyond a 16-bit integer.
    WindowRegistry::Unload(QStringLiteral("frmAngolo"));
    // 40000 in the VAM column is above 32767, the largest 16-bit signed integer, so the hand-off
    // stops with error 6 and the two earlier rows stay.
    StandIn("frmAngolo", ClimbRows({"'A' AS IDPercorso, '' AS Data, 1 AS Lunghezza, '' AS Tempo, 1 AS [Velocità], 40000 AS VAM, 1 AS Potenza",
                                    "'B', '', 1, '', 1, 1, 1"}));
    m_window->mnuVAM_Click();
    ASSERT_EQ(TestSupport::Script().messages().size(), 2);
    EXPECT_EQ(TestSupport::Script().messages()[1], QStringLiteral("Error 6: Overflow"));
    EXPECT_EQ(ChartData[1].name, QStringLiteral("Fedaia"));
    // And more rows than a chart takes; the most it takes are taken.
    const QString rows = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "SELECT 'C' || i AS IDPercorso, '' AS Data, 1 AS Lunghezza, '' AS Tempo, i % 50 AS [Velocità], 0 AS VAM, 0 AS Potenza FROM n");
    // 32768 rows come first and fail with Overflow; 32767 rows come second and are taken. This
    // order leaves the accepted request as the last hand-off, and the message count of 3 shows
    // that it added no message.
    for (int n : {32768, 32767}) {
        WindowRegistry::Unload(QStringLiteral("frmAngolo"));
        StandIn("frmAngolo", rows.arg(n));
        m_window->mnuVAM_Click();
    }
    ASSERT_EQ(TestSupport::Script().messages().size(), 3);
    EXPECT_EQ(TestSupport::Script().messages()[2], QStringLiteral("Error 6: Overflow"));
    // The largest count taken is 32767, the largest 16-bit signed integer.
    EXPECT_EQ(ChartPointCount, 32767);
    EXPECT_EQ(ChartData.last().name, QStringLiteral("C32767"));
    ASSERT_NE(Chart(), nullptr);
    EXPECT_EQ(Chart()->StepCount(), 32766);
}

// Covers a second request with the chart already open: a new mode, new rows, and the user's size
// and font kept.
TEST_F(ChartWindowTest, AChartRequestWhileTheWindowIsOpenTakesTheNewHandOff)
{
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '2004-06-01' AS Data, 10 AS Lunghezza, '01:00:00' AS Tempo, "
                                 "10 AS [Velocità], 900 AS VAM, 200 AS Potenza",
                                 "'Fedaia', '2004-06-02', 14, '01:10:00', 12, 1100, 240",
                                 "'Pordoi', '2004-06-03', 12, '00:50:00', 14, 1300, 260"});
    ASSERT_NE(chart, nullptr);
    // Option1(2) plots the VAM column: 900, 1100, 1300 in row order.
    chart->Option1(2)->click();
    EXPECT_EQ(chart->Series().values, QVector<float>({900, 1100, 1300}));
    // The user's size and axis font.
    chart->OuterWindow()->resize(700, 380);
    // Queues Courier 12 as the answer of the next font dialog, which lblAx_DblClick opens.
    TestSupport::Script().fonts.push_back(QFont(QStringLiteral("Courier"), 12));
    chart->lblAx_DblClick();
    // Size and redraw count are taken now to compare after the training rows arrive.
    const QSize size = chart->OuterWindow()->size();
    const int redraws = chart->RedrawCount();

    // Two training rows through frmPrestAll; their speed column is named [Velocità media].
    StandIn("frmPrestAll", ClimbRows({"'Giro' AS IDPercorso, '2004-06-01' AS Data, 40 AS Distanza, '01:00:00' AS Tempo, "
                                      "30.5 AS [Velocità media], 180 AS Potenza",
                                      "'Lago', '2004-06-05', 20, '00:45:00', 26.7, 150"}));
    m_window->mnuVelocita_Click();
    QApplication::processEvents();
    // The same pointer: the open window takes the new hand-off rather than a second window being
    // made.
    ASSERT_EQ(Chart(), chart);   // the same window
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("Rossi Ugo Tour Performances"));
    EXPECT_EQ(ChartMode, QStringLiteral("ALLENAMENTI"));
    // In the training mode the VAM option is disabled, the selection goes back to Option1(0) and
    // the Vam panel is hidden.
    EXPECT_FALSE(chart->Option1(2)->isEnabled());
    EXPECT_TRUE(chart->Option1(0)->isChecked());
    EXPECT_TRUE(chart->Panel(QStringLiteral("Vam"))->isHidden());
    EXPECT_EQ(chart->StepCount(), 1);
    EXPECT_EQ(chart->Series().values, QVector<float>({30.5f, 26.7f}));
    EXPECT_TRUE(chart->Series().title.startsWith(QStringLiteral("Rossi Ugo Tour Performances - Speed")));
    // Redrawn for the new data, with size and axis font kept.
    EXPECT_GT(chart->RedrawCount(), redraws);
    EXPECT_EQ(chart->OuterWindow()->size(), size);
    EXPECT_EQ(chart->AxisFont().name, QStringLiteral("Courier"));
    EXPECT_EQ(chart->AxisFont().size, 12.0f);
    // Training rows carry no climb rate, and their length comes from the Distanza column.
    EXPECT_EQ(ChartData[0].climbRate, 0);
    EXPECT_EQ(ChartData[0].length, QStringLiteral("40"));
}

// Covers the real PerformanceList windows, checking that the hand-off follows the grid's filter,
// sort order and date text.
TEST_F(ChartWindowTest, RealListsHandOverTheRowsTheGridShows)
{
    AddClimb(QStringLiteral("Giau"), {{0, 1000, ""}, {10, 1900, ""}});
    // Giro is 40 km long, so the two training times give 40 / 1.333 h = 30 km/h and 40 / 1.6 h =
    // 25 km/h, the speeds checked below.
    CurrentDb->Execute(QStringLiteral("INSERT INTO [Dati Percorsi] ([IDPercorso], [Lunghezza]) VALUES ('Giro', 40)"));
    // Three climb times, two of them on Stelvio, at 01:30:00 and 01:12:00.
    AddTime(true, "Stelvio", "2004-06-01", "01:30:00");
    AddTime(true, "Giau", "2004-07-01", "01:00:00");
    AddTime(true, "Stelvio", "2004-08-01", "01:12:00");
    AddTime(false, "Giro", "2004-05-01", "01:20:00");
    AddTime(false, "Giro", "2004-05-08", "01:36:00");

    // Climbs: Stelvio only, by time: the rows as the grid shows them.
    m_window->Toolbar2_ButtonClick(QStringLiteral("b6"));
    auto *climbs = qobject_cast<PerformanceList *>(WindowRegistry::Find(QStringLiteral("frmAngolo")));
    ASSERT_NE(climbs, nullptr);
    // The filter leaves only the two Stelvio rows, so the Giau time never reaches the chart.
    ASSERT_TRUE(climbs->ApplyCondition(AthleteLists::FilterCondition(QStringLiteral("IDPercorso"), QStringLiteral("Stelvio"))));
    // Sorting by time puts 01:12:00 first, ahead of the earlier-dated 01:30:00.
    emit climbs->grid()->horizontalHeader()->sectionClicked(7);   // Tempo, ascending
    ASSERT_EQ(climbs->model()->rowCount(), 2);
    // The Data column is looked up by field name rather than by a fixed index.
    int dateColumn = -1;
    for (int c = 0; c < climbs->model()->columns().size(); ++c)
        if (climbs->model()->columns()[c].field == QLatin1String("Data"))
            dateColumn = c;
    ASSERT_GE(dateColumn, 0);
    // The date text as the grid displays it in its first row, compared below with the hand-off.
    const QString shownDate = climbs->model()->index(0, dateColumn).data().toString();
    // Triggered through the menu action, the path the user takes, rather than by calling
    // mnuVAM_Click directly.
    m_window->MenuItem(QStringLiteral("mnuVAM"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(Chart(), nullptr) << TestSupport::Script().messages().join('|').toStdString();
    EXPECT_EQ(ChartMode, QStringLiteral("SALITE"));
    ASSERT_EQ(ChartData.size(), 2);
    // The day as the grid shows it, with the whole year.
    EXPECT_EQ(ChartData[0].date, shownDate);
    EXPECT_TRUE(shownDate.contains(QStringLiteral("2004"))) << shownDate.toStdString();
    EXPECT_EQ(ChartData[0].time, QStringLiteral("01:12:00"));
    EXPECT_EQ(ChartData[1].time, QStringLiteral("01:30:00"));
    // 20 km and 1000 m in 1.5 h: 13.33 km/h, 667 m/h.
    EXPECT_EQ(ChartData[1].name, QStringLiteral("Stelvio"));
    EXPECT_EQ(ChartData[1].length, QStringLiteral("20"));
    // EXPECT_FLOAT_EQ allows only a few units in the last place, so the hand-off must hold 13.33
    // and not 20 / 1.5 = 13.333….
    EXPECT_FLOAT_EQ(ChartData[1].speed, 13.33f);
    // 1000 / 1.5 = 666.67 m/h, handed over as 667.
    EXPECT_EQ(ChartData[1].climbRate, 667);
    EXPECT_TRUE(Chart()->Option1(2)->isEnabled());
    // Both windows are unloaded so that the training request starts fresh.
    WindowRegistry::Unload(QStringLiteral("frmGrafico"));
    WindowRegistry::Unload(QStringLiteral("frmAngolo"));

    // Trainings: the speed is the mean speed, no climb rate.
    m_window->Toolbar2_ButtonClick(QStringLiteral("b7"));
    ASSERT_NE(WindowRegistry::Find(QStringLiteral("frmPrestAll")), nullptr);
    // The action name is spelled with the accented à.
    m_window->MenuItem(QStringLiteral("mnuVelocità"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(Chart(), nullptr) << TestSupport::Script().messages().join('|').toStdString();
    EXPECT_EQ(ChartMode, QStringLiteral("ALLENAMENTI"));
    EXPECT_EQ(ChartTitle, QStringLiteral("Rossi Ugo Tour Performances"));
    ASSERT_EQ(ChartData.size(), 2);
    EXPECT_EQ(ChartData[0].length, QStringLiteral("40"));
    EXPECT_FLOAT_EQ(ChartData[0].speed, 30);
    EXPECT_FLOAT_EQ(ChartData[1].speed, 25);
    EXPECT_EQ(ChartData[0].climbRate, 0);
    // Power is only checked to be above zero; no exact value is asserted.
    EXPECT_GT(ChartData[0].power, 0);
    EXPECT_FALSE(Chart()->Option1(2)->isEnabled());
}

// ---------------------------------------------------------------------------
// The window

TEST_F(ChartWindowTest, DefaultsCaptionsAndSettingsWrittenOnClose)
{
    // Two rows with speeds 25 and 50.
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '2004-06-01' AS Data, 10 AS Lunghezza, '01:00:00' AS Tempo, "
                                 "25 AS [Velocità], 900 AS VAM, 200 AS Potenza",
                                 "'Fedaia', '2004-06-02', 14, '01:10:00', 50, 1100, 240"});
    ASSERT_NE(chart, nullptr);
    // The default size is 11500 / 15 = 766 by 7500 / 15 = 500 pixels, and the default position 225
    // / 15 = 15, 2025 / 15 = 135.
    EXPECT_EQ(chart->OuterWindow()->size(), QSize(11500 / 15, 7500 / 15));
    EXPECT_EQ(chart->OuterWindow()->pos(), QPoint(225 / 15, 2025 / 15));
    const Chart::AxisFont &f = chart->AxisFont();
    EXPECT_EQ(f.name, QStringLiteral("Arial"));
    EXPECT_EQ(f.size, 8.0f);
    EXPECT_EQ(f.bold + f.italic + f.strikethru + f.underline + f.color, 0);
    // Opened for the first time, the scale's values stand at least a line apart.
    const Chart::Layout &l = chart->Layout();
    // Plot height divided by Chart::LevelCount must be at least one line of the axis font on
    // Picture1.
    EXPECT_GE(l.PlotHeight / double(Chart::LevelCount), QFontMetricsF(f.toFont(), chart->Picture1()).height())
        << l.PlotHeight;
    EXPECT_TRUE(chart->Option1(0)->isChecked());
    EXPECT_TRUE(chart->Option1(2)->isEnabled());
    EXPECT_FALSE(chart->Panel(QStringLiteral("Vam"))->isHidden());
    EXPECT_EQ(chart->Option1(2)->text(), QStringLiteral("C.R."));
    EXPECT_EQ(chart->lblAx()->toolTip(), QStringLiteral("Double click here to change font"));
    EXPECT_EQ(chart->mnuOption()->title(), QStringLiteral("Options..."));
    EXPECT_EQ(chart->MenuItem(QStringLiteral("mnuSaveBmp"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(chart->MenuItem(QStringLiteral("mnuImposta"))->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    // Drawn once at the surface's size, the size panel filled.
    const QSize surface = chart->Picture1()->size();
    // The picture matches the surface size.
    EXPECT_EQ(chart->Picture1()->Image().size(), surface);
    EXPECT_EQ(chart->Panel(QStringLiteral("size"))->text(),
              QStringLiteral("Size: %1 x %2").arg(surface.width()).arg(surface.height()));
    EXPECT_TRUE(chart->Layout().drawn);
    // Power draws red; speed afterwards leaves none of it under the blue.
    auto pixels = [chart](const QColor &c) {
        const QImage &img = chart->Picture1()->Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += QColor(img.pixel(x, y)) == c;
        return n;
    };
    chart->Option1(1)->click();
    // More than 100 pure red pixels once Option1(1) is drawn.
    EXPECT_GT(pixels(QColor(255, 0, 0)), 100);
    chart->Option1(0)->click();
    EXPECT_EQ(pixels(QColor(255, 0, 0)), 0);
    EXPECT_GT(pixels(QColor(0, 0, 255)), 100);

    // processEvents after close lets the close finish, and the settings are read only after that.
    chart->close();
    QApplication::processEvents();
    // The saved width is 766 × 15 = 11490, not 11500: it is worked out again from the pixel size,
    // so the rounding of the division shows. top is 135 × 15 = 2025.
    EXPECT_EQ(Grafico("width"), QString::number(11500 / 15 * 15));
    EXPECT_EQ(Grafico("top"), QString::number(2025 / 15 * 15));
    EXPECT_EQ(Grafico("AX_FontName"), QStringLiteral("Arial"));
    EXPECT_EQ(Grafico("AX_FontSize"), QStringLiteral("8"));
    EXPECT_EQ(Grafico("AX_FontBold"), QStringLiteral("0"));
    EXPECT_EQ(Grafico("AX_Color"), QStringLiteral("0"));
}

TEST_F(ChartWindowTest, BadSettingsAndAMissingFontOpenTheWindowAllTheSame)
{
    // Non-numeric, out-of-range, empty and negative values, a font name that does not exist, and
    // non-numeric colour and bold flags.
    for (const auto &kv : {std::pair{"height", "high"}, {"width", "1e99"}, {"left", ""}, {"AX_FontSize", "-2"},
                           {"AX_FontName", "No Such Font Face"}, {"AX_Color", "red"}, {"AX_FontBold", "x"}})
        SaveSetting(AppName, QStringLiteral("Grafico"), QString::fromLatin1(kv.first), QString::fromLatin1(kv.second));
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza",
                                 "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    // A bad size falls back to the default 766 × 500, and a bad font size falls back to 8.
    EXPECT_EQ(chart->OuterWindow()->size(), QSize(11500 / 15, 7500 / 15));
    EXPECT_EQ(chart->AxisFont().size, 8.0f);
    // The unknown font name is kept as given.
    EXPECT_EQ(chart->AxisFont().name, QStringLiteral("No Such Font Face"));
    EXPECT_EQ(chart->AxisFont().color, 0);
    EXPECT_TRUE(chart->Layout().drawn);
    // The window opens and draws without any message.
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());
}

TEST_F(ChartWindowTest, AxisFontPickerAndAMinimisedClose)
{
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza",
                                 "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    // Cancel: the chart is redrawn, nothing else changes.
    int redraws = chart->RedrawCount();
    // nullopt answers the next font dialog as cancelled.
    TestSupport::Script().fonts.push_back(std::nullopt);
    // A real double-click event on the label, not a direct call to lblAx_DblClick.
    Mouse(chart->lblAx(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPointF(5, 5));
    EXPECT_EQ(cmDlg1.Flags, 257);
    // Even a cancelled dialog redraws the chart, once.
    EXPECT_EQ(chart->RedrawCount(), redraws + 1);
    EXPECT_EQ(chart->AxisFont().name, QStringLiteral("Arial"));
    EXPECT_EQ(chart->AxisFont().bold, 0);
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());

    // A font chosen: the label, the fields (a flag on reads -1) and a redraw.
    QFont chosen(QStringLiteral("Courier"));
    // A fractional size, 10.5, with bold and underline on and italic off.
    chosen.setPointSizeF(10.5);
    chosen.setBold(true);
    chosen.setUnderline(true);
    // The colour 0,128,255 is returned with the font.
    TestSupport::Script().fonts.push_back(FontDialogResult(chosen, QColor(0, 128, 255)));
    redraws = chart->RedrawCount();
    chart->lblAx_DblClick();
    // The dialog offered the effects and the colour, starting from black.
    EXPECT_TRUE(TestSupport::Script().shown.back().font.colorOffered);
    EXPECT_EQ(TestSupport::Script().shown.back().font.color, QColor(Qt::black));
    // The colour is stored as r + g × 256 + b × 65536: 0 + 32768 + 16711680 = 16744448.
    EXPECT_EQ(chart->AxisFont().color, 0 + 128 * 256 + 255 * 65536);
    EXPECT_EQ(chart->lblAx()->palette().color(QPalette::WindowText), QColor(0, 128, 255));
    EXPECT_EQ(chart->RedrawCount(), redraws + 1);
    EXPECT_EQ(chart->AxisFont().name, QStringLiteral("Courier"));
    EXPECT_EQ(chart->AxisFont().size, 10.5f);
    // Flags that are on read -1; italic, left off, reads 0.
    EXPECT_EQ(chart->AxisFont().bold, -1);
    EXPECT_EQ(chart->AxisFont().underline, -1);
    EXPECT_EQ(chart->AxisFont().italic, 0);
    EXPECT_TRUE(chart->lblAx()->font().bold());
    EXPECT_EQ(chart->lblAx()->font().family(), QStringLiteral("Courier"));

    // Closed minimised: the font is kept, the place and size are not.
    chart->OuterWindow()->showMinimized();
    QApplication::processEvents();
    chart->close();
    QApplication::processEvents();
    EXPECT_EQ(Grafico("AX_FontName"), QStringLiteral("Courier"));
    // The 10.5 point size is saved as the whole number "10".
    EXPECT_EQ(Grafico("AX_FontSize"), QStringLiteral("10"));
    EXPECT_EQ(Grafico("AX_FontBold"), QStringLiteral("-1"));
    EXPECT_EQ(Grafico("AX_Color"), QString::number(0 + 128 * 256 + 255 * 65536));
    // Neither the size nor the place is written from a minimised window, so these keys stay unset.
    EXPECT_EQ(Grafico("height"), QStringLiteral("<missing>"));
    EXPECT_EQ(Grafico("left"), QStringLiteral("<missing>"));
}

// Covers the read-out: left button only, the cursor line and the mouse cursor shape.
TEST_F(ChartWindowTest, ReadoutFollowsTheLeftButtonOnly)
{
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '2004-06-01' AS Data, 10 AS Lunghezza, '01:00:00' AS Tempo, "
                                 "25 AS [Velocità], 900 AS VAM, 200 AS Potenza",
                                 "'Fedaia', '2004-06-02', 14.1, '01:10:00', 50, 1100, 240"});
    ASSERT_NE(chart, nullptr);
    DrawingSurface *surface = chart->Picture1();
    const Chart::Layout &l = chart->Layout();
    // Halfway up the plot, measured from the top of the surface: surface height less the bottom
    // margin less half the plot height.
    const double y = l.SurfaceHeight - l.MarginY - l.PlotHeight / 2.0;
    // Three pixels inside the plot's right edge and three inside its left edge.
    const QPointF right(l.MarginX + l.PlotWidth - 3, y), left(l.MarginX + 3, y);
    const QString nameCaption = chart->Panel(QStringLiteral("Nome"))->text();

    // The right button, or both, show nothing.
    Mouse(surface, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, right);
    Mouse(surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, right);
    EXPECT_EQ(chart->Panel(QStringLiteral("Nome"))->text(), nameCaption);
    // Shown equals Image, so no cursor line is drawn over the picture.
    EXPECT_EQ(surface->Shown(), surface->Image());

    // A left press near the right edge selects the last point, Fedaia.
    Mouse(surface, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, right);
    EXPECT_EQ(chart->Panel(QStringLiteral("Nome"))->text(), QStringLiteral("Name: Fedaia"));
    // The distance is shown with two decimals: 14.1 reads "14.10".
    EXPECT_EQ(chart->Panel(QStringLiteral("Lunghezza"))->text(), QStringLiteral("Distance: 14.10"));
    EXPECT_EQ(chart->Panel(QStringLiteral("Vam"))->text(), QStringLiteral("C.R.: 1100"));
    EXPECT_EQ(chart->Panel(QStringLiteral("power"))->text(), QStringLiteral("Power: 240"));
    // The x coordinate rounded to the pixel where the cursor line should be.
    const int cx = int(std::lround(right.x()));
    // The red cursor line is in Shown, not in Image.
    EXPECT_EQ(QColor(surface->Shown().pixel(cx, int(y))), QColor(255, 0, 0));   // the cursor
    EXPECT_EQ(surface->cursor().shape(), Qt::CrossCursor);

    // Moving with the left button held moves the read-out to Giau.
    Mouse(surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, left);
    EXPECT_EQ(chart->Panel(QStringLiteral("Nome"))->text(), QStringLiteral("Name: Giau"));
    EXPECT_NE(QColor(surface->Shown().pixel(cx, int(y))), QColor(255, 0, 0));   // the old cursor is gone
    // Outside the value area nothing changes.
    Mouse(surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(l.MarginX, y));
    EXPECT_EQ(chart->Panel(QStringLiteral("Nome"))->text(), QStringLiteral("Name: Giau"));
    // Releasing the left button restores the arrow cursor.
    Mouse(surface, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, left);
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
}

// Covers a surface too small to draw on.
TEST_F(ChartWindowTest, TooSmallASurfaceKeepsTheOldPicture)
{
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza",
                                 "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    const QImage before = chart->Picture1()->Image();
    // At 150 × 90 the size panel updates, but the picture keeps its old image and is marked as not
    // drawn, with no message.
    chart->Picture1()->resize(150, 90);
    EXPECT_EQ(chart->Panel(QStringLiteral("size"))->text(), QStringLiteral("Size: 150 x 90"));
    EXPECT_EQ(chart->Picture1()->Image(), before);
    EXPECT_FALSE(chart->Layout().drawn);
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty());
}

// Covers printing: the whole zoomed picture goes to a PDF, and a file is asked for when there is
// no printer.
TEST_F(ChartWindowTest, PrintsTheWholeZoomedDrawingToPdf)
{
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza",
                                 "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    // At zoom 4 the drawing is four times as wide as Picture2, and that width is what must reach
    // the PDF.
    chart->Frame()->SetZoom(4);
    const int width = chart->Frame()->Picture2()->width() * 4;
    ASSERT_EQ(chart->Picture1()->Image().width(), width);
    const QString pdf = TempPath(QStringLiteral("chart.pdf"));
    // Printing goes to this PDF file through the shared printer.
    SharedPrinter().SetOutputFileName(pdf);
    chart->MenuItem(QStringLiteral("mnuPrint"))->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    // One picture: the whole four-times-wide drawing.
    const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << list.toStdString();
    const QStringList cols = lines[2].simplified().split(QLatin1Char(' '));
    EXPECT_EQ(cols.value(3).toInt(), width) << list.toStdString();
    EXPECT_EQ(cols.value(4).toInt(), chart->Picture1()->height()) << list.toStdString();

    // Without a printer the chart goes to a PDF file named after it; a cancel prints nothing.
    SharedPrinter().SetOutputFileName(QString());
    const PrinterListProvider old = SetPrinterListProvider([] { return QStringList(); });
    const QString chosen = TempPath(QStringLiteral("chosen.pdf"));
    // The first file dialog is cancelled; the second answers with chosen.pdf.
    TestSupport::ResetScript().files = {std::nullopt, chosen};
    chart->MyPrint();
    // After the cancel no print document is left open.
    EXPECT_FALSE(SharedPrinter().InDocument());
    chart->MyPrint();
    // The earlier printer list provider is put back.
    SetPrinterListProvider(old);
    const auto &shown = TestSupport::Script().shown;
    // Only the two file dialogs were shown, no message box.
    ASSERT_EQ(shown.size(), 2u);   // the two file dialogs, no message
    // The suggested name is the window title plus ".pdf".
    EXPECT_EQ(shown[0].request.fileName, chart->windowTitle() + QStringLiteral(".pdf"));
    EXPECT_TRUE(QFile::exists(chosen));
}

// Each shortcut of the window works as soon as it opens, whatever holds the
// focus.
TEST_F(ChartWindowTest, EveryShortcutWorksAsSoonAsTheWindowOpens)
{
    // Set by open and read by the copy check, so that check compares with the current window.
    frmGrafico *chart = nullptr;
    const auto open = [&]() -> QWidget * {
        // Each shortcut gets a freshly opened chart, the old one unloaded first.
        WindowRegistry::Unload(QStringLiteral("frmGrafico"));
        return chart = ChartOf({"'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza",
                                "'Fedaia', '', 14, '', 50, 0, 0"});
    };
    // Each entry names a shortcut, its key and modifiers, and a check that its effect happened: a
    // save or printer prompt, a printed PDF, or the picture on the clipboard.
    ExpectEachShortcutWorksAsTheWindowOpens(
        open, {{"save", Qt::Key_S, Qt::ControlModifier, [] { return Prompted("save"); }},
               {"printer set-up", Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, [] { return Prompted("printer"); }},
               {"print", Qt::Key_P, Qt::ControlModifier, [&] { return QFile::exists(KeysPdf()); }},
               {"copy", Qt::Key_C, Qt::ControlModifier, [&] {
                    // The clipboard image is converted to RGB32 before being compared with the
                    // picture.
                    return QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) == chart->Picture1()->Image();
                }}});
}

TEST_F(ChartWindowTest, SavesTheThreePictureTypesUnderTheChartsTitle)
{
    // Copies bmp2png from the test binaries to the program's path and makes it executable by its
    // owner, before the three saves.
    QFile::copy(QDir(TestSupport::BinDir()).filePath(QStringLiteral("bmp2png")), ProgramPath(QStringLiteral("bmp2png")));
    QFile::setPermissions(ProgramPath(QStringLiteral("bmp2png")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    frmGrafico *chart = ChartOf({"'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza",
                                 "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    // A snapshot of the settings file, compared at the end to show that saving writes no settings.
    const QString settingsBefore = [] {
        QFile f(SettingsFilePath(AppName));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    cmDlg1.InitDir = TempPath(QString());   // where another user of the shared dialog left it
    bool first = true;
    const struct {
        int filter;
        const char *written;
        const char *format;
    } cases[] = {{1, "chart.bmp", "bmp"}, {2, "chart.jpg", "jpeg"}, {3, "chart.png", "png"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        // The queued name has no extension; the filter index picks the type, and the written file
        // gains .bmp, .jpg or .png.
        TestSupport::Script().files.push_back(TempPath(QStringLiteral("chart")));
        TestSupport::Script().filterIndexes.push_back(c.filter);
        chart->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
        QImageReader reader(TempPath(QString::fromLatin1(c.written)));
        // QImageReader detects the format from the file's content, so this checks the encoding
        // itself and not only the name.
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.size(), chart->Picture1()->Image().size());
        const auto &shown = TestSupport::Script().shown.back();
        EXPECT_EQ(shown.request.fileName, QStringLiteral("Rossi Ugo Climb Performances"));
        EXPECT_EQ(shown.request.title, QStringLiteral("Save As..."));
        EXPECT_EQ(shown.request.filter, GetLangString(3501));
        // Each dialog opens on filter 1 with "bmp" as the default extension, whatever the last
        // save chose.
        EXPECT_EQ(shown.request.filterIndex, 1);
        EXPECT_EQ(shown.request.defaultExt, QStringLiteral("bmp"));
        // The first save starts where a first save starts; the next ones
        // where the last one went.
        if (first)
            EXPECT_NE(shown.request.initDir, TempPath(QString()));
        else
            EXPECT_EQ(shown.request.initDir, TempPath(QString()).chopped(1));
        // After the first save, the next dialog starts in the temp folder without the last
        // character of TempPath(QString()).
        first = false;
    }
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty()) << TestSupport::Script().messages().join('|').toStdString();
    QFile f(SettingsFilePath(AppName));
    // The settings file is unchanged by the three saves.
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString(), settingsBefore);
}

// A chart window's first picture save starts in the user's pictures folder,
// or the home folder where there is none: never in the program's folder,
// where the shared dialog starts when no one has used it. A confirmed save
// sets where the window's next save starts; a new window starts afresh, and
// the window keeps no settings.
TEST_F(ChartWindowTest, FirstPictureSaveStartsInThePicturesFolderOrHome)
{
    const char *row = "'Giau' AS IDPercorso, '' AS Data, 10 AS Lunghezza, '' AS Tempo, 25 AS [Velocità], 0 AS VAM, 0 AS Potenza";
    const QString pictures = TempPath(QStringLiteral("Pictures"));
    // Puts the earlier pictures folder back when the test ends, even if an ASSERT leaves early.
    const auto restore = qScopeGuard([before = SpecialFolders.MyPictures()] { SpecialFolders.MyPictures(before); });
    SpecialFolders.MyPictures(pictures);
    // The current directory stands for the program's folder, where the start must never be.
    const QString programFolder = QDir::currentPath();
    // An empty InitDir: the shared dialog has not been used.
    cmDlg1.InitDir.clear();
    const QString settingsBefore = [] {
        QFile f(SettingsFilePath(AppName));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    // Queues a cancel, opens the save dialog and returns the folder it started in.
    auto startOfNextSave = [](frmGrafico *chart) {
        TestSupport::Script().files.push_back(std::nullopt);   // cancelled: nothing is remembered
        chart->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
        return TestSupport::Script().shown.back().request.initDir;
    };
    frmGrafico *chart = ChartOf({row, "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    const struct {
        const char *what;
        bool picturesMade;
        QString expected;
    } cases[] = {{"no pictures folder", false, Shell::HomeFolder()}, {"a pictures folder", true, pictures}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picturesMade) {
            // Created between the cases, so the second start finds the folder.
            ASSERT_TRUE(QDir().mkpath(pictures));
        }
        const QString start = startOfNextSave(chart);
        EXPECT_EQ(start, c.expected);
        EXPECT_NE(start, programFolder);
    }
    ASSERT_TRUE(QDir().mkpath(TempPath(QStringLiteral("charts"))));
    // A confirmed save into charts, written as charts/vam.bmp.
    TestSupport::Script().files.push_back(TempPath(QStringLiteral("charts/vam")));
    chart->MenuItem(QStringLiteral("mnuSaveBmp"))->trigger();
    ASSERT_TRUE(QFile::exists(TempPath(QStringLiteral("charts/vam.bmp"))));
    // After that save the next dialog starts in charts.
    EXPECT_EQ(startOfNextSave(chart), TempPath(QStringLiteral("charts")));
    QFile f(SettingsFilePath(AppName));
    // Saving still writes no settings.
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString(), settingsBefore);

    // Closed and opened again (the window writes its chart settings as it closes).
    WindowRegistry::Unload(QStringLiteral("frmGrafico"));
    // A new window made after unloading the old one.
    chart = ChartOf({row, "'Fedaia', '', 14, '', 50, 0, 0"});
    ASSERT_NE(chart, nullptr);
    // The new window starts in the pictures folder again, not in charts.
    EXPECT_EQ(startOfNextSave(chart), pictures);
    EXPECT_TRUE(TestSupport::Script().messages().isEmpty()) << TestSupport::Script().messages().join('|').toStdString();
}

#include "chart_window_test.moc"
