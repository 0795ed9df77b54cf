/*
 * Reads a tour recording into the fields of a Tur: a text header whose lines come in a fixed
 * order, then binary sample records. HeaderReader hands out the header one line at a time and
 * tracks the byte position it has reached. parse walks the fixed sequence with small lambdas that
 * read, skip and convert lines, and at the first problem stores a reason and line number in
 * m_failure. After the sample count line, the records are decoded with a layout chosen by the
 * header's version text, and each sample's speed is derived from the record before it.
 */
#include "recordings/Tur.h"

#include "core/LangClient.h"
#include "platform/settings/IniDocument.h"
#include "recordings/Hrm.h"
#include "recordings/RecordingParse.h"
#include "platform/shell/ReadLimits.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringBuilder>
#include <cmath>

using namespace RecordingParse;

namespace {

// Walks the header lines of a tour file: a line ends at LF (not part of it)
// or after a NUL (kept as its last character). A CR before the LF is dropped,
// so files whose header was written with CR LF read the same.
class HeaderReader {
public:
    // Holds a reference, not a copy, so the array must outlive the reader, as parse's contents
    // does.
    explicit HeaderReader(const QByteArray &data) : m_data(data) {}

    // False at the end of the file (nothing left to read as a line).
    bool next(QString &line)
    {
        // Ends only when no byte is left, so no empty line is returned after a final LF, and a
        // file ending without an LF still yields its last partial line.
        if (m_pos >= m_data.size())
            return false;
        const char *d = m_data.constData();
        qsizetype end = m_pos;
        qsizetype after = -1;
        while (end < m_data.size()) {
            if (d[end] == '\n') {
                after = end + 1;
                break;
            }
            if (d[end] == '\0') {
                ++end;
                after = end;
                break;
            }
            ++end;
        }
        // No LF or NUL before the end: the line runs to the end of the data.
        if (after < 0)
            after = end;
        // For a NUL-ended line, end already includes the NUL, so it stays in the text; a CR is
        // dropped only when it is the last byte before the LF.
        qsizetype len = end - m_pos;
        if (len > 0 && d[m_pos + len - 1] == '\r')
            --len;
        line = IniDocument::Decode(QByteArray::fromRawData(d + m_pos, len));
        // m_pos now points past the terminator; once the count line is read, parse takes this as
        // the start of the record area.
        m_pos = after;
        ++m_line;
        return true;
    }
    // Counts the lines returned so far, 1 after the first line.
    int lineNumber() const { return m_line; }
    qsizetype position() const { return m_pos; }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    int m_line = 0;
};

// day.month.year; a two-digit year lies in 1930..2029.
QDate ParseDayMonthYear(const QString &text)
{
    // Any of '.', '/' or '-' separates the parts, so 05.06.98, 5/6/1998 and 5-6-98 all read as 5
    // June 1998.
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[./-]")));
    if (parts.size() != 3)
        return {};
    const auto d = WholeNumber(parts.at(0)), m = WholeNumber(parts.at(1)), y = WholeNumber(parts.at(2));
    if (!d || !m || !y || *y < 0 || *y > 9999)
        return {};
    int year = int(*y);
    // The widening depends on how many digits were written, not on the value: "07" gives 2007,
    // "30" gives 1930, "0007" stays year 7. An impossible day or month gives an invalid QDate,
    // which the caller reports.
    if (parts.at(2).trimmed().size() <= 2)
        year += year < 30 ? 2000 : 1900;
    return QDate(year, int(*m), int(*d));
}

QTime ParseTimeOfDay(const QString &text)
{
    // Accepts h:mm or h:mm:ss, each part 0..59 and the hour below 24, so 7:05 gives 07:05:00 and
    // 24:00 is refused.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const auto n = WholeNumber(parts.at(i));
        if (!n || *n < 0 || *n > 59 || parts.at(i).trimmed().isEmpty())
            return {};
        v[i] = int(*n);
    }
    return v[0] < 24 ? QTime(v[0], v[1], v[2]) : QTime();
}

} // namespace

// Returns 0 when the file cannot be read, with the reason left in m_failure; otherwise it returns
// the result of parsing.
int16_t Tur::ReadTur(const QString &Path)
{
    QByteArray contents;
    if (!ReadRecordingFile(Path, contents, m_failure))
        return 0;
    return ReadTurData(contents, Path);
}

