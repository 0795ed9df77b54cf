/*
 * Implements the sample-grid rules as checks that return a CellCheck and never touch the grid. The
 * caller then applies the outcome. Typed text and the old cell value are read with the same locale
 * rules, so a value can be compared with itself however it was entered. Only DistanceTaken reads
 * the database; CheckDistance reaches it through the `taken` callback.
 */
#include "records/SampleChecks.h"

#include "platform/error/VbError.h"
#include "records/CardNumbers.h"

#include <cmath>
#include <limits>

using namespace CardNumbers;

namespace SampleChecks {

namespace {

bool IsEmpty(const QVariant &v)
{
    // Text made only of spaces counts as empty, like a null or invalid value.
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The old cell value as a number, or nothing when the cell was empty.
bool OldNumber(const QVariant &oldValue, const QLocale &locale, double &out)
{
    if (IsEmpty(oldValue))
        return false;
    // A stored text is parsed like typed text, so an old "1,5" matches a newly typed "1.5".
    if (oldValue.typeId() == QMetaType::QString) {
        if (!IsNumber(oldValue.toString(), locale))
            return false;
        out = ReadNumber(oldValue.toString(), locale);
        return true;
    }
    bool ok = false;
    out = oldValue.toDouble(&ok);
    return ok;
}

} // namespace

CellCheck CheckDistance(const QString &typed, const QVariant &oldValue, const std::function<bool(float)> &taken,
                        const QLocale &locale)
{
    CellCheck c;
    if (!IsNumber(typed, locale))
        return c;
    float value = 0;
    try {
        // If the reading throws, the outcome stays Reject, which the grid handles silently.
        value = ReadSingle(typed, locale);
    } catch (const VbError &) {
        return c;
    }
    double old = 0;
    // Retyping the row's own stored distance is refused here, before `taken` is asked. Otherwise
    // the row would be reported as a duplicate of itself.
    if (OldNumber(oldValue, locale, old) && float(old) == value)
        return c;
    if (taken(value)) {
        c.outcome = CellCheck::Duplicate;
        return c;
    }
    c.outcome = CellCheck::Accept;
    c.value = QVariant::fromValue(value);
    return c;
}

bool SameDistance(double stored, float km) { return float(stored) == km; }

bool DistanceTaken(dao::Database &db, const QString &samplesTable, const QString &card, float km)
{
    // Every double that rounds to km lies between its neighbouring singles;
    // the key finds the few stored values there, and each is compared as the
    // rule compares.
    const float inf = std::numeric_limits<float>::infinity();
    // The range runs from the float just below km to the float just above it, and BETWEEN includes
    // both ends. The loop below keeps only the values that round to km exactly.
    dao::ReadCursorPtr found = db.openCursor(
        QStringLiteral("SELECT [DistParz] FROM [%1] WHERE [IDPercorso] = ? AND [DistParz] BETWEEN ? AND ?")
            .arg(samplesTable),
        {card, double(std::nextafter(km, -inf)), double(std::nextafter(km, inf))});
    while (found->next())
        if (SameDistance(found->value(0).toDouble(), km))
            return true;
    return false;
}

CellCheck CheckHeight(const QString &typed, const QVariant &oldValue, const QLocale &locale)
{
    CellCheck c;
    if (!IsNumber(typed, locale))
        return c;
    int16_t value = 0;
    try {
        value = ReadInt16(typed, locale);
    } catch (const VbError &) {
        c.outcome = CellCheck::OutOfRange;   // a number, but beyond what the cell holds
        return c;
    }
    double old = 0;
    // Typing the same whole number again, such as 120 over a stored 120, is a silent Reject.
    if (OldNumber(oldValue, locale, old) && old == double(value))
        return c;
    c.outcome = CellCheck::Accept;
    c.value = QVariant::fromValue(value);
    return c;
}

int MissingColumn(const QVariant &distance, const QVariant &height)
{
    // Distance is checked first, so a row with both cells empty reports the distance column.
    if (IsEmpty(distance))
        return DistanceColumn;
    if (IsEmpty(height))
        return HeightColumn;
    return -1;
}

KeyAction IconKeyDown(int column, int keyCode)
{
    return (column == IconColumn && keyCode == 46) ? KeyAction::ClearIcon : KeyAction::None;
}

KeyAction IconKeyPress(int column, int keyAscii)
{
    return (column == IconColumn && keyAscii == 13) ? KeyAction::PickIcon : KeyAction::None;
}


} // namespace SampleChecks
