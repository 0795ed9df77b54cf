// Climb figures and simulators for many cards, the profile hand-off of a
// long climb, from memory and from a database file, and typing on the sample
// panel of cards of 10,000 to 1,000,000 samples: the panel opened and moved,
// each standing on its new row, the first value typed after each, and whole
// rows typed. Prints its figures.
// Usage: records_bench [samples per card ...]   (default: 10000 100000 1000000)
#include "core/DataGlobals.h"
#include "core/ProfileGlobals.h"
#include "platform/dao/Dao.h"
#include "platform/data/RecordsetModel.h"
#include "records/ClimbFigures.h"
#include "records/ProfileHandoff.h"
#include "records/SamplePanel.h"
#include "records/SampleChecks.h"
#include "records/Simulators.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor time of the whole process, in milliseconds.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs what the windows queued, as the event loop would between two keys.
void RunQueued()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Keys as a user types them: each to the widget that has the keyboard.
void Key(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key);
    RunQueued();
}

void Type(const QString &text)
{
    for (const QChar c : text) {
        if (QWidget *target = QApplication::focusWidget())
            QTest::keyClick(target, c.toLatin1());
        RunQueued();
    }
}

// A step's processor and wall time.
struct Cost {
    double cpu = 0;
    double wall = 0;
};

Cost Timed(const std::function<void()> &step)
{
    QElapsedTimer wall;
    const double cpu = CpuMs();
    wall.start();
    step();
    return {CpuMs() - cpu, wall.nsecsElapsed() / 1e6};
}

void Print(const char *what, int samples, const Cost &c)
{
    std::printf("  %-46s %9d samples: %9.2f ms processor, %9.2f ms wall\n", what, samples, c.cpu, c.wall);
}

// The typing a user waits for, by what was typed: processor time in ms.
using Typing = std::vector<std::pair<const char *, double>>;

