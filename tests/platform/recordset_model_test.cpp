// The grid model reads rows as the view needs them, not all when it is set.
#include "dao_fixture.h"
#include "platform/data/RecordsetModel.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

using namespace dao;

namespace {

class RecordsetModelTest : public DaoTemplate {
protected:
    void SetUp() override
    {
        DaoTemplate::SetUp();
        db->ExecuteScript(R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO "Dati Percorsi" (IDPercorso, Lunghezza) SELECT 'R' || printf('%05d', i), i / 4.0 FROM n;
)SQL");
        model.setColumns({{"IDPercorso", "Name"}, {"Lunghezza", "Km"}, {"Nowhere", "Missing"}});
    }
    data::RecordsetModel model;
};

} // namespace

TEST_F(RecordsetModelTest, ReadsABatchWhenSetAndTheRestOnDemand)
{
    auto rs = db->OpenRecordset("SELECT * FROM [Dati Percorsi] ORDER BY IDPercorso", dbOpenDynaset);
    rs->Move(10);
    model.setRecordset(rs);
    const int first = model.rowCount();
    EXPECT_GT(first, 30);        // a screen and more
    EXPECT_LT(first, 3000);      // not every row
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    EXPECT_FALSE(model.isAddRow(first));   // no add row while rows remain
    EXPECT_EQ(rs->AbsolutePosition(), 10); // the recordset keeps its place

    int calls = 0;
    while (model.canFetchMore(QModelIndex())) {
        model.fetchMore(QModelIndex());
        ++calls;
    }
    EXPECT_GT(calls, 1);
    ASSERT_EQ(model.storedRows(), 3000);
    EXPECT_EQ(model.rowCount(), 3001);     // the add row comes with the last batch
    EXPECT_TRUE(model.isAddRow(3000));
    EXPECT_EQ(model.value(0, 0).toString(), "R00001");
    EXPECT_EQ(model.value(2999, 0).toString(), "R03000");
    EXPECT_DOUBLE_EQ(model.value(2999, 1).toDouble(), 750.0);
    EXPECT_FALSE(model.value(5, 2).isValid());   // a column the recordset lacks stays empty
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "0.5");
}

TEST_F(RecordsetModelTest, AViewScrolledToTheEndReadsEveryRowAndEditsStillSave)
{
    model.setColumns({{"IDPercorso", "Name"}, {"Lunghezza", "Km"}});
    model.setRecordset(db->OpenRecordset("SELECT * FROM [Dati Percorsi] ORDER BY IDPercorso", dbOpenDynaset));
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    for (int k = 0; k < 200 && model.canFetchMore(QModelIndex()); ++k) {
        view.scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.rowCount(), 3001);

    // A row typed into the add row is stored; a stored row edited far down is saved.
    ASSERT_TRUE(model.setData(model.index(3000, 0), "New", Qt::EditRole));
    ASSERT_TRUE(model.setData(model.index(3000, 1), "2.5", Qt::EditRole));
    ASSERT_TRUE(model.CommitRow());
    ASSERT_TRUE(model.setData(model.index(2500, 1), "99", Qt::EditRole));
    ASSERT_TRUE(model.CommitRow());
    auto check = db->OpenRecordset("SELECT Lunghezza FROM [Dati Percorsi] WHERE IDPercorso IN ('New', 'R02501') ORDER BY IDPercorso");
    EXPECT_DOUBLE_EQ(check->Value(0).toDouble(), 2.5);
    check->MoveNext();
    EXPECT_DOUBLE_EQ(check->Value(0).toDouble(), 99.0);
}

TEST_F(RecordsetModelTest, FetchAllReadsRowsNotShownYetAndReadOnlyHasNoAddRow)
{
    model.setRecordset(db->OpenRecordset("SELECT * FROM [Dati Percorsi] ORDER BY IDPercorso", dbOpenSnapshot));
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchAll();
    ASSERT_EQ(model.storedRows(), 3000);
    EXPECT_EQ(model.value(2999, 0).toString(), "R03000");
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.rowCount(), 3000);   // a snapshot is not updatable: no add row

    // An empty result shows only the add row of an updatable source.
    model.setRecordset(db->OpenRecordset("SELECT * FROM [Dati Percorsi] WHERE IDPercorso = 'none'", dbOpenDynaset));
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.isAddRow(0));
}

