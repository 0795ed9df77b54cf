#include "platform/data/RecordsetModel.h"

#include "platform/data/DataControl.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace data {

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_types.clear();
    m_sizes.clear();
    endResetModel();
}

void RecordsetModel::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

namespace {
// Rows read at a time: more than a screen holds, few enough to come at once.
constexpr int kBatch = 128;

// Where a row read by key stands against a place in the key order: negative
// before it, positive after it. Keys are numbers, compared as SQLite compares
// them; a row added below the others comes after every place.
int Compare(const RowPlace &a, const RowPlace &b)
{
    if (a.key.isNull() != b.key.isNull())
        return a.key.isNull() ? -1 : 1;
    if (!a.key.isNull()) {
        const double x = a.key.toDouble();
        const double y = b.key.toDouble();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.rowid < b.rowid ? -1 : a.rowid > b.rowid ? 1 : 0;
}

bool SameKey(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a.toDouble() == b.toDouble());
}
}

void RecordsetModel::clear()
{
    if (m_reader) {
        try {
            m_reader->Close();
        } catch (const VbError &) {
        }
    }
    m_reader.reset();
    m_more = false;
    m_rs.reset();
    m_rows.clear();
    m_keyed.reset();
    m_count = 0;
    m_runs.clear();
    m_apart.clear();
    m_pendingRow = -1;
    m_pending.clear();
    m_types.clear();
    m_sizes.clear();
    m_fieldIndex.clear();
}

void RecordsetModel::setFields(const QList<dao::FieldInfo> &fields)
{
    for (const Column &c : m_columns) {
        dao::FieldType t = dao::dbText;
        int size = 0;
        int index = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(c.field, Qt::CaseInsensitive) == 0) {
                t = fields[i].type;
                size = fields[i].size;
                index = i;
                break;
            }
        m_types.append(t);
        m_sizes.append(size);
        m_fieldIndex.append(index);
    }
}

void RecordsetModel::setRecordset(dao::RecordsetPtr rs)
{
    beginResetModel();
    clear();
    m_rs = std::move(rs);
    if (m_rs) {
        try {
            setFields(m_rs->Fields());
            m_reader = m_rs->Clone();
            m_more = readRows(kBatch, m_rows);
        } catch (const VbError &) {
            m_more = false;
        }
    }
    endResetModel();
}

void RecordsetModel::setKeyedRows(const dao::DatabasePtr &db, const QString &table, const QString &filterField,
                                  const QVariant &value, const QString &keyField)
{
    QStringList fields;
    for (const Column &c : m_columns)
        fields << c.field;
    auto keyed = std::make_unique<KeyedRows>(db, table, filterField, value, keyField, fields);
    const int count = keyed->count();
    beginResetModel();
    clear();
    m_keyed = std::move(keyed);
    m_count = count;
    setFields(m_keyed->fieldInfo());
    endResetModel();
}

bool RecordsetModel::readRows(int max, QList<Row> &out)
{
    try {
        for (int n = 0; n < max; ++n) {
            if (m_reader->AtEOF())
                break;
            m_reader->MoveNext();
            if (m_reader->AtEOF())
                break;
            Row r;
            r.bookmark = m_reader->Bookmark();
            r.values.reserve(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c) {
                const int f = m_fieldIndex.value(c, -1);
                r.values.append(f >= 0 ? m_reader->Value(f) : QVariant());
            }
            out.append(r);
        }
        if (!m_reader->AtEOF())
            return true;
    } catch (const VbError &) {
        // A row that cannot be read ends the reading; the rows before it stay.
    }
    try {
        m_reader->Close();
    } catch (const VbError &) {
    }
    m_reader.reset();
    return false;
}

bool RecordsetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void RecordsetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    QList<Row> rows;
    const bool more = readRows(kBatch, rows);
    const int first = int(m_rows.size());
    // The last batch brings the add row with it.
    const int count = int(rows.size()) + (!more && writable() ? 1 : 0);
    if (count == 0) {
        m_more = more;
        return;
    }
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rows.append(rows);
    m_more = more;
    endInsertRows();
}

