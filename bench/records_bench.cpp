// Climb figures and simulators for many cards, the profile hand-off of a
// long climb, from memory and from a database file, and the sample panel
// opened on a card of 100,000 samples, standing on its new row as it does
// when it opens and at every move of the card. Prints its figures.
#include "core/DataGlobals.h"
#include "core/ProfileGlobals.h"
#include "platform/dao/Dao.h"
#include "platform/data/RecordsetModel.h"
#include "records/ClimbFigures.h"
#include "records/ProfileHandoff.h"
#include "records/SamplePanel.h"
#include "records/Simulators.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QLocale locale(QLocale::English, QLocale::UnitedStates);

    // ---- figures and simulators ------------------------------------------------
    const int cards = 100000;
    std::vector<ClimbFigures::CardTexts> texts;
    texts.reserve(cards);
    for (int i = 0; i < cards; ++i) {
        const int start = 100 + i % 1500;
        const int end = start + 50 + (i * 7) % 1900;
        texts.push_back({QString::number(1 + (i % 300) / 10.0, 'f', 1), QString::number(start),
                         QString::number(end), QStringLiteral("100")});
    }
    QElapsedTimer timer;
    timer.start();
    long checksum = 0;
    for (const auto &t : texts) {
        checksum += ClimbFigures::HeightDifference(t, locale).colourClass;
        checksum += ClimbFigures::MeanGradient(t, locale).colourClass;
        checksum += ClimbFigures::Difficulty(t, locale).colourClass;
    }
    const double figuresMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    Simulators::ClimbSimulator sim;
    Simulators::ClimbReadouts climbOut;
    Simulators::RouteReadouts routeOut;
    for (int i = 0; i < cards; ++i) {
        Simulators::ClimbInput in;
        in.length = texts[i].length;
        in.startAltitude = texts[i].startAltitude;
        in.endAltitude = texts[i].endAltitude;
        in.recordCount = texts[i].recordCount;
        in.rate.position = 300 + i % 1500;
        checksum += sim.RateChanged(in, climbOut, locale);
        checksum += sim.WeightChanged(in, climbOut, locale);
        Simulators::RouteInput r;
        r.length = texts[i].length;
        r.recordCount = texts[i].recordCount;
        r.speed.position = 1 + i % 8000;
        checksum += Simulators::RouteSpeedChanged(r, routeOut, locale);
    }
    const double simulatorsMs = timer.nsecsElapsed() / 1e6;

    std::printf("cards: %d\n", cards);
    std::printf("climb figures (3 per card): %.1f ms total, %.2f us per card\n", figuresMs,
                figuresMs * 1000.0 / cards);
    std::printf("simulators (climb rate + weight + route speed per card): %.1f ms total, %.2f us per card\n",
                simulatorsMs, simulatorsMs * 1000.0 / cards);

    // ---- profile hand-off ---------------------------------------------------------
    const int samples = 20000;
    QVector<ProfileHandoff::SampleRow> rows;
    rows.reserve(samples);
    for (int i = 0; i < samples; ++i)
        rows.push_back({QVariant(i * 0.01), QVariant(500 + (i * 37) % 1200),
                        i % 50 == 0 ? QVariant(QStringLiteral("note")) : QVariant(),
                        i % 100 == 0 ? QVariant(QStringLiteral("fountain")) : QVariant()});
    const QSet<QString> icons = {QStringLiteral("fountain")};
    const ProfileHandoff::Legend legend{QStringLiteral("01:00:00"), QStringLiteral("10.00"),
                                        QStringLiteral("200"), QStringLiteral("600"), QStringLiteral("5.0%")};
    std::vector<double> memoryRuns;
    for (int run = 0; run < 9; ++run) {
        timer.restart();
        ProfileHandoff::Fill(ProfileHandoff::Kind::Climb, QStringLiteral("Long climb"), rows, legend, icons, locale);
        memoryRuns.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("hand-off of %d samples from memory: median %.2f ms (gain %d m)\n", samples,
                Median(memoryRuns), ProfileGain);

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.dat"));
    dao::DatabasePtr db = dao::CreateDatabase(path, dao::DefaultConnect());
    db->Execute(QStringLiteral("CREATE TABLE [CampioniSalite] ([IDPercorso] TEXT(250), [DistParz] SINGLE, "
                               "[Altezza] SMALLINT, [Note] TEXT(250), [image] TEXT(250))"));
    db->Execute(QStringLiteral("CREATE TABLE [Icons] ([IconName] TEXT(50))"));
    db->Execute(QStringLiteral("INSERT INTO [Icons] ([IconName]) VALUES (?)"), 0, {QStringLiteral("fountain")});
    db->BeginTrans();
    for (const auto &r : rows)
        db->Execute(QStringLiteral("INSERT INTO [CampioniSalite] VALUES (?, ?, ?, ?, ?)"), 0,
                    {QStringLiteral("Long climb"), r.DistParz, r.Altezza, r.Note, r.image});
    db->CommitTrans();
    std::vector<double> dbRuns;
    for (int run = 0; run < 9; ++run) {
        timer.restart();
        ProfileHandoff::Fill(*db, ProfileHandoff::Kind::Climb, QStringLiteral("Long climb"), legend, locale);
        dbRuns.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("hand-off of %d samples from the database: median %.2f ms (goal under 20 ms; %d points)\n",
                samples, Median(dbRuns), ProfilePointCount);

    // ---- the sample panel on a long card ---------------------------------------
    // Opening the panel and every move of the card while it is open read the
    // card's samples and put the grid on the new row below them. A route's
    // samples, in a table keyed as the program's template keys it.
    const int panelSamples = 100000;
    db->Execute(QStringLiteral("CREATE TABLE [CampioniPercorsi] ([IDPercorso] TEXT(255) NOT NULL, [DistParz] FLOAT, "
                               "[Altezza] SMALLINT, [Note] TEXT(255), [image] TEXT(250))"));
    db->Execute(QStringLiteral("CREATE UNIQUE INDEX [CampioniPercorsi.PrimaryKey] ON [CampioniPercorsi] ([IDPercorso], [DistParz])"));
    db->BeginTrans();
    db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO [CampioniPercorsi] ([IDPercorso], [DistParz], [Altezza]) "
                               "SELECT 'Very long route', i * 0.001, 500 + i % 1200 FROM n"),
                0, {panelSamples - 1});
    db->CommitTrans();
    CurrentDb = db;
    {
        SamplePanel panel({QStringLiteral("CampioniPercorsi")});
        panel.resize(500, 400);
        panel.show();
        QApplication::processEvents();
        std::vector<double> panelRuns;
        bool onNewRow = true;
        for (int run = 0; run < 7; ++run) {
            timer.restart();
            panel.load(QStringLiteral("Very long route"));
            panel.toNewRow();
            QApplication::processEvents();   // the grid paints the rows in sight
            panelRuns.push_back(timer.nsecsElapsed() / 1e6);
            const QModelIndex current = panel.grid()->currentIndex();
            onNewRow = onNewRow && current.isValid() && panel.model()->isAddRow(current.row());
        }
        std::printf("sample panel on a card of %d samples, opened or moved to, on its new row: median %.2f ms (%s)\n",
                    panelSamples, Median(panelRuns), onNewRow ? "on the new row" : "NOT on the new row");
    }
    CurrentDb.reset();
    db->Close();
    std::printf("checksum %ld\n", checksum);
    return 0;
}
