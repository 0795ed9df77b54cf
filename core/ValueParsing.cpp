/*
 * Reads numbers and times as users type them and writes times back in the locale's long form. A
 * decimal is tried in the user's locale, and on failure in the C locale with commas turned into
 * points. A time is tried against the locale's formats with zone markers removed, then against
 * fixed 24-hour and AM/PM forms. ParseDateTime accepts a time alone, a date alone (as midnight),
 * or a date followed by a time, and it reports which parts it found.
 */
#include "core/ValueParsing.h"

#include "platform/shell/Shell.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace {

QString TimeFormat(const QLocale &l, QLocale::FormatType type)
{
    QString f = l.timeFormat(type);
    // Removes zone markers and the spaces before them, e.g. "h:mm:ss AP t" becomes "h:mm:ss AP",
    // since typed times carry no zone.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    f.remove(zone);
    return f.trimmed();
}

// A format as users type it: the locale may set a no-break or narrow no-break
// space (U+00A0, U+202F: "1:05:09\u202fPM"), where a keyboard gives a plain
// one, and the text read is simplified to plain spaces too.
QString TypedForm(QString format)
{
    for (QChar &c : format) {
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
    return format;
}

QStringList TimeFormats(const QLocale &l)
{
    // Tried in this order, so the locale's forms win. Single letters take one or two digits, as in
    // "9:5".
    QStringList f = {TimeFormat(l, QLocale::LongFormat), TimeFormat(l, QLocale::ShortFormat),
                     QStringLiteral("H:m:s"), QStringLiteral("H:m"), QStringLiteral("H.m.s"),
                     QStringLiteral("H.m"), QStringLiteral("h:m:s AP"), QStringLiteral("h:m AP"),
                     QStringLiteral("h:m:sAP"), QStringLiteral("h:mAP")};
    f.removeDuplicates();
    return f;
}

QStringList DateFormats(const QLocale &l)
{
    QStringList f = {l.dateFormat(QLocale::ShortFormat), l.dateFormat(QLocale::LongFormat),
                     QStringLiteral("yyyy-M-d")};
    // A month-first locale gets month-first fallbacks, and every other locale gets day-first ones.
    // "3/4/2020" is read in the locale's order.
    if (l.dateFormat(QLocale::ShortFormat).startsWith(QLatin1Char('M')))
        f << QStringLiteral("M/d/yyyy") << QStringLiteral("M/d/yy") << QStringLiteral("M-d-yyyy");
    else
        f << QStringLiteral("d/M/yyyy") << QStringLiteral("d/M/yy") << QStringLiteral("d.M.yyyy")
          << QStringLiteral("d-M-yyyy") << QStringLiteral("d.M.yy");
    f.removeDuplicates();
    return f;
}

QTime ReadTime(const QLocale &l, const QString &t)
{
    // The first format giving a valid time wins.
    for (const QString &f : TimeFormats(l)) {
        const QTime tm = l.toTime(t, TypedForm(f));
        if (tm.isValid())
            return tm;
    }
    return QTime();
}

QDate ReadDate(const QLocale &l, const QString &t)
{
    for (const QString &f : DateFormats(l)) {
        const QDate d = l.toDate(t, TypedForm(f));
        if (d.isValid())
            return d;
    }
    return QDate();
}

} // namespace

bool ParseDecimal(const QString &Text, double *Value) { return ParseDecimal(Text, QLocale(), Value); }

bool ParseDecimal(const QString &Text, const QLocale &locale, double *Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    QLocale l = locale;
    // Group separators are refused, so in an English locale "1,234" fails here and the C retry
    // reads it as 1.234. In a German locale "1,5" reads 1.5 at once, and "1.5" falls through to
    // the C retry.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = l.toDouble(t, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(CommaToPoint(t), &ok);
    }
    // The C locale accepts "inf" and "nan", and these are refused here.
    if (!ok || !std::isfinite(v))
        return false;
    if (Value)
        *Value = v;
    return true;
}

bool ParseDateTime(const QString &Text, QTime *TimeOfDay, bool *hasDate, bool *hasTime)
{
    // Runs of whitespace become one space, which the split below relies on. Texts longer than 64
    // characters are refused.
    const QString t = Text.simplified();
    if (hasDate)
        *hasDate = false;
    if (hasTime)
        *hasTime = false;
    if (t.isEmpty() || t.size() > 64)
        return false;
    const QLocale l;
    QTime tm = ReadTime(l, t);
    bool date = false, time = tm.isValid();
    if (!time) {
        if (ReadDate(l, t).isValid()) {
            date = true;
            tm = QTime(0, 0);
        } else {
            // A date followed by a time.
            const QStringList parts = t.split(QLatin1Char(' '));
            // Every split point is tried, taking the first i words as the date and the rest as the
            // time. "3/4/2020 10:15" succeeds at i = 1.
            for (int i = 1; i < parts.size() && !time; ++i) {
                const QDate d = ReadDate(l, parts.mid(0, i).join(QLatin1Char(' ')));
                if (!d.isValid())
                    continue;
                tm = ReadTime(l, parts.mid(i).join(QLatin1Char(' ')));
                date = time = tm.isValid();
            }
            if (!time)
                return false;
        }
    }
    if (TimeOfDay)
        *TimeOfDay = tm;
    if (hasDate)
        *hasDate = date;
    if (hasTime)
        *hasTime = time;
    return true;
}

QString FormatTimeOfDay(const QTime &t)
{
    const QLocale l;
    return l.toString(t, TimeFormat(l, QLocale::LongFormat));
}

int16_t GetDecimalSeparator(int16_t Default)
{
    const QChar c = Shell::DecimalSeparator();
    // Falls back to Default when Shell gives no separator or one beyond int16_t.
    if (c.isNull() || c.unicode() > 0x7FFF)
        return Default;
    return int16_t(c.unicode());
}

QString CommaToPoint(const QString &Text)
{
    QString out = Text;
    // Every comma is replaced, so "1,5" becomes "1.5".
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