namespace {

// The samples of three routes in a table of the template's sample fields
// without its key: rows without a distance and rows sharing one among them,
// in no order of their rowids.
class KeyedModelTest : public DaoTemplate {
protected:
    void SetUp() override
    {
        DaoTemplate::SetUp();
        db->ExecuteScript(R"SQL(
CREATE TABLE Loose (IDPercorso TEXT COLLATE NOCASE, DistParz FLOAT, Altezza SMALLINT, Note TEXT);
CREATE INDEX LooseKey ON Loose (IDPercorso, DistParz);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)
INSERT INTO Loose SELECT CASE i % 7 WHEN 3 THEN 'Other' ELSE 'Route' END,
       CASE WHEN i % 97 = 5 THEN NULL ELSE ((i * 389) % 1000) / 4 END, i, 'n' || i FROM n;
)SQL");
        model.setColumns({{"DistParz", "Km"}, {"Altezza", "M"}, {"Note", "Note"}});
        // A row added belongs to the route, as the sample grid's rule links it.
        model.setRowHook([](QVariantList &, QVariantMap &extra) {
            extra.insert("IDPercorso", "Route");
            return true;
        });
    }
    // The rows of Route as a fresh reading orders them, as "rowid:height".
    QStringList inKeyOrder()
    {
        QStringList rows;
        for (auto c = db->openCursor("SELECT rowid, Altezza FROM Loose WHERE IDPercorso = 'Route' ORDER BY DistParz, rowid");
             c->next();)
            rows << QString::number(c->value(1).toInt());
        return rows;
    }
    // The heights the model shows for its stored rows.
    QStringList shown()
    {
        QStringList rows;
        for (int r = 0; r < model.storedRows(); ++r)
            rows << QString::number(model.value(r, 1).toInt());
        return rows;
    }
    data::RecordsetModel model;
};

} // namespace

