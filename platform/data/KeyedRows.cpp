/*
 * Reads the rows of one table that share a filter value, a page at a time, by seeking their key
 * rather than stepping over rows. Each read or count splits the rows into two spans: rows without
 * a key in rowid order, and rows with one in key then rowid order. Each span turns the bounds into
 * a WHERE clause and the cursors of the database layer run it. The constructor opens an empty
 * recordset that serves additions and describes the fields, and maps the fields asked for onto
 * those the table has.
 */
#include "platform/data/KeyedRows.h"

#include <algorithm>

namespace data {

namespace {

// Names are spliced into the SQL text as given, only wrapped in brackets.
QString Bracket(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

} // namespace

// Rows without a key, in rowid order, and rows with one, in key and rowid
// order: one index range each, so neither ever sorts.
struct KeyedRows::Span {
    bool withKey = false;
    QString where;            // the rows between the bounds
    QVariantList params;
    bool none = false;        // the bounds leave nothing of it

    // The unkeyed span holds nothing when low has a key, because every unkeyed row comes before
    // any keyed row.
    Span(bool keyed, const QString &key, const std::optional<RowPlace> &low, const std::optional<RowPlace> &high)
        : withKey(keyed)
    {
        QStringList terms;
        if (!keyed) {
            terms << key + QStringLiteral(" IS NULL");
            // Every row without a key comes before a row with one.
            none = low && !low->key.isNull();
            if (low && low->key.isNull()) {
                terms << QStringLiteral("rowid > ?");
                params << low->rowid;
            }
            if (high && high->key.isNull()) {
                terms << QStringLiteral("rowid < ?");
                params << high->rowid;
            }
        } else {
            terms << key + QStringLiteral(" IS NOT NULL");
            // By the same order, a high bound without a key ends before the first keyed row, so
            // this span is empty.
            none = high && high->key.isNull();
            if (low && !low->key.isNull()) {
                // A row-value comparison keeps rows that share a key in rowid order: with low {5,
                // 9}, row {5, 12} passes and {5, 3} does not.
                terms << QStringLiteral("(%1, rowid) > (?, ?)").arg(key);
                params << low->key << low->rowid;
            }
            if (high && !high->key.isNull()) {
                terms << QStringLiteral("(%1, rowid) < (?, ?)").arg(key);
                params << high->key << high->rowid;
            }
        }
        where = terms.join(QStringLiteral(" AND "));
    }
    // Reading nearest high runs descending, so LIMIT takes the rows closest to high; read reverses
    // them afterwards.
    QString order(const QString &key, bool ascending) const
    {
        const QString dir = ascending ? QString() : QStringLiteral(" DESC");
        return withKey ? QStringLiteral(" ORDER BY %1%2, rowid%2").arg(key, dir) : QStringLiteral(" ORDER BY rowid%1").arg(dir);
    }
};

KeyedRows::KeyedRows(dao::DatabasePtr db, const QString &table, const QString &filterField,
                     const QVariant &filterValue, const QString &keyField, const QStringList &fields)
    : m_db(std::move(db)), m_table(table), m_filter(filterField), m_value(filterValue), m_key(keyField)
{
    // The condition holds for no stored row, so the recordset carries the table's fields with no
    // rows to read.
    m_adding = m_db->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE rowid IS NULL").arg(Bracket(m_table)),
                                   dao::dbOpenDynaset);
    m_info = m_adding->Fields();
    m_updatable = m_adding->Updatable();
    for (const QString &f : fields) {
        const bool present = std::any_of(m_info.cbegin(), m_info.cend(), [&f](const dao::FieldInfo &i) {
            return i.name.compare(f, Qt::CaseInsensitive) == 0;
        });
        // For fields {a, x, b} where the table lacks x: m_columnOf becomes {0, -1, 1} and m_fields
        // {a, b}; names match without regard to case.
        m_columnOf << (present ? int(m_fields.size()) : -1);
        if (present)
            m_fields << f;
    }
}

QString KeyedRows::base() const
{
    return QStringLiteral("FROM %1 WHERE %2 = ?").arg(Bracket(m_table), Bracket(m_filter));
}

int KeyedRows::count() const
{
    // Only the filter applies here, so left-out rows are counted too.
    dao::ReadCursorPtr c = m_db->openCursor(QStringLiteral("SELECT count(*) ") + base(), {m_value});
    return c->next() ? c->value(0).toInt() : 0;
}

namespace {
QString LeftOut(const QSet<qint64> &leaveOut)
{
    if (leaveOut.isEmpty())
        return QString();
    QStringList ids;
    for (const qint64 id : leaveOut)
        ids << QString::number(id);
    // Rowids are numbers, written straight into the SQL text.
    return QStringLiteral(" AND rowid NOT IN (%1)").arg(ids.join(QLatin1Char(',')));
}
}

QList<KeyedRow> KeyedRows::read(const std::optional<RowPlace> &low, const std::optional<RowPlace> &high, bool fromLow,
                                int skip, int max, const QSet<qint64> &leaveOut) const
{
    QList<KeyedRow> rows;
    const QString key = Bracket(m_key);
    QStringList columns{QStringLiteral("rowid"), key};
    for (const QString &f : m_fields)
        columns << Bracket(f);
    // From low on: the rows without a key first; nearest high: those with one.
    const Span spans[] = {Span(!fromLow, key, low, high), Span(fromLow, key, low, high)};
    for (const Span &span : spans) {
        // Each span asks only for what max still lacks, and reading stops once max rows are held.
        const int wanted = max - int(rows.size());
        if (wanted <= 0)
            break;
        if (span.none)
            continue;
        const QString where = base() + QStringLiteral(" AND ") + span.where + LeftOut(leaveOut);
        QVariantList params{m_value};
        params << span.params;
        dao::ReadCursorPtr c = m_db->openCursor(QStringLiteral("SELECT %1 %2%3 LIMIT %4 OFFSET %5")
                                                    .arg(columns.join(QStringLiteral(", ")), where,
                                                         span.order(key, fromLow))
                                                    .arg(wanted)
                                                    .arg(skip),
                                                params);
        int got = 0;
        while (c->next()) {
            KeyedRow r;
            r.place.rowid = c->value(0).toLongLong();
            r.place.key = c->value(1);
            for (const int column : m_columnOf)
                r.values << (column >= 0 ? c->value(column + 2) : QVariant());
            rows << r;
            ++got;
        }
        c->close();
        // Rows to pass over that this span did not hold are passed over in the next.
        if (got == 0 && skip > 0) {
            dao::ReadCursorPtr n = m_db->openCursor(
                QStringLiteral("SELECT count(*) FROM (SELECT 1 %1 LIMIT %2)").arg(where).arg(skip), params);
            skip -= n->next() ? n->value(0).toInt() : 0;
        } else {
            skip = 0;
        }
    }
    // Rows read nearest high arrive in descending order; reversing them restores key order.
    if (!fromLow)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

int KeyedRows::countBetween(const std::optional<RowPlace> &low, const std::optional<RowPlace> &high, int limit,
                            const QSet<qint64> &leaveOut) const
{
    int total = 0;
    const QString key = Bracket(m_key);
    // Each span's count is capped by LIMIT at what remains of limit: with limit 100 and 30 unkeyed
    // rows, keyed rows are counted up to 70.
    for (const bool withKey : {false, true}) {
        const Span span(withKey, key, low, high);
        if (span.none || total >= limit)
            continue;
        QVariantList params{m_value};
        params << span.params;
        dao::ReadCursorPtr c = m_db->openCursor(QStringLiteral("SELECT count(*) FROM (SELECT 1 %1 AND %2%3 LIMIT %4)")
                                                    .arg(base(), span.where, LeftOut(leaveOut))
                                                    .arg(limit - total),
                                                params);
        total += c->next() ? c->value(0).toInt() : 0;
    }
    return total;
}

RowPlace KeyedRows::placeOf(qint64 rowid) const
{
    dao::ReadCursorPtr c = m_db->openCursor(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(Bracket(m_key), Bracket(m_table)), {rowid});
    // No row with that rowid means it was deleted.
    if (!c->next())
        throw VbError(dao::JetErr::RecordDeleted, QStringLiteral("Record is deleted."));
    return {c->value(0), rowid};
}

qint64 KeyedRows::addedRowid() const
{
    // SQLite reports the last insert on this connection, so this has to be read right after the
    // addition's Update and before any other insert.
    dao::ReadCursorPtr c = m_db->openCursor(QStringLiteral("SELECT last_insert_rowid()"));
    return c->next() ? c->value(0).toLongLong() : 0;
}

dao::RecordsetPtr KeyedRows::forRow(qint64 rowid) const
{
    dao::RecordsetPtr rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(Bracket(m_table)),
                                               dao::dbOpenDynaset, 0, {rowid});
    // A recordset already at EOF when opened means the row is gone.
    if (rs->AtEOF())
        throw VbError(dao::JetErr::RecordDeleted, QStringLiteral("Record is deleted."));
    return rs;
}

}
