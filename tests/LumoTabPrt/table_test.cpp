// Table layout: value formatting, column fitting, bad input, options.
#include "LumoTestSupport.h"

#include "LumoTabPrt/src/clsSQLTab.h"
#include "LumoTabPrt/src/clsStampante.h"

#include <QPageSize>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lumotest;
using lumo::ColType;
using lumo::JobStatus;

// Checks the table printer end to end through lumo::RunJob and the helpers it uses.
// clsSQLTab::FormatValue and SplitLines are checked value by value in two locales. Whole jobs are
// then run over in-memory row sources, and the clsStampante command list is scanned for boxes,
// texts and font sizes. Each job's JobResult status (Done, Empty or LayoutError) and message are
// compared, and these tests read its list only after asserting Done. PrintOptions is checked on
// its own through its variant-map round trip and through FormatDate.
TEST(Table, FormatsValuesInTheUsersLocale)
{
    // The US locale groups with commas and uses a point for decimals, and Italian does the
    // reverse, which gives the point and comma columns of each case.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale it(QLocale::Italian, QLocale::Italy);
    // A null QVariant is expected to give an empty text whatever the type. Expected Real texts
    // show fewer decimals as the magnitude grows: 0.05 gets four, -3.2 two and 12345.678 one.
    // Every Currency case keeps two decimals.
    const struct {
        QVariant value;
        ColType type;
        const char *point, *comma;
    } cases[] = {
        {true, ColType::Boolean, "Si", "Si"},
        {false, ColType::Boolean, "No", "No"},
        {QVariant(), ColType::Integer, "", ""},
        {QVariant(), ColType::Boolean, "", ""},
        {QVariant(), ColType::DateTime, "", ""},
        {1234567, ColType::Integer, "1,234,567", "1.234.567"},
        {qlonglong(9000000000000000000LL), ColType::Integer, "9,000,000,000,000,000,000",
         "9.000.000.000.000.000.000"},
        {0.0, ColType::Real, "0.00", "0,00"},   // no logarithm of 0
        {0.05, ColType::Real, "0.0500", "0,0500"},
        {-3.2, ColType::Real, "-3.20", "-3,20"},
        {-0.0, ColType::Real, "0.00", "0,00"},   // no negative zero
        {-0.004, ColType::Currency, "0.00", "0,00"},
        {-0.006, ColType::Currency, "-0.01", "-0,01"},
        {12345.678, ColType::Real, "12345.7", "12345,7"},
        {1e17, ColType::Real, "100000000000000000.0", "100000000000000000,0"},   // fixed notation, every digit
        {0.0000123, ColType::Real, "0.0000123", "0,0000123"},
        {-2e18, ColType::Currency, "-2,000,000,000,000,000,000.00", "-2.000.000.000.000.000.000,00"},
        {1e19, ColType::Integer, "10,000,000,000,000,000,000", "10.000.000.000.000.000.000"},
        {12345.5, ColType::Currency, "12,345.50", "12.345,50"},
        {QStringLiteral("2026-12-10"), ColType::DateTime, "12/10/26", "10/12/26"},
        {QStringLiteral("a\r\nb"), ColType::Memo, "a\r\nb", "a\r\nb"},
    };
    for (const auto &c : cases) {
        // The expected text goes into the failure message so that a failing case can be told apart
        // from the others in the loop.
        EXPECT_EQ(clsSQLTab::FormatValue(c.value, c.type, us), QString::fromUtf8(c.point)) << c.point;
        EXPECT_EQ(clsSQLTab::FormatValue(c.value, c.type, it), QString::fromUtf8(c.comma)) << c.comma;
    }
    // Whether a four-digit figure is grouped is the locale's own rule, which
    // Qt's locale data changed over releases (Italian "1.234,50", now "1234,50").
    for (const QLocale &l : {us, it}) {
        // Currency is expected to equal the locale's fixed notation with two decimals, and Integer
        // the locale's plain integer text, whatever grouping the Qt build applies.
        EXPECT_EQ(clsSQLTab::FormatValue(1234.5, ColType::Currency, l), l.toString(1234.5, 'f', 2));
        EXPECT_EQ(clsSQLTab::FormatValue(1234, ColType::Integer, l), l.toString(1234));
    }
    // 1e300 must come out in fixed notation with every digit, so the text starts with 1000 and has
    // no exponent letter; only the first 40 characters go to the failure message, because the
    // whole text runs to about 300 digits.
    const QString huge = clsSQLTab::FormatValue(1e300, ColType::Real, us);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1000")) && !huge.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        << huge.left(40).toStdString();
    // NaN and both infinities must give some non-empty text; the exact text is not pinned.
    for (double odd : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(clsSQLTab::FormatValue(odd, ColType::Real, us).isEmpty());
    EXPECT_EQ(clsSQLTab::SplitLines(QStringLiteral("a\r\nb")), (QStringList{"a", "b"}));
    // A lone \r, a lone \n and the pair \r\n each count as one break, and a trailing break leaves
    // an empty last line, so "a\rb\nc\r\n" gives four entries.
    EXPECT_EQ(clsSQLTab::SplitLines(QStringLiteral("a\rb\nc\r\n")), (QStringList{"a", "b", "c", ""}));
}

TEST(Table, EveryColumnEndsInsideTheBodyOrTheLayoutSaysWhy)
{
    // For every column count from 2 to 30, the layout must either fit or refuse with
    // MsgLayoutTooWide; there is no third outcome.
    for (int n = 2; n <= 30; ++n) {
        lumo::MemorySource rows = Grid(3, n);
        // A long value in the last column of the second row makes the fitting account for cell
        // content, not only for the head text.
        rows.rows[1][n - 1] = QStringLiteral("a considerably longer text in the last column");
        auto cursor = rows.cursor();
        const lumo::JobResult r = lumo::RunJob(lumo::PrintOptions(), *cursor, QStringLiteral("T"), nullptr);
        if (r.status == JobStatus::LayoutError) {
            EXPECT_EQ(r.message, lumo::MsgLayoutTooWide()) << n;
            // Eight columns or fewer must always fit, so a layout error below nine columns is a
            // failure.
            EXPECT_GT(n, 8) << "a few short columns always fit";
            continue;
        }
        ASSERT_EQ(r.status, JobStatus::Done) << n;
        const clsStampante &list = *r.list;
        // This is the right edge of the printable body, the page width minus the right margin.
        // Each cell box must start at or after the left margin (Val[0]) and end at or before this
        // edge (Val[2]).
        const qint32 right = list.RealWidth() - list.MarginRight();
        int cells = 0;
        for (const PrintCmd &c : Commands(list)) {
            if (c.code == PT_BOX && c.Val[1] > list.MarginTop() + 10) {   // cells, not the head frame
                EXPECT_GE(c.Val[0], list.MarginLeft()) << n;
                EXPECT_LE(c.Val[2], right) << n;
                ++cells;
            }
        }
        // With n = 5 this means 20 boxes, so a missing or an extra frame changes the count.
        EXPECT_EQ(cells, 4 * n) << "head row and three rows, each cell framed";
    }
}

// An athlete's climb list: seventeen columns of short values. Their six-digit
// starting widths alone are wider than a portrait page, yet the values fit:
// the table prints, every number whole.
TEST(Table, ManyColumnsOfShortValuesFitThePage)
{
    using lumo::ColType;
    lumo::MemorySource rows;
    const struct {
        const char *name;
        ColType type;
        QVariant value;
    } columns[] = {{"Nome Salita", ColType::Text, QStringLiteral("Passo Giau")},
                   {"Data", ColType::Text, QStringLiteral("12/10/2026")},
                   {"Lunghezza", ColType::Real, 9.9},
                   {"Quota Iniziale", ColType::Integer, 1216},
                   {"Quota Finale", ColType::Integer, 2236},
                   {"Pendenza media", ColType::Real, 10.3},
                   {"Tempo", ColType::Text, QStringLiteral("01:05:30")},
                   {"VAM", ColType::Integer, 934},
                   {"Velocità media", ColType::Real, 9.07},
                   {"rpm", ColType::Integer, 90},
                   {"Anteriore usato", ColType::Integer, 39},
                   {"Posteriore usato", ColType::Integer, 25},
                   {"Anteriore consigliato", ColType::Integer, 34},
                   {"Posteriore consigliato", ColType::Integer, 23},
                   {"Velocità media ideale", ColType::Real, 10.5},
                   {"Potenza", ColType::Integer, 216},
                   {"Rapporto Potenza-Peso", ColType::Real, 2.84}};
    // One row is built in the same order as the columns so that each value lands under its own
    // header; it is then repeated three times.
    QVector<QVariant> row;
    for (const auto &c : columns) {
        rows.columns.append({QString::fromUtf8(c.name), c.type});
        row.append(c.value);
    }
    rows.rows = {row, row, row};
    auto cursor = rows.cursor();
    const lumo::JobResult r = lumo::RunJob(lumo::PrintOptions(), *cursor, QStringLiteral("Rossi Mario| Climbs"), nullptr);
    ASSERT_EQ(r.status, JobStatus::Done) << r.message.toStdString();
    const clsStampante &list = *r.list;
    const qint32 right = list.RealWidth() - list.MarginRight();
    // Every box, the head frame included, must end inside the right edge. No printed text may
    // contain ###, which the test takes as the sign of a number that did not fit.
    for (const PrintCmd &c : Commands(list)) {
        if (c.code == PT_BOX) {
            EXPECT_LE(c.Val[2], right);
        }
        EXPECT_FALSE(c.text.contains(QStringLiteral("###"))) << c.text.toStdString();
    }
}

TEST(Table, RowsAreReadOnceAndAllPrinted)
{
    // Counts each call to next(). The call that returns false counts too, so 200 rows each read
    // once give 201.
    struct Counting : lumo::RowCursor {
        lumo::MemorySource src = Climbs(200);
        int reads = 0;
        QVector<lumo::Column> columns() const override { return src.columns; }
        bool next(QVector<QVariant> &row) override
        {
            // The counter keeps rising past the end, so any extra call made after false shows up
            // in the count.
            if (reads >= src.rows.size()) {
                ++reads;
                return false;
            }
            row = src.rows.at(reads++);
            return true;
        }
    } cursor;
    const lumo::JobResult r = lumo::RunJob(lumo::PrintOptions(), cursor, QStringLiteral("T"), nullptr);
    ASSERT_EQ(r.status, JobStatus::Done);
    EXPECT_EQ(cursor.reads, 201) << "each row once, then the end";
    // Texts starting with " Salita " are taken as the climb-name cells; 200 distinct ones are
    // expected, one for each row read.
    QSet<QString> names;
    for (const PrintCmd &c : Commands(*r.list))
        if (c.code == PT_PRINT && c.text.startsWith(QStringLiteral(" Salita ")))
            names.insert(c.text);
    EXPECT_EQ(names.size(), 200);
}

TEST(Table, BadInputEndsWithAClearStatus)
{
    // One column for each ColType, named F followed by the enum's number. It gets three rows: all
    // nulls, one odd value per type, and a row with a single value set against eight columns.
    lumo::MemorySource nulls;
    for (ColType t : {ColType::Boolean, ColType::Integer, ColType::Real, ColType::Currency, ColType::Text,
                      ColType::Memo, ColType::DateTime, ColType::Other})
        nulls.columns.append({QStringLiteral("F%1").arg(int(t)), t});
    nulls.rows.append(QVector<QVariant>(8));
    // The odd values are the minimum qint64, NaN, 1e20 as Currency, a null string, a memo of only
    // newlines, an unparsable date and a QSize; the job must still end Done.
    nulls.rows.append({true, qlonglong(std::numeric_limits<qint64>::min()), std::nan(""), 1e20, QString(),
                       QStringLiteral("\n\n"), QStringLiteral("not a date"), QVariant(QSize(1, 2))});
    nulls.rows.append(QVector<QVariant>{1});   // a short row

    // Every digit of a number is printed: one wider than any sheet cannot be.
    lumo::MemorySource huge = Climbs(2);
    // A cell of 1e300, printed with every digit, is wider than any page can hold, so the case
    // expects LayoutError with MsgLayoutTooWide.
    huge.rows[1][1] = 1e300;

    // One empty row and no columns at all: the job is expected to end Empty.
    lumo::MemorySource noColumns;
    noColumns.rows.append(QVector<QVariant>());

    lumo::PrintOptions big;
    big.FontSize = 72;
    lumo::PrintOptions wideMargins;
    // Left and right margins of 110 leave no body width and are expected to give MsgLayoutTooWide;
    // top and bottom margins of 148 leave no height and are expected to give MsgFontTooBig.
    wideMargins.MarginLeft = wideMargins.MarginRight = 110;
    lumo::PrintOptions tallMargins;
    tallMargins.MarginTop = tallMargins.MarginBottom = 148;

    // 1500 pieces joined by '|' make the title that the case counts as 1500 head lines, and it
    // expects MsgFontTooBig.
    QString pieces;
    for (int i = 0; i < 1500; ++i)
        pieces += QStringLiteral("x|");

    const struct {
        const char *what;
        lumo::MemorySource rows;
        lumo::PrintOptions options;
        QString title;
        JobStatus status;
        QString message;
    } cases[] = {
        {"nulls and odd values", nulls, {}, QStringLiteral("T"), JobStatus::Done, {}},
        {"a number wider than the sheet", huge, {}, QStringLiteral("T"), JobStatus::LayoutError,
         lumo::MsgLayoutTooWide()},
        {"no columns", noColumns, {}, QStringLiteral("T"), JobStatus::Empty, {}},
        {"no rows", Grid(0, 3), {}, QStringLiteral("T"), JobStatus::Empty, {}},
        {"100 columns", Grid(2, 100), {}, QStringLiteral("T"), JobStatus::LayoutError, lumo::MsgLayoutTooWide()},
        {"72 pt", Climbs(3), big, QStringLiteral("T"), JobStatus::LayoutError, lumo::MsgLayoutTooWide()},
        {"72 pt, one column", Grid(3, 1), big, QStringLiteral("T|U|V"), JobStatus::LayoutError,
         lumo::MsgFontTooBig()},
        {"empty title", Climbs(3), {}, QString(), JobStatus::Done, {}},
        {"1500 head lines", Climbs(3), {}, pieces, JobStatus::LayoutError, lumo::MsgFontTooBig()},
        {"no width left", Climbs(3), wideMargins, QStringLiteral("T"), JobStatus::LayoutError,
         lumo::MsgLayoutTooWide()},
        {"no height left", Climbs(3), tallMargins, QStringLiteral("T"), JobStatus::LayoutError,
         lumo::MsgFontTooBig()},
    };
    for (const auto &c : cases) {
        Recorder host;
        auto cursor = c.rows.cursor();
        // A Recorder is passed as the host so that the events a job raises can be checked. The
        // message must match exactly, which means it is empty for Done and Empty.
        const lumo::JobResult r = lumo::RunJob(c.options, *cursor, c.title, nullptr, QPageLayout(), &host);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(r.message, c.message) << c.what;
        if (c.status == JobStatus::Empty) {
            EXPECT_TRUE(host.starts.isEmpty()) << c.what << ": nothing to print raises no event";
        }
    }
}

TEST(Table, AReadErrorIsALayoutError)
{
    // Yields the values 1 to 40; the 41st call returns false and leaves n at 41, and only from
    // then on does error() report text.
    struct Failing : lumo::RowCursor {
        int n = 0;
        QVector<lumo::Column> columns() const override { return {{QStringLiteral("A"), ColType::Integer}}; }
        bool next(QVector<QVariant> &row) override
        {
            if (n++ < 40) {
                row = {n};
                return true;
            }
            return false;
        }
        QString error() const override { return n > 40 ? QStringLiteral("disk I/O error") : QString(); }
    } cursor;
    // The read error comes only after the last row, so the job must check error() at the end and
    // turn it into LayoutError with that same text.
    const lumo::JobResult r = lumo::RunJob(lumo::PrintOptions(), cursor, QStringLiteral("T"), nullptr);
    EXPECT_EQ(r.status, JobStatus::LayoutError);
    EXPECT_EQ(r.message, QStringLiteral("disk I/O error"));
}

TEST(Options, DefaultsAndTheirMap)
{
    // An empty map and a round trip of the defaults must both give back the defaults; the map must
    // have 16 keys, as many as Names() lists.
    const lumo::PrintOptions defaults;
    EXPECT_EQ(lumo::PrintOptions::fromVariantMap({}), defaults);
    EXPECT_EQ(lumo::PrintOptions::fromVariantMap(defaults.toVariantMap()), defaults);
    EXPECT_EQ(defaults.toVariantMap().keys().size(), 16);
    EXPECT_EQ(lumo::PrintOptions::Names().size(), 16);

    // Non-default values, including a fractional font size and a negative start page, must survive
    // the round trip unchanged.
    lumo::PrintOptions changed;
    changed.FontSize = 8.5f;
    changed.MarginTop = 12;
    changed.FontBold = true;
    changed.FootText = QStringLiteral("vettaro 1.0");
    changed.PageNumberStart = -3;
    EXPECT_EQ(lumo::PrintOptions::fromVariantMap(changed.toVariantMap()), changed);

    // Values that do not convert, or are out of range, give the default.
    const lumo::PrintOptions bad = lumo::PrintOptions::fromVariantMap(
        {{"MarginTop", "abc"}, {"FontSize", -4}, {"PageNumberStart", 70000}, {"BigCells", "maybe"},
         {"MarginLeft", "12.5"}, {"DateOnFoot", "False"}});
    // Each bad entry falls back to its default: "abc" gives 15, -4 gives 10, 70000 gives 1 and
    // "maybe" gives false. "12.5" as a string still converts to 12.5, and the string "False" reads
    // as false.
    EXPECT_EQ(bad.MarginTop, 15);
    EXPECT_EQ(bad.FontSize, 10);
    EXPECT_EQ(bad.PageNumberStart, 1);
    EXPECT_FALSE(bad.BigCells);
    EXPECT_EQ(bad.MarginLeft, 12.5f);
    EXPECT_FALSE(bad.DateOnFoot);
}

TEST(Options, DateFormat)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(7, 5, 9));
    // In the expected output, mm is the month in the first pattern and nn the minutes. In the
    // second, m is the month, mm after h gives the minutes (05), and a single letter drops the
    // leading zero.
    EXPECT_EQ(lumo::FormatDate(when, QStringLiteral("dd/mm/yy hh:nn")), QStringLiteral("04/03/26 07:05"));
    EXPECT_EQ(lumo::FormatDate(when, QStringLiteral("d/m/yyyy h:mm:ss")), QStringLiteral("4/3/2026 7:05:09"));
}

TEST(Table, EightAndAHalfPointsStayEightAndAHalf)
{
    lumo::PrintOptions options;
    options.FontSize = 8.5f;
    lumo::MemorySource rows = Climbs(2);
    auto cursor = rows.cursor();
    const lumo::JobResult r = lumo::RunJob(options, *cursor, QStringLiteral("T"), nullptr);
    ASSERT_EQ(r.status, JobStatus::Done);
    bool seen = false;
    for (const PrintCmd &c : Commands(*r.list))
        if (c.code == PT_FONTSIZE) {
            // 8.5 pt must reach the command list as 850, a value in hundredths of a point, in
            // every PT_FONTSIZE command, and at least one such command must appear.
            EXPECT_EQ(c.Val[0], 850);
            seen = true;
        }
    EXPECT_TRUE(seen);
}