void RecordsetModel::fetchAll()
{
    while (m_more)
        fetchMore(QModelIndex());
}

int RecordsetModel::runAt(int row) const
{
    // The first run that starts after the row, and the one before it.
    const auto after = std::upper_bound(m_runs.cbegin(), m_runs.cend(), row,
                                        [](int r, const Run &run) { return r < run.first; });
    const int next = int(after - m_runs.cbegin());
    if (next > 0 && row < m_runs[next - 1].end())
        return next - 1;
    return -1 - next;
}

RecordsetModel::Row *RecordsetModel::keyedRow(int row)
{
    const int run = runAt(row);
    return run >= 0 ? &m_runs[run].rows[row - m_runs[run].first] : nullptr;
}

bool RecordsetModel::isRead(int row) const
{
    if (row < 0 || row >= storedRows())
        return false;
    return !m_keyed || keyedRow(row);
}

std::optional<RowPlace> RecordsetModel::boundOf(const Row &r)
{
    if (r.below)
        return std::nullopt;   // after every row of the key order: the end
    return r.place;
}

void RecordsetModel::readPage(int row)
{
    if (!m_keyed || row < 0 || row >= m_count || runAt(row) >= 0)
        return;
    // The rows not read between the runs around the row, and where they
    // stand in the key order.
    const int next = -1 - runAt(row);
    const Run *before = next > 0 ? &m_runs[next - 1] : nullptr;
    const Run *after = next < m_runs.size() ? &m_runs[next] : nullptr;
    if (before && before->rows.last().below)
        return;   // nothing of the key order stands below an added row
    const int gapFirst = before ? before->end() : 0;
    const int gapEnd = after ? after->first : m_count;
    const std::optional<RowPlace> low = before ? boundOf(before->rows.last()) : std::nullopt;
    const std::optional<RowPlace> high = after ? boundOf(after->rows.first()) : std::nullopt;
    // The row's page, within the gap, read from the nearer side of it.
    int first = std::max(gapFirst, row - row % kBatch);
    int end = std::min(gapEnd, first + kBatch);
    const bool fromLow = first - gapFirst <= gapEnd - end;
    QList<KeyedRow> read;
    try {
        read = m_keyed->read(low, high, fromLow, fromLow ? first - gapFirst : gapEnd - end, end - first, m_apart);
    } catch (const VbError &) {
        return;   // the rows stay empty until the view asks again
    }
    // Fewer rows than counted (the file changed meanwhile): those read stand
    // next to the side they were read from.
    if (read.size() < end - first) {
        if (fromLow)
            end = first + int(read.size());
        else
            first = end - int(read.size());
    }
    if (first >= end)
        return;
    Run run;
    run.first = first;
    for (KeyedRow &k : read) {
        Row r;
        r.place = k.place;
        r.values = std::move(k.values);
        run.rows.append(std::move(r));
    }
    // Runs may touch: a page is never copied into its neighbours.
    m_runs.insert(next, run);
}

void RecordsetModel::insertKeyed(int row, const Row &r)
{
    const int run = runAt(row);
    int shiftFrom = 0;   // the first run whose rows move down one
    if (run >= 0) {
        m_runs[run].rows.insert(row - m_runs[run].first, r);
        shiftFrom = run + 1;
    } else if (const int next = -1 - run; next > 0 && m_runs[next - 1].end() == row) {
        m_runs[next - 1].rows.append(r);
        shiftFrom = next;
    } else {
        Run added;
        added.first = row;
        added.rows.append(r);
        m_runs.insert(next, added);
        shiftFrom = next + 1;
    }
    for (int i = shiftFrom; i < m_runs.size(); ++i)
        ++m_runs[i].first;
}