int16_t Tur::ReadTurData(const QByteArray &Contents, const QString &FileName)
{
    // Parse into a copy so that a failure leaves this object as it was.
    return ParseIntoCopy(*this, m_failure, Contents, FileName);
}

// Each lambda below stores a reason in m_failure before returning false, so every early false
// return leaves a failure to report.
bool Tur::parse(const QByteArray &contents, const QString &fileName)
{
    HeaderReader header(contents);
    QString line;
    auto read = [&]() {
        if (header.next(line))
            return true;
        // The line number given is the line that was expected but missing, one past the last line
        // read.
        m_failure = {RecordingText::HeaderCut, {InterfaceNumber(header.lineNumber() + 1)}};
        return false;
    };
    auto skip = [&](int count) {
        for (int i = 0; i < count; ++i)
            if (!read())
                return false;
        return true;
    };
    // Reads at least one line, then keeps reading while the line is exactly "Reserve"; on success
    // line holds the first line after those placeholders.
    auto skipReserve = [&]() {
        do {
            if (!read())
                return false;
        } while (line == QLatin1String("Reserve"));
        return true;
    };
    auto lineNo = [&]() { return InterfaceNumber(header.lineNumber()); };
    auto decimal = [&](double &target) {
        const auto v = DecimalNumber(line);
        if (!v) {
            m_failure = {RecordingText::NotANumber, {lineNo(), QuoteForReason(line)}};
            return false;
        }
        target = *v;
        return true;
    };
    auto whole = [&](int64_t &target, int64_t lo, int64_t hi) {
        double v = 0;
        if (!decimal(v))
            return false;
        // Rounds to the nearest whole value before the range check, so 12.6 becomes 13 and 32767.4
        // is accepted as 32767.
        const double r = std::nearbyint(v);
        if (r < double(lo) || r > double(hi)) {
            m_failure = {RecordingText::OutOfRange, {lineNo(), QuoteForReason(line.trimmed())}};
            return false;
        }
        target = int64_t(r);
        return true;
    };
    double number = 0;
    int64_t integer = 0;

    if (!read())
        return false;
    m_Monitor = line;
    if (!read())
        return false;
    m_Version_Major = line;
    if (!read())
        return false;
    m_Version_Minor = line;
    if (!read())
        return false;
    m_Version_Revision = line;
    // Joined in one step: a line may be tens of megabytes long, and each
    // join of a chain would copy it again.
    m_Version = QString(m_Version_Major % QLatin1Char('.') % m_Version_Minor % QLatin1Char('.') % m_Version_Revision);
    if (!read())
        return false;
    // A blank name line falls back to a name taken from the file name.
    m_TurName = line.trimmed().isEmpty() ? RecordingNameFromFile(fileName) : line;
    if (!read())
        return false;
    m_StartPlace = line;
    if (!read())
        return false;
    m_FinishPlace = line;
    if (!read())
        return false;
    m_TurDate = ParseDayMonthYear(line);
    if (!m_TurDate.isValid()) {
        m_failure = {RecordingText::NotADate, {lineNo(), QuoteForReason(line)}};
        return false;
    }
    if (!read())
        return false;
    m_StartTime = ParseTimeOfDay(line);
    if (!m_StartTime.isValid()) {
        m_failure = {RecordingText::NotATime, {lineNo(), QuoteForReason(line)}};
        return false;
    }
    if (!read())
        return false;
    m_Mode = line;
    m_Note.clear();
    // Only mode "1" has an extra note line; for any other mode the next line is the total
    // distance.
    if (m_Mode == QLatin1String("1")) {
        if (!read())
            return false;
        m_Note = line;
    }
    if (!read() || !decimal(number))
        return false;
    // The distance line is in hundredths: 4250 becomes 42.5.
    m_TotalDistance = float(number / 100);
    if (!skip(2) || !read() || !whole(integer, -32768, 32767))
        return false;
    m_StartHeight = int16_t(integer);
    // Ten lines after the start height are skipped, then any "Reserve" lines; the first other line
    // is the first name.
    if (!skip(1 + 9) || !skipReserve())
        return false;
    m_FirstName = line;
    if (!read())
        return false;
    m_LastName = line;
    if (!read())
        return false;
    m_BornDay = line;
    if (!read())
        return false;
    m_Club = line;
    if (!read() || !decimal(number))
        return false;
    m_Weight = float(number);
    if (!read() || !whole(integer, -32768, 32767))
        return false;
    m_MaxHR = int16_t(integer);
    if (!read() || !whole(integer, -32768, 32767))
        return false;
    m_MinHR = int16_t(integer);
    if (!read())
        return false;
    m_Material = line;
    if (!read() || !decimal(number))
        return false;
    m_BikeWeight = float(number);
    // The last fixed block is four skipped lines and more "Reserve" lines; the line after them is
    // the sample count, which must fit a non-negative 32-bit value.
    if (!skip(4) || !skipReserve() || !whole(integer, 0, INT32_MAX))
        return false;
    m_SampleNumber = int32_t(integer);

    // Versions compare as texts, character by character: 3.2 and 4 are
    // newer than 3.1.0, 10.0.0 is older.
    const bool newer = QString::compare(m_Version, QLatin1String("3.1.0")) >= 0;
    qsizetype pos = header.position();
    // Newer files have one byte between the count line and the first record, present only when a
    // record follows.
    if (newer && m_SampleNumber > 0)
        ++pos;
    // Newer records carry 3 bytes before and 1 after each 16-byte block, so they step by 20 bytes
    // and older ones by 16. The last record's trailing byte need not be present, which is why
    // after is added back when counting the records that fit.
    const qsizetype before = newer ? 3 : 0, after = newer ? 1 : 0;
    const auto *d = reinterpret_cast<const unsigned char *>(contents.constData());
    const qsizetype size = contents.size();

    // Far more records than any real recording has: refused before a sample
    // is made, as they would take gigabytes (a count the file does not hold
    // is a cut file, told where the records end).
    if (m_SampleNumber > readlimits::MaxRecordingSamples
        && (size - pos + after) / (16 + before + after) > readlimits::MaxRecordingSamples) {
        m_failure = {RecordingText::TooManySamples, {InterfaceNumber(readlimits::MaxRecordingSamples)}};
        return false;
    }
    // The collection reaches m_Samples only after every record has decoded.
    auto samples = std::make_shared<ColSample>();
    // Room for the records the file can hold, whatever count its header claims.
    samples->Reserve(int(std::min<int64_t>(m_SampleNumber, (size - pos) / (16 + before + after) + 1)));
    int64_t prevSeconds = 0;
    double prevDistance = 0;
    // Each record holds seconds in bytes 0..3 and distance in hundredths in 4..7, both
    // little-endian, a signed height in 8..9, pulse in 10, cadence in 11 and a signed temperature
    // in 12; bytes 13..15 are not read.
    for (int32_t k = 0; k < m_SampleNumber; ++k) {
        const qsizetype at = pos + before;
        if (at + 16 > size) {
            m_failure = {RecordingText::RecordsCut, {InterfaceNumber(k), InterfaceNumber(m_SampleNumber)}};
            return false;
        }
        const unsigned char *b = d + at;
        const uint32_t seconds = b[0] | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        const uint32_t hundredths = b[4] | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24);
        // Values from 0x80000000 up cannot become a non-negative int32, so the record is refused,
        // numbered from 1.
        if (seconds >= 0x80000000u) {
            m_failure = {RecordingText::RecordOutOfRange, {InterfaceNumber(k + 1), QString::number(seconds)}};
            return false;
        }
        if (hundredths >= 0x80000000u) {
            m_failure = {RecordingText::RecordOutOfRange, {InterfaceNumber(k + 1), QString::number(hundredths)}};
            return false;
        }
        auto s = std::make_shared<Sample>();
        const double km = double(hundredths) / 100;
        s->Distance(float(km));
        s->Height(int16_t(uint16_t(b[8] | (b[9] << 8))));
        s->Seconds(int32_t(seconds));
        // Distance gained over the time elapsed since the previous record.
        const int64_t elapsed = int64_t(seconds) - prevSeconds;
        // Speed is distance per hour: going from 1.00 to 1.25 over 30 seconds gives 0.25 / 30 *
        // 3600 = 30. The first record and any record whose time does not advance get 0.
        s->Speed(k > 0 && elapsed > 0 ? float((km - prevDistance) / double(elapsed) * 3600) : 0.0f);
        prevSeconds = seconds;
        prevDistance = km;
        // Temperature is a signed byte, so 0xFF reads as -1; pulse and cadence are unsigned bytes,
        // 0..255.
        s->Temperature(float(int8_t(b[12])));
        s->Cadence(int16_t(b[11]));
        s->Pulse(int16_t(b[10]));
        samples->Append(s);
        // The next record's leading bytes start right after this record's trailing byte.
        pos = at + 16 + after;
    }
    m_Samples = samples;
    return true;
}
