#pragma once
// The rows of one table that share the value of one field (the samples of one
// card), in the order of a number field an index of the table keeps after that
// one (the distance), read a page at a time by seeking the key: a page next to
// rows already read costs the same wherever it lies, so a grid over a hundred
// rows and one over a million read what they show alike. Only a page with no
// row read next to it steps over rows, and only over those between it and the
// nearest rows read.
//
// A row's place is its key and its rowid: rows that share a key (a table
// without its unique index) follow their rowids, and rows without a key come
// first, as SQLite orders them. Rows the caller keeps elsewhere (a row typed
// and shown apart from the key order) can be left out of every reading and
// count by their rowids.
//
// Writes go through the database layer's recordsets, one row at a time: a
// recordset of the table with no rows for an addition, and one of the single
// row for a change or a deletion, so no write waits for a recordset of every
// row to be read.
#include "platform/dao/Dao.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace data {

// Where a row stands in the key order.
struct RowPlace {
    QVariant key;        // null: before every row with a key
    qint64 rowid = 0;
};

struct KeyedRow {
    RowPlace place;
    QVariantList values;   // the fields asked for, in their order (null for a field the table lacks)
};

class KeyedRows {
public:
    // Rows of table whose filterField equals filterValue, in the order of
    // keyField, with the values of fields. The table must exist (error 3078).
    KeyedRows(dao::DatabasePtr db, const QString &table, const QString &filterField, const QVariant &filterValue,
              const QString &keyField, const QStringList &fields);

    // The table's fields as a recordset of it describes them (types, text sizes).
    QList<dao::FieldInfo> fieldInfo() const { return m_info; }
    // False where the rows cannot be written (a file opened read-only).
    bool updatable() const { return m_updatable; }

    // Every row (left-out rows included).
    int count() const;
    // Up to max rows strictly between low and high (an absent bound: the
    // start or the end), in key order: from low on when fromLow, else the
    // rows nearest high; skip rows next to the bound read from are passed
    // over first. Left out: the rows of leaveOut.
    QList<KeyedRow> read(const std::optional<RowPlace> &low, const std::optional<RowPlace> &high, bool fromLow,
                         int skip, int max, const QSet<qint64> &leaveOut = {}) const;
    // How many rows stand strictly between low and high, counting no further
    // than limit. Left out: the rows of leaveOut.
    int countBetween(const std::optional<RowPlace> &low, const std::optional<RowPlace> &high, int limit,
                     const QSet<qint64> &leaveOut = {}) const;

    // Where a row stands now (error 3167 when it is gone).
    RowPlace placeOf(qint64 rowid) const;

    // A recordset of the table with no rows, for AddNew; after its Update the
    // new row's rowid is addedRowid().
    dao::RecordsetPtr forAdding() const { return m_adding; }
    qint64 addedRowid() const;
    // A recordset holding the one row, standing on it (error 3167 when it is
    // gone).
    dao::RecordsetPtr forRow(qint64 rowid) const;

private:
    struct Span;
    QString base() const;

    dao::DatabasePtr m_db;
    QString m_table;
    QString m_filter;
    QVariant m_value;
    QString m_key;
    QStringList m_fields;        // those the table has, in the order asked
    QList<int> m_columnOf;       // for each field asked, its place among m_fields, or -1
    QList<dao::FieldInfo> m_info;
    bool m_updatable = false;
    dao::RecordsetPtr m_adding;
};

}
