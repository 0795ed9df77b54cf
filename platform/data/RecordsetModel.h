#pragma once
// A table model over a recordset for QTableView, in the manner of a data-bound
// grid: chosen fields as columns, an empty last row for adding, cell edits held
// in the row until the row is written (CommitRow, or the view leaving the row).
// The owner checks cells and rows through hooks before anything is written.
// Rows are read as the view needs them (canFetchMore/fetchMore), a batch at a
// time, so a large result shows its first screen at once; the add row appears
// below the last row once every row is read.
//
// A model set to read by key (setKeyedRows: the rows of a table that share one
// value, in the order of a key an index keeps) counts the rows instead: every
// stored row stands in the grid at once, each read with its page as the view
// shows it, by seeking the key next to rows already read (KeyedRows.h), so the
// add row below them is there without reading the rows between, and nothing
// the user does reads rows the view does not show. A row added or changed there
// is written alone and stays where it was typed (a row whose key changed keeps
// its place, an added row stands below the others) until showInKeyOrder() puts
// such rows in their places, as a fresh reading would show them.
#include "platform/dao/Dao.h"
#include "platform/data/KeyedRows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace data {

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
    };
    // The item role that gives a column's declared text size in characters
    // (dao::FieldInfo::size; 0 for other fields), for the cell editors.
    static constexpr int TextSizeRole = Qt::UserRole + 1;

    struct CellResult {
        bool accept = false;
        QVariant value;        // what the cell holds when accepted
    };
    // A cell typed in: column, typed text, the cell's old value, and the row.
    using CellHook = std::function<CellResult(int column, const QString &typed, const QVariant &old, int row)>;
    // Before a row is written: the row's values by column (changeable), plus
    // more fields to store (such as the link to the card). False keeps the row
    // in edit and writes nothing.
    using RowHook = std::function<bool(QVariantList &values, QVariantMap &extra)>;
    // The database refused the row being written (a duplicate key, a value
    // too long): the row stays pending. Without it the failure is kept quiet.
    using FailureHook = std::function<void(const VbError &error, const QVariantList &values)>;

    explicit RecordsetModel(QObject *parent = nullptr);

    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    // The declared size of a column's text field (0 for other fields).
    int textSize(int column) const { return m_sizes.value(column, 0); }
    void setColumnCaption(int column, const QString &caption);
    // Shows the rows of the recordset without moving it: the first batch now,
    // the rest as the view asks for them.
    void setRecordset(dao::RecordsetPtr rs);
    // Shows the rows of table whose filterField holds value, in the order of
    // keyField (a number field, kept by an index after filterField), counted
    // now and read a page at a time as the view shows them. Throws VbError
    // (the model is then left as it was).
    void setKeyedRows(const dao::DatabasePtr &db, const QString &table, const QString &filterField,
                      const QVariant &value, const QString &keyField);
    // Reads every row not read yet of the recordset shown (a model read by
    // key has every row counted, each read with its page as it is asked for).
    void fetchAll();
    dao::RecordsetPtr recordset() const { return m_rs; }
    // Rows read by key: the rows added or changed in their key since they were
    // read, which stand where they were typed, go to their places in the key
    // order, as a fresh reading would show them. A row whose place lies among
    // rows not read goes back among them, to be read with them, so nothing is
    // counted or read for it; only the row `keep` (the view's current row)
    // is placed exactly, counting from the nearer rows read. The view's cells
    // go with their rows. Nothing is done while a row is pending.
    void showInKeyOrder(int keep = -1);

    void setCellHook(CellHook hook) { m_cellHook = std::move(hook); }
    void setRowHook(RowHook hook) { m_rowHook = std::move(hook); }
    void setFailureHook(FailureHook hook) { m_failureHook = std::move(hook); }

    // Rows holding stored records read so far, or counted where the model
    // reads by key (the add row not counted).
    int storedRows() const { return m_keyed ? m_count : int(m_rows.size()); }
    // Whether a stored row's values have been read (a row counted and not
    // shown yet has not).
    bool isRead(int row) const;
    // The empty row for adding: below the stored rows, and below a new row
    // being typed, so the user can always move on to it and write that row.
    bool isAddRow(int row) const { return !m_more && row == storedRows() + (addingPending() ? 1 : 0); }
    QVariant value(int row, int column) const;   // shown value (pending edits included)
    QVariant storedValue(int row, int column) const;   // as last read or written (null for a new row)

    // The row with unwritten edits, or -1.
    int pendingRow() const { return m_pendingRow; }
    // Writes the pending row. Returns false when the row hook refused it or
    // the database failed (the row then stays pending; a database failure
    // goes to the failure hook, and is not reported without one).
    bool CommitRow();
    void CancelRow();
    // Deletes a stored row. Returns false on failure; a database failure is
    // copied to failure when given, for a Delete the user asked for must not
    // fail unseen.
    bool DeleteRow(int row, VbError *failure = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void rowInserted();   // after a new row was written
    void rowDeleted();    // after a row was deleted

private:
    struct Row {
        QByteArray bookmark;   // read from the recordset: its place there
        QVariantList values;
        // Read by key: where the row stands in the key order, and whether it
        // stands apart from it (added below the others, or its key changed
        // since it was read: `place` is then where it was read).
        RowPlace place;
        bool apart = false;
        bool below = false;    // added: after every row of the key order
    };
    // Rows read by key: runs of consecutive rows read, from row `first` on.
    struct Run {
        int first = 0;
        QList<Row> rows;
        int end() const { return first + int(rows.size()); }
    };
    // Reads the page of a row counted and not read yet.
    void readPage(int row);
    // The row read by key at a position, or nullptr.
    Row *keyedRow(int row);
    const Row *keyedRow(int row) const { return const_cast<RecordsetModel *>(this)->keyedRow(row); }
    // The run holding row, or the index of the first run after it (negative:
    // -1 - index).
    int runAt(int row) const;
    void insertKeyed(int row, const Row &r);
    void removeKeyed(int row);
    // Where a row read by key stands in the key order as a bound of a reading.
    static std::optional<RowPlace> boundOf(const Row &r);
    // The rows read nearest a place in the key order, above and below it.
    struct Bracket {
        int above = -1;                  // -1: none
        std::optional<RowPlace> low;     // its place (none: the start)
        int below = 0;                   // storedRows(): none
        std::optional<RowPlace> high;    // its place (none: the end)
    };
    Bracket bracketOf(const RowPlace &p) const;
    // The position a row with place p takes between the rows of b, counting
    // the rows not read between them from the nearer side.
    int countedPosition(const Bracket &b, const RowPlace &p) const;
    const Row *stored(int row) const;
    QString displayText(const QVariant &v, int column) const;
    // Reads up to max more rows from the reader into out; false once it has none left.
    bool readRows(int max, QList<Row> &out);
    void setFields(const QList<dao::FieldInfo> &fields);
    void clear();
    bool writable() const { return m_keyed ? m_keyed->updatable() : m_rs && m_rs->Updatable(); }
    bool showsAddRow() const { return !m_more && writable(); }
    bool addingPending() const { return m_pendingRow >= 0 && m_pendingRow >= storedRows(); }

    QList<Column> m_columns;
    QList<dao::FieldType> m_types;
    QList<int> m_sizes;
    dao::RecordsetPtr m_rs;
    dao::RecordsetPtr m_reader;    // clone that reads the rows forward
    QList<int> m_fieldIndex;       // recordset field of each column, -1 when absent (rows read as shown)
    bool m_more = false;           // rows remain to be read
    QList<Row> m_rows;
    // Read by key.
    std::unique_ptr<KeyedRows> m_keyed;
    int m_count = 0;               // rows counted, with those added and less those deleted
    QList<Run> m_runs;             // in row order, none empty
    QSet<qint64> m_apart;          // rowids of rows standing apart from the key order
    int m_pendingRow = -1;
    QVariantList m_pending;
    CellHook m_cellHook;
    RowHook m_rowHook;
    FailureHook m_failureHook;
};

}