void RecordsetModel::removeKeyed(int row)
{
    const int run = runAt(row);
    if (run < 0)
        return;
    m_runs[run].rows.removeAt(row - m_runs[run].first);
    for (int i = run + 1; i < m_runs.size(); ++i)
        --m_runs[i].first;
    if (m_runs[run].rows.isEmpty())
        m_runs.removeAt(run);
}

RecordsetModel::Bracket RecordsetModel::bracketOf(const RowPlace &p) const
{
    // The nearest rows read on either side of the place.
    Bracket b;
    b.below = m_count;
    for (const Run &run : m_runs) {
        const auto firstAfter = std::partition_point(run.rows.cbegin(), run.rows.cend(), [&p](const Row &r) {
            return !r.below && Compare(r.place, p) < 0;
        });
        const int k = int(firstAfter - run.rows.cbegin());
        if (k > 0) {
            b.above = run.first + k - 1;
            b.low = run.rows[k - 1].place;
        }
        if (k < run.rows.size()) {
            b.below = run.first + k;
            b.high = boundOf(run.rows[k]);
            break;
        }
    }
    return b;
}

int RecordsetModel::countedPosition(const Bracket &b, const RowPlace &p) const
{
    // Counted from the nearer side: as far as the place, or as far as the row
    // below it.
    const int between = b.below - b.above - 1;
    for (int limit = 64; between > 0; limit *= 4) {
        const int fromAbove = m_keyed->countBetween(b.low, p, limit, m_apart);
        if (fromAbove < limit)
            return std::min(b.above + 1 + fromAbove, b.below);
        const int fromBelow = m_keyed->countBetween(p, b.high, limit, m_apart);
        if (fromBelow < limit)
            return std::max(b.below - fromBelow, b.above + 1);
    }
    return b.above + 1;
}

void RecordsetModel::showInKeyOrder(int keep)
{
    if (!m_keyed || m_pendingRow >= 0)
        return;
    // The view's row is known by what it holds, not by its number alone.
    stored(keep);
    const QList<qint64> apart(m_apart.cbegin(), m_apart.cend());
    for (const qint64 rowid : apart) {
        int from = -1;
        for (const Run &run : m_runs) {
            for (int i = 0; i < run.rows.size() && from < 0; ++i)
                if (run.rows[i].apart && run.rows[i].place.rowid == rowid)
                    from = run.first + i;
            if (from >= 0)
                break;
        }
        if (from < 0)
            continue;
        Row moved = *keyedRow(from);
        try {
            moved.place = m_keyed->placeOf(rowid);
        } catch (const VbError &) {
            continue;   // gone meanwhile: it stays where it is
        }
        moved.apart = moved.below = false;
        m_apart.remove(rowid);
        // Where it goes among the others, with the row itself taken out.
        removeKeyed(from);
        --m_count;
        const Bracket b = bracketOf(moved.place);
        int to = b.above + 1;
        const bool inGap = b.below > b.above + 1;
        if (inGap && from == keep) {
            try {
                to = countedPosition(b, moved.place);
            } catch (const VbError &) {
            }
        }
        insertKeyed(from, moved);
        ++m_count;
        if (inGap && from != keep) {
            // Among rows not read: it goes back among them, to be read with
            // them by its key, which places it without counting any.
            beginRemoveRows(QModelIndex(), from, from);
            removeKeyed(from);
            --m_count;
            endRemoveRows();
            beginInsertRows(QModelIndex(), b.below, b.below);
            for (Run &run : m_runs)
                if (run.first >= b.below)
                    ++run.first;
            ++m_count;
            endInsertRows();
            if (keep > from)
                --keep;
            if (keep >= b.below)
                ++keep;
            continue;
        }
        if (to == from) {
            *keyedRow(from) = moved;
            continue;
        }
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        removeKeyed(from);
        insertKeyed(to, moved);
        endMoveRows();
        if (keep == from)
            keep = to;
        else if (keep > from && keep <= to)
            --keep;
        else if (keep < from && keep >= to)
            ++keep;
    }
}