// Two climbs of `samples` samples each, 10 m apart, in a copy of the
// program's template; the climbs card's panel opened on the first, a value
// typed, the card moved to the second, a value typed, then whole rows typed
// past the last sample and one between two samples.
Typing TypingOnLongCards(const QString &folder, int samples)
{
    Typing typing;
    const QString path = QDir(folder).filePath(QStringLiteral("typing-%1.dat").arg(samples));
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(VETTARO_BIN_DIR "/ZidoVodu.dat"), path)) {
        std::fprintf(stderr, "cannot copy the template\n");
        return typing;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dao::DatabasePtr db = dao::OpenDatabase(path, true, false, dao::DefaultConnect());
    db->BeginTrans();
    for (const char *card : {"First climb", "Second climb"}) {
        db->Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza], [Quotainiziale], "
                                   "[Quotafinale]) VALUES (?, 10, 100, 900)"),
                    0, {QString::fromLatin1(card)});
        db->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) "
                                   "SELECT ?, i * 0.01, 100 + i % 1200 FROM n"),
                    0, {samples - 1, QString::fromLatin1(card)});
    }
    db->CommitTrans();
    CurrentDb = db;
    {
        SamplePanel panel({QStringLiteral("CampioniSalite"), SampleChecks::DuplicateTextClimb,
                           SampleChecks::EmptyFieldTextClimb, SampleChecks::EmptyFieldTextClimb, 0,
                           SampleChecks::OutOfRangeTextClimb, true});
        panel.resize(500, 400);
        panel.show();
        panel.activateWindow();
        for (int i = 0; i < 50 && QApplication::activeWindow() != &panel; ++i)
            QApplication::processEvents();
        const QString end = QString::number(samples / 100 + 5);   // past the last sample, in km
        auto openOn = [&panel](const char *card) {
            panel.load(QString::fromLatin1(card));
            panel.toNewRow();
            panel.grid()->setFocus();
            RunQueued();   // the grid paints the rows in sight
        };
        auto firstValue = [&panel](const QString &km) {
            Type(km);
            Key(Qt::Key_Tab);   // the distance goes into its cell
        };
        std::printf("climbs card, panel on a card of %d samples:\n", samples);
        Print("panel opened, on its new row", samples, Timed([&] { openOn("First climb"); }));
        const Cost afterOpening = Timed([&] { firstValue(end); });
        Print("first value typed after opening", samples, afterOpening);
        typing.push_back({"first value typed after opening", afterOpening.cpu});
        const bool typed = panel.model()->pendingRow() >= 0;
        auto giveUp = [&panel]() {   // as Escape on the card gives the row up
            panel.model()->CancelRow();
            panel.toNewRow();
            RunQueued();
        };
        giveUp();
        Print("card moved, on its new row", samples, Timed([&] { openOn("Second climb"); }));
        const QModelIndex at = panel.grid()->currentIndex();
        const bool onNewRow = at.isValid() && panel.model()->isAddRow(at.row());
        const Cost afterMove = Timed([&] { firstValue(end); });
        Print("first value typed after the move", samples, afterMove);
        typing.push_back({"first value typed after the move", afterMove.cpu});
        giveUp();
        auto row = [](const QString &km, const QString &metres) {
            Type(km);
            Key(Qt::Key_Tab);
            Type(metres);
            Key(Qt::Key_Tab);
            Key(Qt::Key_Down);   // the row is written as the grid leaves it
        };
        std::vector<double> cpu, wall;
        for (int i = 0; i < 5; ++i) {
            const Cost c = Timed([&] { row(QString::number(samples / 100 + 10 + i), QStringLiteral("1500")); });
            cpu.push_back(c.cpu);
            wall.push_back(c.wall);
        }
        Print("row typed past the last sample (median of 5)", samples, {Median(cpu), Median(wall)});
        typing.push_back({"row typed past the last sample", Median(cpu)});
        const Cost between =
            Timed([&] { row(QString::number(samples / 200) + QStringLiteral(".005"), QStringLiteral("700")); });
        Print("row typed between two samples", samples, between);
        typing.push_back({"row typed between two samples", between.cpu});
        int written = 0;
        if (dao::RecordsetPtr rs = db->OpenRecordset(
                QStringLiteral("SELECT count(*) FROM [CampioniSalite] WHERE [IDPercorso] = 'Second climb'"),
                dao::dbOpenSnapshot))
            written = rs->Value(0).toInt() - samples;
        std::printf("  (%s; %s; %d of 6 rows written; %d samples counted)\n",
                    typed ? "the first value was taken" : "THE FIRST VALUE WAS NOT TAKEN",
                    onNewRow ? "on the new row after the move" : "NOT on the new row after the move", written,
                    panel.SampleTotal());
    }
    CurrentDb.reset();
    db->Close();
    QFile::remove(path);
    return typing;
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

    CurrentDb.reset();
    db->Close();

    // ---- typing on the sample panel of long cards ---------------------------------
    // The climbs card's panel (the grid put in distance order after each row
    // added) on cards of 10,000, 100,000 and 1,000,000 samples (or the sizes
    // given on the command line), in the program's template: opening it, the
    // first value typed after opening, a move to another card of the same
    // size, the first value typed after the move, and whole rows typed. Each
    // step is timed in processor time from its first key until the windows
    // have done everything it queued.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = QString::fromLocal8Bit(argv[i]).toInt(); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    QLocale::setDefault(locale);
    std::vector<Typing> bySize;
    for (const int n : sizes)
        bySize.push_back(TypingOnLongCards(dir.path(), n));
    // The goal: on the longest card each within 3 times its figure on the
    // shortest, and under one frame (16 ms).
    if (bySize.size() > 1 && !bySize.front().empty() && bySize.front().size() == bySize.back().size()) {
        std::printf("typing, %d samples against %d:\n", sizes.back(), sizes.front());
        for (size_t i = 0; i < bySize.front().size(); ++i) {
            const double shortest = bySize.front()[i].second;
            const double longest = bySize.back()[i].second;
            std::printf("  %-46s %6.2f ms against %6.2f ms: %4.1f times (%s)\n", bySize.front()[i].first, longest,
                        shortest, longest / std::max(shortest, 0.01),
                        longest <= 3 * shortest && longest < 16 ? "within the goal" : "OUTSIDE THE GOAL");
        }
    }
    std::printf("checksum %ld\n", checksum);
    return 0;
}
