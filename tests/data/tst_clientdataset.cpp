/*
 * Tests ClientDataSet, an in-memory table with a cursor, a change log, indexes, filters, nested
 * detail datasets and batched notifications. Most slots start from sizes(), which defines ID, NOME
 * and TAM, creates the dataset and appends rows. They then drive it with navigation, edit, insert
 * or append followed by post or cancel. The results are read through column() or the change log's
 * delta(). Fields must be added before createDataSet, setValue needs an edit or insert state, and
 * mergeChangeLog comes first wherever a test counts only its own changes.
 */
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "utils/QvError.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A dataset with a key, a text and a size column, in memory.
std::unique_ptr<ClientDataSet> sizes(const QList<QVariantList>& rows) {
    auto ds = std::make_unique<ClientDataSet>();
    ds->setObjectName(QStringLiteral("cdsTeste"));
    // The trailing true makes ID a field that post requires, as
    // postChecksRequiredFieldsAndCancelDiscards shows.
    ds->addField(QStringLiteral("ID"), FieldType::Integer, 0, true);
    ds->addField(QStringLiteral("NOME"), FieldType::String, 20);
    ds->addField(QStringLiteral("TAM"), FieldType::String, 5);
    ds->createDataSet();
    // Rows enter through appendRecord, so they are logged as inserts until a test merges the log.
    for (const QVariantList& row : rows)
        ds->appendRecord(row);
    return ds;
}

// Walks the current view from first until eof, so it follows the active index and filter and
// leaves the cursor at the end. Callers that need a particular row afterwards must move again.
// Numeric fields are read with asDecimal so their fixed scale shows, as in 10.50.
QStringList column(ClientDataSet& ds, const QString& field) {
    QStringList values;
    ds.first();
    while (!ds.eof()) {
        const Field* f = ds.fieldByName(field);
        values << (f->type() == FieldType::Numeric ? f->asDecimal() : f->asString());
        ds.next();
    }
    return values;
}

} // namespace