const RecordsetModel::Row *RecordsetModel::stored(int row) const
{
    if (row < 0 || row >= storedRows())
        return nullptr;
    if (!m_keyed)
        return &m_rows[row];
    if (!keyedRow(row))
        const_cast<RecordsetModel *>(this)->readPage(row);
    return keyedRow(row);
}

QVariant RecordsetModel::value(int row, int column) const
{
    if (row == m_pendingRow)
        return m_pending.value(column);
    return storedValue(row, column);
}

QVariant RecordsetModel::storedValue(int row, int column) const
{
    const Row *r = stored(row);
    return r ? r->values.value(column) : QVariant();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return storedRows() + (addingPending() ? 1 : 0) + (showsAddRow() ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RecordsetModel::displayText(const QVariant &v, int column) const
{
    return FieldText(v, m_types.value(column, dao::dbText));
}

namespace {
// A day as the user reads it: the short form with the whole year, and the time
// of day only when there is one. Empty for a value that is no date.
QString ShownDate(const QVariant &v)
{
    QDateTime at;
    if (v.typeId() == QMetaType::QDate)
        at = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.typeId() == QMetaType::QDateTime)
        at = v.toDateTime();
    else if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        const QDate day = QDate::fromString(t.left(10), Qt::ISODate);
        if (t.size() == 10)
            at = QDateTime(day, QTime(0, 0));
        else if (day.isValid())
            at = QDateTime::fromString(QString(t).replace(10, 1, QLatin1Char('T')), Qt::ISODate);
    }
    if (!at.isValid())
        return QString();
    const QLocale loc;
    QString text = loc.toString(at.date(), FullYearDateFormat());
    if (at.time() != QTime(0, 0))
        text += QLatin1Char(' ') + loc.toString(at.time(), QLocale::ShortFormat);
    return text;
}
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Dates travel as ISO text; the grid shows them as the cards and the
    // printed lists do. Editing still starts from the stored text.
    if (role == Qt::DisplayRole && m_types.value(index.column(), dao::dbText) == dao::dbDate) {
        const QVariant v = value(index.row(), index.column());
        const QString shown = ShownDate(v);
        if (!shown.isEmpty())
            return shown;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return displayText(value(index.row(), index.column()), index.column());
    if (role == TextSizeRole)
        return textSize(index.column());
    return QVariant();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].caption) : QVariant();
    return isAddRow(section) ? QVariant(QStringLiteral("*")) : QVariant();
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || (!m_rs && !m_keyed))
        return false;
    const int row = index.row();
    if (m_pendingRow >= 0 && m_pendingRow != row && !CommitRow())
        return false;
    const QVariant old = this->value(row, index.column());
    CellResult r;
    if (m_cellHook) {
        r = m_cellHook(index.column(), value.toString(), old, row);
    } else {
        r.accept = true;
        r.value = value.toString().isEmpty() ? QVariant() : value;
    }
    if (!r.accept) {
        emit dataChanged(index, index);
        return false;
    }
    // Nothing typed on the empty new row starts no row: an editor opened there
    // and closed empty leaves no row to check or write.
    if (m_pendingRow != row && row >= storedRows() && r.value.isNull()) {
        emit dataChanged(index, index);
        return false;
    }
    if (m_pendingRow != row) {
        const bool adding = row >= storedRows();
        const Row *shown = adding ? nullptr : stored(row);
        if (adding)
            beginInsertRows(QModelIndex(), row + 1, row + 1);   // a fresh add row below the typed one
        m_pendingRow = row;
        m_pending = shown ? shown->values : QVariantList();
        while (m_pending.size() < m_columns.size())
            m_pending.append(QVariant());
        if (adding)
            endInsertRows();
    }
    m_pending[index.column()] = r.value;
    emit dataChanged(index, index);
    return true;
}