// Counted at once, with the add row below, and each row read with its page as
// it is asked for, from any row first: the rows stand in key order, those
// without a key first and those sharing one by their rowids, whichever page
// was read before which; a page is found from the rows read next to it.
TEST_F(KeyedModelTest, RowsReadByKeyInAnyOrderStandInKeyOrder)
{
    const QStringList expected = inKeyOrder();
    ASSERT_GT(expected.size(), 800);
    const int n = int(expected.size());
    struct Case {
        const char *name;
        QList<int> firstReads;   // rows asked for before all the others
        int notRead;             // a row no page read so far holds
    } cases[] = {
        {"from the top", {0}, 830},
        {"from the end", {n - 1}, 300},
        {"from the middle", {n / 2}, 50},
        {"jumping", {400, 130, 700, 1, 520, 260}, n - 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setKeyedRows(db, "Loose", "IDPercorso", "route", "DistParz");
        ASSERT_EQ(model.storedRows(), n);
        ASSERT_EQ(model.rowCount(), n + 1);
        EXPECT_TRUE(model.isAddRow(n));
        for (const int row : c.firstReads)
            EXPECT_EQ(model.value(row, 1).toString(), expected.value(row)) << row;
        EXPECT_FALSE(model.isRead(c.notRead));
        EXPECT_EQ(shown().join(' ').toStdString(), expected.join(' ').toStdString());
    }
}

// Written a row at a time: a row changed in its key keeps its place, a row
// added stands below the others, a deleted row goes, and rows read after
// that still stand where a reading at the opening put them. Put in key
// order, every row stands as a fresh reading orders them: the view's current
// row at its place, the others whose places lie among rows not read back
// among them, with nothing between read for it.
TEST_F(KeyedModelTest, RowsWrittenStayWhereTypedUntilPutInKeyOrder)
{
    model.setKeyedRows(db, "Loose", "IDPercorso", "Route", "DistParz");
    const int n = model.storedRows();
    QStringList opening = inKeyOrder();
    // The rows in sight of a grid opened on its new row.
    for (int r = n - 20; r < n; ++r)
        model.value(r, 1);
    ASSERT_TRUE(model.setData(model.index(n - 3, 0), "-5", Qt::EditRole));
    ASSERT_TRUE(model.CommitRow());
    EXPECT_EQ(model.value(n - 3, 1).toString(), opening.value(n - 3));
    ASSERT_TRUE(model.DeleteRow(n - 2));
    opening.removeAt(n - 2);
    // Rows added: one whose key belongs near the middle, one at the end.
    for (const auto &[km, height] : {std::pair{"125.1", "5001"}, {"999", "5002"}}) {
        const int add = model.storedRows();
        ASSERT_TRUE(model.setData(model.index(add, 0), km, Qt::EditRole));
        ASSERT_TRUE(model.setData(model.index(add, 1), height, Qt::EditRole));
        ASSERT_TRUE(model.CommitRow());
        opening << QString::fromLatin1(height);
    }
    EXPECT_FALSE(model.isRead(n / 2));
    EXPECT_EQ(shown().join(' ').toStdString(), opening.join(' ').toStdString());

    model.setKeyedRows(db, "Loose", "IDPercorso", "Route", "DistParz");
    for (int r = n - 20; r < model.storedRows(); ++r)
        model.value(r, 1);
    ASSERT_TRUE(model.setData(model.index(n - 3, 0), "-6", Qt::EditRole));
    ASSERT_TRUE(model.CommitRow());
    // Two rows added whose places lie among rows not read, one of them the
    // view's current row.
    for (const auto &[km, height] : {std::pair{"125.2", "5003"}, {"125.3", "5004"}}) {
        const int add = model.storedRows();
        ASSERT_TRUE(model.setData(model.index(add, 0), km, Qt::EditRole));
        ASSERT_TRUE(model.setData(model.index(add, 1), height, Qt::EditRole));
        ASSERT_TRUE(model.CommitRow());
    }
    const QPersistentModelIndex current = model.index(model.storedRows() - 2, 1);
    model.showInKeyOrder(current.row());
    const QStringList fresh = inKeyOrder();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(fresh.value(current.row()).toStdString(), "5003") << current.row() << " of " << fresh.indexOf("5003");
    EXPECT_TRUE(model.isRead(current.row()));
    EXPECT_FALSE(model.isRead(int(fresh.indexOf("5004"))));
    EXPECT_FALSE(model.isRead(n / 4));
    EXPECT_EQ(shown().join(' ').toStdString(), fresh.join(' ').toStdString());
}

// A date column shows the day as the user writes it, with the whole year and a
// time only when there is one, over a table and through the stored query the
// climb list reads; editing and the raw value keep the stored ISO text.
TEST_F(RecordsetModelTest, DatesShowInTheUsersFormAndEditAsStored)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    db->ExecuteScript(R"SQL(
INSERT INTO "Dati Personali" (IDPersonale) VALUES ('MR01');
INSERT INTO "Dati Salite" (IDPercorso, Lunghezza, Quotainiziale, Quotafinale) VALUES ('Rolle', 20.5, 1000, 1980);
INSERT INTO "Tempi Salita" (IDPersonale, IDPercorso, Data, Tempo) VALUES ('MR01', 'Rolle', '2026-12-10', '01:25:30');
INSERT INTO "Tempi Salita" (IDPersonale, IDPercorso, Data, Tempo) VALUES ('MR01', 'Rolle', '2026-03-04 08:30:00', '01:20:00');
)SQL");
    struct Case {
        const char *sql;
    } cases[] = {{"SELECT * FROM [Tempi Salita] ORDER BY Data"}, {"SELECT * FROM [Riepilogo Salite] ORDER BY Data"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        data::RecordsetModel dates;
        dates.setColumns({{"IDPercorso", "Climb"}, {"Data", "Date"}});
        dates.setRecordset(db->OpenRecordset(c.sql, dbOpenSnapshot));
        ASSERT_GE(dates.rowCount(), 2);
        EXPECT_EQ(dates.index(0, 1).data().toString(), QStringLiteral("04/03/2026 08:30"));
        EXPECT_EQ(dates.index(1, 1).data().toString(), QStringLiteral("10/12/2026"));
        EXPECT_EQ(dates.index(1, 1).data(Qt::EditRole).toString(), QStringLiteral("2026-12-10"));
        EXPECT_EQ(dates.value(1, 1).toString(), QStringLiteral("2026-12-10"));
        EXPECT_EQ(dates.index(1, 0).data().toString(), QStringLiteral("Rolle"));
    }
    QLocale::setDefault(before);
}