class TestClientDataSet : public QObject {
    Q_OBJECT

private slots:
    void navigationWalksRowsAndReportsEdges() {
        auto ds = sizes({{1, "a", "34"}, {2, "b", "35"}, {3, "c", "36"}});
        ds->first();
        QVERIFY(ds->bof());
        QVERIFY(!ds->eof());
        QCOMPARE(ds->recNo(), 1);
        // Calling prior on the first row stays there with bof set rather than failing.
        ds->prior();
        QVERIFY(ds->bof());
        QCOMPARE(ds->recNo(), 1);
        // last sets eof while staying on the last row, as the ID read shows.
        ds->last();
        QVERIFY(ds->eof());
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), 3);
        // moveTo is zero-based while recNo is one-based, so moveTo(1) reaches the second row.
        // Field names match regardless of case.
        ds->moveTo(1);
        QCOMPARE(ds->fieldByName(QStringLiteral("nome"))->asString(), QStringLiteral("b"));
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3"}));

        // An empty dataset is at both ends at once, reports recNo 0 and gives an invalid QVariant
        // for any field value.
        auto empty = sizes({});
        empty->first();
        QVERIFY(empty->eof());
        QVERIFY(empty->bof());
        QCOMPARE(empty->recNo(), 0);
        QVERIFY(!empty->value(0).isValid());
    }

    void editingAndTheChangeLog() {
        auto ds = sizes({{1, "a", "34"}, {2, "b", "35"}, {3, "c", "36"}});
        // The appended rows were logged as inserts, so merging makes the count start at zero.
        ds->mergeChangeLog();
        QCOMPARE(ds->changeCount(), 0);

        ds->locate(QStringLiteral("ID"), 2);
        ds->edit();
        ds->setValue(QStringLiteral("NOME"), QStringLiteral("B1"));
        ds->post();
        ds->edit();
        ds->setValue(QStringLiteral("NOME"), QStringLiteral("B2"));
        ds->post();
        ds->locate(QStringLiteral("ID"), 3);
        ds->remove();
        ds->appendRecord({4, "d", "37"});
        // The two posts to ID 2 fold into one modification, so the count is three, not four.
        QCOMPARE(ds->changeCount(), 3);

        const std::vector<DeltaRecord> delta = ds->delta();
        QCOMPARE(delta.size(), std::size_t(3));
        QCOMPARE(delta[0].kind(), DeltaRecord::Kind::Modify);
        QCOMPARE(delta[0].oldValue(1).toString(), QStringLiteral("b")); // the image before the first change
        QCOMPARE(delta[0].newValue(1).toString(), QStringLiteral("B2"));
        // The delete carries the removed row's values as its old image.
        QCOMPARE(delta[1].kind(), DeltaRecord::Kind::Delete);
        QCOMPARE(delta[1].oldValue(0).toInt(), 3);
        QCOMPARE(delta[2].kind(), DeltaRecord::Kind::Insert);
        QCOMPARE(delta[2].newValue(0).toInt(), 4);

        // cancelUpdates undoes all three changes: the edit is reverted, the deleted row returns
        // and the inserted one disappears.
        ds->cancelUpdates();
        QCOMPARE(ds->changeCount(), 0);
        QCOMPARE(column(*ds, QStringLiteral("NOME")), QStringList({"a", "b", "c"}));
    }

    void changeLogEdgeCases() {
        auto ds = sizes({{1, "a", "34"}});
        ds->mergeChangeLog();
        // An inserted row deleted again leaves nothing to write.
        ds->appendRecord({2, "b", "35"});
        // appendRecord leaves the new row current, so remove deletes it and its insert cancels
        // out.
        ds->remove();
        QCOMPARE(ds->changeCount(), 0);
        // An edit that changes nothing is no change.
        ds->first();
        ds->edit();
        ds->setValue(1, QStringLiteral("a"));
        ds->post();
        QCOMPARE(ds->changeCount(), 0);
        // A modified row that is deleted is deleted by its original image.
        ds->edit();
        ds->setValue(1, QStringLiteral("x"));
        ds->post();
        ds->remove();
        const auto delta = ds->delta();
        QCOMPARE(delta.size(), std::size_t(1));
        QCOMPARE(delta[0].kind(), DeltaRecord::Kind::Delete);
        QCOMPARE(delta[0].oldValue(1).toString(), QStringLiteral("a"));
        // Without the log, changes are not recorded.
        ds->mergeChangeLog();
        // With logging off the row is still added, as recordCount shows; only the log stays empty.
        // Row 1 was deleted above, so the new row is the only one.
        ds->setLogChanges(false);
        ds->appendRecord({5, "e", "38"});
        QCOMPARE(ds->changeCount(), 0);
        QCOMPARE(ds->recordCount(), 1);
    }

    void cancelUpdatesPutsRowsBackInTheirPlace() {
        // A row deleted behind an inserted one.
        auto ds = sizes({{1, "a", "34"}, {2, "b", "35"}, {3, "c", "34"}});
        ds->mergeChangeLog();
        ds->first();
        // Inserting while on the first row places the new row before it.
        ds->insert();
        ds->setValue(0, 9);
        ds->post();
        QVERIFY(ds->locate(QStringLiteral("ID"), 2));
        ds->remove();
        // Row 2 is gone and row 9 now sits in front.
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"9", "1", "3"}));
        ds->cancelUpdates();
        // After cancelling, the inserted row is dropped and row 2 returns between 1 and 3, not at
        // the end.
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3"}));

        // Every visible row of a filtered dataset deleted at once, one of them edited first.
        ds->setFilter([](const DataRow& row) { return row.value(QStringLiteral("TAM")).toString() == QLatin1String("34"); });
        // With the filter on, only rows 1 and 3 are visible, and last makes row 3 current.
        ds->setFiltered(true);
        ds->last();
        ds->edit();
        ds->setValue(QStringLiteral("NOME"), QStringLiteral("z"));
        ds->post();
        // removeAll deletes only the visible rows. recordCount counts the filtered view, so it
        // reads 0.
        ds->removeAll();
        QCOMPARE(ds->recordCount(), 0);
        // Row 3's modification folds into its deletion, leaving two deletes.
        QCOMPARE(ds->changeCount(), 2);
        ds->setFiltered(false);
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"2"}));
        ds->cancelUpdates();
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3"}));
        // Row 3's NOME comes back as c, its original image, not the edited z.
        QCOMPARE(column(*ds, QStringLiteral("NOME")), QStringList({"a", "b", "c"}));
    }

    // The place a posted row takes among equal keys must be the one a rebuilt view gives it.
    void postedRowsAmongEqualKeysKeepNaturalOrder_data() {
        QTest::addColumn<QString>("tams");  // TAM of rows 1, 2, ...
        QTest::addColumn<int>("edited");    // the row edited; 0 = a row inserted before row 1
        QTest::addColumn<QString>("tam");   // its new TAM
        QTest::addColumn<QStringList>("expected");
        // The rows tie on TAM, and ties must keep the order in which the rows were appended. So
        // the edited row neither jumps ahead nor falls behind.
        QTest::newRow("edited to equal a later row") << "34 35" << 1 << "35" << QStringList{"1", "2"};
        QTest::newRow("edited to equal an earlier row") << "35 34" << 2 << "35" << QStringList{"1", "2"};
        QTest::newRow("edited between equal rows") << "35 36 35" << 2 << "35" << QStringList{"1", "2", "3"};
        // Row 9 is inserted before row 1 in natural order, so it leads the two 35s: row 2 (34),
        // then 9, then 1.
        QTest::newRow("inserted before an equal row") << "35 34" << 0 << "35" << QStringList{"2", "9", "1"};
    }

    void postedRowsAmongEqualKeysKeepNaturalOrder() {
        QFETCH(QString, tams);
        QFETCH(int, edited);
        QFETCH(QString, tam);
        QFETCH(QStringList, expected);
        auto ds = sizes({});
        const QStringList initial = tams.split(QLatin1Char(' '));
        for (int i = 0; i < initial.size(); ++i)
            ds->appendRecord({i + 1, "x", initial.at(i)});
        // The index is set after the rows are appended, so it is built from their natural order.
        ds->setIndexFieldNames(QStringLiteral("TAM"));
        if (edited > 0) {
            QVERIFY(ds->locate(QStringLiteral("ID"), edited));
            ds->edit();
        } else {
            QVERIFY(ds->locate(QStringLiteral("ID"), 1));
            ds->insert();
            ds->setValue(0, 9);
        }
        ds->setValue(QStringLiteral("TAM"), tam);
        ds->post();
        // The posted row must stay current after moving to its place.
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), edited > 0 ? edited : 9);
        QCOMPARE(column(*ds, QStringLiteral("ID")), expected);
        ds->setIndexFieldNames(QStringLiteral("TAM")); // rebuilds the view
        QCOMPARE(column(*ds, QStringLiteral("ID")), expected);
    }

    void postChecksRequiredFieldsAndCancelDiscards() {
        auto ds = sizes({});
        ds->append();
        ds->setValue(QStringLiteral("NOME"), QStringLiteral("x"));
        try {
            ds->post();
            QFAIL("a row without its required ID was posted");
        } catch (const QvError& e) {
            // The error text names the missing required field.
            QVERIFY2(e.text().contains(QLatin1String("ID")), qPrintable(e.text()));
        }
        // A failed post leaves the row in insert state, so it can still be completed or cancelled.
        QCOMPARE(ds->state(), ClientDataSet::State::Insert);
        ds->cancel();
        QCOMPARE(ds->recordCount(), 0);
        QCOMPARE(ds->state(), ClientDataSet::State::Browse);
        QVERIFY_THROWS_EXCEPTION(QvError, ds->setValue(0, 1)); // not editing
        // A value that cannot convert to the integer ID throws EConvertError and leaves no partial
        // row behind.
        QVERIFY_THROWS_EXCEPTION(EConvertError, ds->appendRecord({"12a", "x", "y"}));
        QCOMPARE(ds->recordCount(), 0);
    }

    void insertGoesBeforeTheCurrentRow() {
        auto ds = sizes({{1, "a", "34"}, {3, "c", "36"}});
        ds->locate(QStringLiteral("ID"), 3);
        ds->insert();
        ds->setValue(0, 2);
        ds->post();
        // currentRow is zero-based. The new row sits at index 1, between IDs 1 and 3, and stays
        // current.
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3"}));
    }

    void textIndexOrdersByCodeUnits_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        // Text keys compare as strings, so 10 sorts before 4 and 9.
        QTest::newRow("sizes sort as text") << QStringList{"9", "10", "34", "4"} << QStringList{"10", "34", "4", "9"};
        // Comparison is by UTF-16 code unit, which puts every upper-case ASCII letter before any
        // lower-case one.
        QTest::newRow("upper case before lower case") << QStringList{"b", "B", "a", "A"} << QStringList{"A", "B", "a", "b"};
        // é has a code unit above every ASCII letter, so it sorts after f.
        QTest::newRow("accents after plain letters") << QStringList{"é", "f", "e"} << QStringList{"e", "f", "é"};
        // A null key sorts before every string and reads back as an empty string.
        QTest::newRow("null first") << QStringList{"b", QString(), "a"} << QStringList{"", "a", "b"};
    }

    void textIndexOrdersByCodeUnits() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        auto ds = sizes({});
        // A null entry is stored as an invalid QVariant, not as an empty string, so the null case
        // is really exercised.
        for (int i = 0; i < values.size(); ++i)
            ds->appendRecord({i, "x", values.at(i).isNull() ? QVariant() : QVariant(values.at(i))});
        ds->setIndexFieldNames(QStringLiteral("TAM"));
        QCOMPARE(column(*ds, QStringLiteral("TAM")), expected);
    }

    void indexesKeepTiesInNaturalOrderAndFollowEdits() {
        auto ds = sizes({{1, "b", "35"}, {2, "a", "35"}, {3, "a", "34"}});
        // Sorting by NOME then TAM gives a/34 (row 3), a/35 (row 2), then b/35 (row 1).
        ds->setIndexFieldNames(QStringLiteral("NOME;TAM"));
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"3", "2", "1"}));
        ds->setIndexFieldNames(QStringLiteral("TAM"));
        // Rows 1 and 2 tie on 35 and keep their natural order after row 3's 34.
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"3", "1", "2"}));
        // A posted row moves to its place and stays current.
        ds->locate(QStringLiteral("ID"), 3);
        ds->edit();
        ds->setValue(QStringLiteral("TAM"), QStringLiteral("36"));
        ds->post();
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), 3);
        // With TAM 36, row 3 moves to the end of the order and stays current at index 2.
        QCOMPARE(ds->currentRow(), 2);
        // An appended row with the smallest key goes to the top and becomes current.
        ds->appendRecord({4, "z", "30"});
        QCOMPARE(ds->currentRow(), 0);
        // An empty index name returns to natural order, where row 4 comes last.
        ds->setIndexFieldNames(QString());
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3", "4"}));
        // An unknown field name throws.
        QVERIFY_THROWS_EXCEPTION(QvError, ds->setIndexFieldNames(QStringLiteral("NADA")));
    }

    void namedIndexes() {
        auto ds = sizes({{1, "b", "35"}, {2, "B", "34"}, {3, "a", "36"}});
        // Spaces around the separator are accepted. Descending by code unit gives b (row 1), a
        // (row 3), B (row 2).
        ds->addIndex(QStringLiteral("idxDesc"), QStringLiteral("NOME ; TAM"), ClientDataSet::Descending);
        ds->setIndexName(QStringLiteral("idxDesc"));
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "3", "2"}));
        // Once a named index is set, indexFieldNames reads empty.
        QCOMPARE(ds->indexFieldNames(), QString());
        ds->addIndex(QStringLiteral("idxCi"), QStringLiteral("NOME;TAM"), ClientDataSet::CaseInsensitive);
        ds->setIndexName(QStringLiteral("idxCi"));
        // Ignoring case, a comes first. B and b then tie, and TAM decides: 34 (row 2) before 35
        // (row 1).
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"3", "2", "1"}));
        // Clearing the definitions also drops the active index and returns to natural order. The
        // removed name can then no longer be set.
        ds->clearIndexDefs();
        QCOMPARE(ds->indexName(), QString());
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3"}));
        QVERIFY_THROWS_EXCEPTION(QvError, ds->setIndexName(QStringLiteral("idxDesc")));
    }

    void numericAndDateKeysSortByValue() {
        ClientDataSet ds;
        ds.addField(QStringLiteral("V"), FieldType::Numeric, 2);
        ds.addField(QStringLiteral("D"), FieldType::DateTime);
        ds.createDataSet();
        ds.appendRecord({QStringLiteral("10.5"), QDateTime(QDate(2024, 1, 2), QTime(0, 0))});
        ds.appendRecord({QStringLiteral("-1"), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999))});
        ds.appendRecord({QStringLiteral("9.99"), QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0, 1))});
        ds.setIndexFieldNames(QStringLiteral("V"));
        // Numeric keys sort by value and read back at the field's scale of two, so -1 shows as
        // -1.00.
        QCOMPARE(column(ds, QStringLiteral("V")), QStringList({"-1.00", "9.99", "10.50"}));
        ds.addIndex(QStringLiteral("idxData"), QStringLiteral("D"), ClientDataSet::Descending);
        ds.setIndexName(QStringLiteral("idxData"));
        // Sorting by time descending, the row one millisecond after midnight precedes the row
        // exactly at midnight, so milliseconds count. The row from the earlier day comes last.
        QCOMPARE(column(ds, QStringLiteral("V")), QStringList({"9.99", "10.50", "-1.00"}));
    }

    void exactNumericsKeepTheirDigits_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("exact");
        // Sixteen integer digits plus two decimals exceed a double's precision, so text input must
        // be kept as an exact decimal.
        QTest::newRow("text keeps every digit") << QVariant(QStringLiteral("1234567890123456.78")) << "1234567890123456.78";
        // A comma is accepted as the decimal separator, and the result is padded to the scale.
        QTest::newRow("comma as separator") << QVariant(QStringLiteral("-0,5")) << "-0.50";
        // Doubles are expected to round half away from zero at the scale: 1.005 gives 1.01 and
        // -2.345 gives -2.35.
        QTest::newRow("double rounds half away") << QVariant(1.005) << "1.01";
        QTest::newRow("double negative half") << QVariant(-2.345) << "-2.35";
        QTest::newRow("integer") << QVariant(7) << "7.00";
        // Extra decimals in text round the same way, so 0.125 gives 0.13.
        QTest::newRow("more decimals than the scale") << QVariant(QStringLiteral("0.125")) << "0.13";
    }

    void exactNumericsKeepTheirDigits() {
        QFETCH(QVariant, input);
        QFETCH(QString, exact);
        ClientDataSet ds;
        ds.addField(QStringLiteral("V"), FieldType::Numeric, 2);
        ds.createDataSet();
        ds.appendRecord({input});
        QCOMPARE(ds.fieldByName(QStringLiteral("V"))->asDecimal(), exact);
    }

    void exactNumericOutOfRangeIsRefused() {
        ClientDataSet ds;
        ds.addField(QStringLiteral("V"), FieldType::Numeric, 2);
        ds.addField(QStringLiteral("I"), FieldType::Integer);
        ds.createDataSet();
        ds.append();
        // Seventeen integer digits are refused with ERangeError, while the sixteen in
        // exactNumericsKeepTheirDigits are accepted.
        QVERIFY_THROWS_EXCEPTION(ERangeError, ds.setValue(0, QStringLiteral("12345678901234567.00")));
        // 2 to the 40th, 1099511627776, does not fit the Integer field.
        QVERIFY_THROWS_EXCEPTION(ERangeError, ds.setValue(1, qlonglong(1) << 40));
    }

    void locateFindsTheFirstMatch_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("expectedId"); // 0 = not found
        // Every listed field must match. Row 2 has a but TAM 34, so row 3 is the first full match.
        QTest::newRow("two fields") << "NOME;TAM" << QVariantList{"a", "35"} << 0 << 3;
        // Matching is case sensitive unless told otherwise.
        QTest::newRow("case matters") << "NOME" << QVariantList{"A"} << 0 << 0;
        // Ignoring case, row 2 holds the first a.
        QTest::newRow("case ignored") << "NOME" << QVariantList{"A"} << int(ClientDataSet::LocateCaseInsensitive) << 2;
        // A partial key matches a prefix, and row 1's 35 is the first TAM starting with 3.
        QTest::newRow("partial key") << "TAM" << QVariantList{"3"} << int(ClientDataSet::LocatePartialKey) << 1;
        // The text 3 is converted to the integer field's type before comparing.
        QTest::newRow("integer given as text") << "ID" << QVariantList{"3"} << 0 << 3;
        // An invalid QVariant matches row 4's null TAM.
        QTest::newRow("null text") << "TAM" << QVariantList{QVariant()} << 0 << 4;
        QTest::newRow("no such row") << "NOME" << QVariantList{"zz"} << 0 << 0;
    }

    void locateFindsTheFirstMatch() {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, expectedId);
        auto ds = sizes({{1, "b", "35"}, {2, "a", "34"}, {3, "a", "35"}, {4, "c", QVariant()}});
        // Starting on row 4 shows two things: a failed locate leaves the cursor where it was, and
        // a successful one finds matches that lie before the current row.
        ds->last();
        const bool found = ds->locate(fields, values, ClientDataSet::LocateOptions(options));
        QCOMPARE(found, expectedId != 0);
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), found ? expectedId : 4);
    }

    // Posting the pending row moves rows of an ordered view: the row found must be current.
    void locatePostsThePendingRowFirst() {
        auto ds = sizes({{1, "a", "35"}, {2, "b", "36"}});
        ds->setIndexFieldNames(QStringLiteral("TAM"));
        ds->append();
        ds->setValue(0, 3);
        ds->setValue(QStringLiteral("TAM"), QStringLiteral("30"));
        // locate ends in browse state with ID 2 current, even though posting moved row 3 to the
        // top of the TAM order.
        QVERIFY(ds->locate(QStringLiteral("ID"), 2));
        QCOMPARE(ds->state(), ClientDataSet::State::Browse);
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), 2);

        ds->first();
        ds->edit();
        ds->setValue(QStringLiteral("TAM"), QStringLiteral("40"));
        // The search sees the edited TAM of 40 only after posting, when the row has moved to the
        // end.
        QVERIFY(ds->locate(QStringLiteral("TAM"), QStringLiteral("40"))); // its posted value
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), 3);
        QVERIFY(ds->locate(QStringLiteral("ID"), 1));
        QCOMPARE(ds->value(QStringLiteral("TAM")).toString(), QStringLiteral("35"));
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "2", "3"}));
    }

    void filterHidesRowsAndFollowsEdits() {
        auto ds = sizes({{1, "a", "34"}, {2, "b", "35"}, {3, "c", "34"}});
        ds->setFilter([](const DataRow& row) { return row.value(QStringLiteral("TAM")).toString() == QLatin1String("34"); });
        ds->setFiltered(true);
        // recordCount counts only the rows that pass the filter.
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(column(*ds, QStringLiteral("ID")), QStringList({"1", "3"}));
        ds->first();
        ds->edit();
        ds->setValue(QStringLiteral("TAM"), QStringLiteral("99"));
        // The posted row no longer passes the filter and disappears, and the cursor moves on to
        // row 3.
        ds->post();
        QCOMPARE(ds->recordCount(), 1);
        QCOMPARE(ds->value(QStringLiteral("ID")).toInt(), 3);
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 3);
    }

    void nestedDatasetFollowsItsMaster() {
        ClientDataSet master;
        master.setObjectName(QStringLiteral("cdsResEtiq"));
        master.addField(QStringLiteral("PROD"), FieldType::String, 8);
        master.addField(QStringLiteral("GRADE"), FieldType::DataSet);
        ClientDataSet grade;
        grade.setObjectName(QStringLiteral("cdsResEtiqGrade"));
        grade.addField(QStringLiteral("TAM"), FieldType::String, 5);
        grade.addField(QStringLiteral("QTDE"), FieldType::Integer);
        // grade takes its rows from master's GRADE field, so it stays inactive until master is
        // created.
        grade.setDataSetField(&master, QStringLiteral("GRADE"));
        QVERIFY(!grade.isActive());
        master.createDataSet();
        master.setIndexFieldNames(QStringLiteral("PROD"));
        grade.setIndexFieldNames(QStringLiteral("TAM"));
        QVERIFY(grade.isActive());
        // With no current master row there is nothing to attach detail rows to.
        QVERIFY_THROWS_EXCEPTION(QvError, grade.append()); // no master row yet

        // Sizes added while the group row is still being inserted belong to it.
        master.append();
        // Detail rows appended while master is in insert state belong to the pending master row
        // and are kept when it is posted.
        master.setValue(0, QStringLiteral("P2"));
        grade.appendRecord({"9", 1});
        grade.appendRecord({"10", 2});
        master.post();
        master.append();
        master.setValue(0, QStringLiteral("P1"));
        grade.appendRecord({"35", 3});
        master.post();

        // Master is ordered by PROD, so P1 comes first. grade shows only the current master's
        // sizes, sorted as text, so 10 precedes 9.
        master.first();
        QCOMPARE(master.value(0).toString(), QStringLiteral("P1"));
        QCOMPARE(column(grade, QStringLiteral("TAM")), QStringList({"35"}));
        master.next();
        QCOMPARE(column(grade, QStringLiteral("TAM")), QStringList({"10", "9"}));
        QCOMPARE(master.fieldByName(QStringLiteral("GRADE"))->nestedDataSet(), &grade);

        // Counting one more box of an existing size edits that size of the current group only.
        QVERIFY(master.locate(QStringLiteral("PROD"), QStringLiteral("P1")));
        // The edit reaches only P1's size 35, raising its QTDE from 3 to 4.
        QVERIFY(grade.locate(QStringLiteral("TAM"), QStringLiteral("35")));
        grade.edit();
        grade.setValue(QStringLiteral("QTDE"), grade.fieldByName(QStringLiteral("QTDE"))->asInteger() + 1);
        grade.post();
        // Size 9 belongs to P2, so it is not found while P1 is current.
        QVERIFY(!grade.locate(QStringLiteral("TAM"), QStringLiteral("9")));
        master.last();
        QVERIFY(grade.locate(QStringLiteral("TAM"), QStringLiteral("9")));
        QCOMPARE(grade.value(QStringLiteral("QTDE")).toInt(), 1);
        master.first();
        // Back on P1, its only size, 35, shows the raised count.
        QCOMPARE(grade.value(QStringLiteral("QTDE")).toInt(), 4);

        // Deleting a group through the routines deletes its sizes first; a cancelled insert
        // takes its sizes with it.
        master.append();
        // This insert is cancelled below, and its size 40 is discarded along with it.
        master.setValue(0, QStringLiteral("P3"));
        grade.appendRecord({"40", 1});
        master.cancel();
        QCOMPARE(master.recordCount(), 2);
        // Afterwards both master and grade report no rows.
        ResetClientDataSet(master);
        QCOMPARE(master.recordCount(), 0);
        QCOMPARE(grade.recordCount(), 0);
        // Closing master deactivates grade as well.
        master.close();
        QVERIFY(!grade.isActive());
    }

    void disabledControlsBatchEveryNotification() {
        auto ds = sizes({{1, "a", "34"}});
        QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
        QSignalSpy inserts(ds.get(), &ClientDataSet::rowsInserted);
        QSignalSpy moves(ds.get(), &ClientDataSet::currentRowChanged);
        // Disabling nests, so two calls need two enables before notifications resume.
        ds->disableControls();
        ds->disableControls();
        ds->appendRecord({2, "b", "35"});
        ds->first();
        ds->enableControls();
        QCOMPARE(resets.count(), 0); // still disabled once
        ds->enableControls();
        // While disabled, neither the insert nor the move is reported on its own. The final enable
        // sends a single dataReset and one currentRowChanged instead.
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(moves.count(), 1);
        ds->enableControls(); // unbalanced enable is harmless
        QVERIFY(!ds->controlsDisabled());
        // Once controls are enabled, an append is reported at once as rowsInserted.
        ds->appendRecord({3, "c", "36"});
        QCOMPARE(inserts.count(), 1);
    }

    void textOfNumbersFollowsTheWorkstation() {
        // Switches to a default locale that uses a decimal comma; it is restored to C at the end
        // so later tests see C again.
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
        ClientDataSet ds;
        ds.addField(QStringLiteral("CODIGO"), FieldType::Numeric, 0);
        ds.addField(QStringLiteral("VALOR"), FieldType::Numeric, 2);
        ds.addField(QStringLiteral("F"), FieldType::Float);
        ds.createDataSet();
        ds.appendRecord({qlonglong(4000000000123LL), QStringLiteral("1234.5"), 0.25});
        // A scale-0 numeric holds a thirteen-digit integer and prints it without separators or
        // decimals.
        QCOMPARE(ds.fieldByName(QStringLiteral("CODIGO"))->asString(), QStringLiteral("4000000000123"));
        // asString follows the default locale and drops trailing zeros, while asDecimal always
        // uses a dot and the field's scale.
        QCOMPARE(ds.fieldByName(QStringLiteral("VALOR"))->asString(), QStringLiteral("1234,5"));
        QCOMPARE(ds.fieldByName(QStringLiteral("VALOR"))->asDecimal(), QStringLiteral("1234.50"));
        // Float fields also follow the locale.
        QCOMPARE(ds.fieldByName(QStringLiteral("F"))->asString(), QStringLiteral("0,25"));
        QLocale::setDefault(QLocale::c());
    }

    void closeAndEmpty() {
        auto ds = sizes({{1, "a", "34"}});
        // emptyDataSet removes the rows without leaving them in the change log.
        ds->emptyDataSet();
        QCOMPARE(ds->recordCount(), 0);
        QCOMPARE(ds->changeCount(), 0);
        // A closed dataset keeps its field definitions but reports no rows, and navigation throws.
        ds->close();
        QVERIFY(!ds->isActive());
        QCOMPARE(ds->recordCount(), 0);
        QCOMPARE(ds->fieldCount(), 3);
        QVERIFY_THROWS_EXCEPTION(QvError, ds->first());
        QVERIFY_THROWS_EXCEPTION(QvError, ds->open()); // no provider
        // createDataSet reactivates the dataset from the kept field definitions.
        ds->createDataSet();
        QVERIFY(ds->isActive());
    }
};

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