void RecordsetModel::CancelRow()
{
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    if (row >= storedRows()) {
        // The typed new row goes; the add row below it moves up into its place.
        beginRemoveRows(QModelIndex(), row + 1, row + 1);
        m_pendingRow = -1;
        m_pending.clear();
        endRemoveRows();
    } else {
        m_pendingRow = -1;
        m_pending.clear();
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool RecordsetModel::CommitRow()
{
    if (m_pendingRow < 0 || (!m_rs && !m_keyed))
        return true;
    QVariantList values = m_pending;
    QVariantMap extra;
    if (m_rowHook && !m_rowHook(values, extra))
        return false;
    const bool adding = m_pendingRow >= storedRows();
    Row *edited = adding || !m_keyed ? nullptr : keyedRow(m_pendingRow);
    if (m_keyed && !adding && !edited)
        return false;   // a row never read is never pending
    // Read by key, a row is written alone: one recordset of no rows for an
    // addition, one of the row itself for a change.
    dao::RecordsetPtr rs = m_rs;
    qint64 rowid = edited ? edited->place.rowid : 0;
    try {
        if (m_keyed)
            rs = adding ? m_keyed->forAdding() : m_keyed->forRow(rowid);
        if (adding) {
            rs->AddNew();
        } else {
            if (!m_keyed)
                rs->SetBookmark(m_rows[m_pendingRow].bookmark);
            rs->Edit();
        }
        for (int c = 0; c < m_columns.size(); ++c)
            rs->SetValue(m_columns[c].field, values.value(c));
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            rs->SetValue(it.key(), it.value());
        rs->Update();
        if (m_keyed && adding)
            rowid = m_keyed->addedRowid();
    } catch (const VbError &e) {
        try {
            if (rs && rs->EditMode() != dao::dbEditNone)
                rs->CancelUpdate();
        } catch (const VbError &) {
        }
        if (m_failureHook)
            m_failureHook(e, values);
        return false;
    }
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_pending.clear();
    if (adding) {
        Row r;
        r.values = values;
        if (m_keyed) {
            // It stands below the rows of the key order, where it was typed.
            try {
                r.place = m_keyed->placeOf(rowid);
            } catch (const VbError &) {
                r.place.rowid = rowid;
            }
            r.apart = r.below = true;
            m_apart.insert(rowid);
            insertKeyed(m_count, r);
            ++m_count;
        } else {
            try {
                r.bookmark = rs->LastModified();
            } catch (const VbError &) {
            }
            m_rows.append(r);   // the add row below was shown when typing began
        }
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit rowInserted();
    } else {
        if (m_keyed) {
            // A row whose key changed stays where it stood until the rows are
            // put in key order.
            try {
                if (!edited->apart && !SameKey(m_keyed->placeOf(rowid).key, edited->place.key)) {
                    edited->apart = true;
                    m_apart.insert(rowid);
                }
            } catch (const VbError &) {
            }
            edited->values = values;
        } else {
            m_rows[row].values = values;
        }
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    return true;
}

bool RecordsetModel::DeleteRow(int row, VbError *failure)
{
    if ((!m_rs && !m_keyed) || row < 0 || row >= storedRows())
        return false;
    if (m_pendingRow == row)
        CancelRow();
    const Row *r = stored(row);
    if (!r)
        return false;
    const qint64 rowid = r->place.rowid;
    try {
        if (m_keyed) {
            m_keyed->forRow(rowid)->Delete();
        } else {
            m_rs->SetBookmark(m_rows[row].bookmark);
            m_rs->Delete();
        }
    } catch (const VbError &e) {
        if (failure)
            *failure = e;
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    if (m_keyed) {
        removeKeyed(row);
        m_apart.remove(rowid);
        --m_count;
    } else {
        m_rows.removeAt(row);
    }
    if (m_pendingRow > row)
        --m_pendingRow;
    endRemoveRows();
    emit rowDeleted();
    return true;
}

}
