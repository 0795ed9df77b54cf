// Cross-checks against real device recordings of another project: the counts,
// units and lengths that project's own tests expect of the same rides. The
// recordings are not ours and never enter this repository: they are read
// where they lie, in the folder VETTARO_DEVICE_DATA names, else
// ../shared/testdata/devices beside the checkout. Where that folder holds no
// file, each cross-check skips and says where it looked; every other
// recording test reads the recordings of tests/data.
#include "recordings/Hrm.h"
#include "recordings/Tur.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

QString DeviceFolder()
{
    const QString set = qEnvironmentVariable("VETTARO_DEVICE_DATA");
    return QDir::cleanPath(set.isEmpty() ? QStringLiteral(VETTARO_DEFAULT_DEVICE_DATA) : set);
}

QString Device(const char *name) { return QDir(DeviceFolder()).filePath(QLatin1String(name)); }

bool DeviceFilesThere() { return !QDir(DeviceFolder()).entryList(QDir::Files).isEmpty(); }

// The one line of a cross-check skipped: the folder looked in, and what is
// left unchecked.
std::string NotThere(const char *what)
{
    return "no device recordings in " + DeviceFolder().toStdString()
        + " (VETTARO_DEVICE_DATA, else ../shared/testdata/devices beside the checkout): " + what
        + " not cross-checked";
}

} // namespace

// Counts, units, first and last samples and lengths of every .hrm recording.
TEST(DeviceFiles, HrmCountsUnitsAndLengths)
{
    if (!DeviceFilesThere())
        GTEST_SKIP() << NotThere("counts, units and lengths of the .hrm recordings");
    struct Case {
        const char *file;
        int fields, count;
        bool us;
        const char *note;
        int firstPulse, firstHeight, lastSeconds, lastHeight;
        float length;
    };
    const Case cases[] = {
        {"s410-sample.hrm", 1, 110, false, "1 Schneller Kilometer", 91, 0, 0, 0, 0},
        {"s610-sample.hrm", 1, 1183, false, "s610-sample", 140, 0, 0, 0, 0},
        {"s625x-sample.hrm", 4, 858, false, "s625x-sample", 108, 571, 4285, 568, 20.2776f},
        {"s710-cycling-english.hrm", 3, 205, true, "s710-cycling-english", 83, 221, 3060, 241, 21.3842f},
        {"s710-cycling-metric.hrm", 3, 294, false, "s710-cycling-metric", 101, 240, 4395, 228, 30.3292f},
        {"s725-cycling-metric.hrm", 3, 3720, false, "s725-cycling-metric", 81, 219, 18595, 243, 112.3848f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Hrm h;
        ASSERT_EQ(h.ReadHRM(Device(c.file)), 1) << h.Failure().Text().toStdString();
        EXPECT_EQ(h.Version(), QStringLiteral("106"));
        EXPECT_EQ(h.Fields_Count(), c.fields);
        EXPECT_EQ(h.swUnit(), c.us);
        EXPECT_EQ(h.Note(), QLatin1String(c.note));
        ASSERT_EQ(h.Samples()->Count(), c.count);
        const Sample &first = *h.Samples()->Item(1), &last = *h.Samples()->Item(c.count);
        EXPECT_EQ(first.Pulse(), c.firstPulse);
        EXPECT_EQ(first.Height(), c.firstHeight);
        EXPECT_EQ(first.Seconds(), 0);
        EXPECT_EQ(last.Seconds(), c.lastSeconds);
        EXPECT_EQ(last.Height(), c.lastHeight);
        EXPECT_NEAR(last.Distance(), c.length, 0.001);
    }
}

// US units: 7.6 mph is 12.23 km/h and 725 ft is 221 m (s710, second line 100 76 725).
TEST(DeviceFiles, HrmUsUnitsConvertSpeedAndAltitude)
{
    if (!DeviceFilesThere())
        GTEST_SKIP() << NotThere("the US units of s710-cycling-english.hrm");
    Hrm h;
    ASSERT_EQ(h.ReadHRM(Device("s710-cycling-english.hrm")), 1) << h.Failure().Text().toStdString();
    const Sample &s = *h.Samples()->Item(2);
    EXPECT_NEAR(s.Speed(), 12.231, 0.001);
    EXPECT_EQ(s.Height(), 221);
    EXPECT_EQ(s.Seconds(), 15);
    EXPECT_NEAR(s.Distance(), 12.231 / 3600 * 15, 1e-5);
    EXPECT_EQ(h.HrmDate(), QDate(2002, 11, 20));
}

// Names, versions, dates, counts, heights and lengths of every tour file.
TEST(DeviceFiles, TourCountsHeightsAndLengths)
{
    if (!DeviceFilesThere())
        GTEST_SKIP() << NotThere("counts, heights and lengths of the tour files");
    struct Case {
        const char *file, *name, *version;
        int count;
        float total;
        int minHeight, maxHeight, lastSeconds;
        QDate date;
    };
    const Case cases[] = {
        {"hac4-pailheres.tur", "hac4-pailheres", "3.1.0", 453, 40.1f, 624, 1901, 9037, QDate(2005, 10, 10)},
        {"hac4-hac5.tur", "Met Ivo rondje Rockanje", "3.1.0", 3336, 105.56f, 2, 5, 16675, QDate(2006, 2, 4)},
        {"hac4-hac4-alt.tur", "Hac4-Bsp.-Tour", "3.1.1", 669, 54.32f, 398, 581, 13326, QDate(1998, 9, 29)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Tur t;
        ASSERT_EQ(t.ReadTur(Device(c.file)), 1) << t.Failure().Text().toStdString();
        EXPECT_EQ(t.TurName(), QLatin1String(c.name));
        EXPECT_EQ(t.Version(), QLatin1String(c.version));
        EXPECT_EQ(t.TurDate(), c.date);
        EXPECT_FLOAT_EQ(t.TotalDistance(), c.total);
        ASSERT_EQ(t.Samples()->Count(), c.count);
        int lo = 99999, hi = -99999;
        for (const SamplePtr &s : *t.Samples()) {
            lo = std::min<int>(lo, s->Height());
            hi = std::max<int>(hi, s->Height());
        }
        EXPECT_EQ(lo, c.minHeight);
        EXPECT_EQ(hi, c.maxHeight);
        const Sample &last = *t.Samples()->Item(c.count);
        EXPECT_EQ(last.Seconds(), c.lastSeconds);
        EXPECT_FLOAT_EQ(last.Distance(), c.total);
    }
    // The climb's first records: 20 s apart, 0.08 km gained is 14.4 km/h.
    Tur climb;
    ASSERT_EQ(climb.ReadTur(Device("hac4-pailheres.tur")), 1) << climb.Failure().Text().toStdString();
    const Sample &second = *climb.Samples()->Item(2);
    EXPECT_EQ(second.Height(), 671);
    EXPECT_EQ(second.Pulse(), 148);
    EXPECT_EQ(second.Temperature(), 21);
    EXPECT_FLOAT_EQ(second.Speed(), 14.4f);
    EXPECT_EQ(climb.Note(), QString());
    EXPECT_EQ(climb.LastName(), QStringLiteral("Ilja"));
}
