/*
 * Tests DataSetOrdering, which compares field values and keeps views of rows in index order. Rows
 * are held in a natural vector that owns DataSetRow objects, and views are vectors of raw pointers
 * into it. Row ids record natural position, so the tests can check that ties keep natural order.
 * order chooses between plain field names and a named index, because only a named index carries
 * the descending and case options. resolve runs against the dataset's fields before any sort,
 * placement or in-place check. The tests also cover field refusal and how named indexes and field
 * names replace each other.
 */
#include "data/ClientDataSet.h"
#include "data/DataSetOrdering.h"
#include "data/DataSetStore.h"
#include "utils/QvError.h"

#include <QtTest>

namespace {

// Fields of the rows the ordering compares: two keys, then fields no index may use.
std::unique_ptr<ClientDataSet> keyFields() {
    auto ds = std::make_unique<ClientDataSet>();
    // The object name matters: the refusal test expects error text to start with it.
    ds->setObjectName(QStringLiteral("cdsTeste"));
    ds->addField(QStringLiteral("K1"), FieldType::String, 10);
    ds->addField(QStringLiteral("K2"), FieldType::Integer);
    ds->addField(QStringLiteral("M"), FieldType::Memo);
    ds->addField(QStringLiteral("B"), FieldType::Blob);
    ds->addField(QStringLiteral("G"), FieldType::DataSet);
    return ds;
}

// K1 and K2 of one row, in storage form; a null QString stands for NULL.
using Keys = QPair<QString, int>;

// The values vector has five entries to match the five fields, with the last three left null. An
// at of -1 appends, and any other value inserts at that natural position. The returned pointer
// stays valid after the unique_ptr moves into the vector.
DataSetRow* addRow(DataSetOrdering::Rows& natural, quint64 id, const Keys& keys, int at = -1) {
    auto row = std::make_unique<DataSetRow>();
    row->id = id;
    row->values = {keys.first.isNull() ? QVariant() : QVariant(keys.first), QVariant(keys.second), {}, {}, {}};
    DataSetRow* raw = row.get();
    natural.insert(at < 0 ? natural.end() : natural.begin() + at, std::move(row));
    return raw;
}

// Ids run from 1 in input order, so an id is the row's natural position plus one.
DataSetOrdering::Rows rowsOf(const QList<Keys>& keys) {
    DataSetOrdering::Rows natural;
    for (int i = 0; i < keys.size(); ++i)
        addRow(natural, quint64(i + 1), keys.at(i));
    return natural;
}

// leaveOut builds a view without one row, so the test can sort the rest and then place that row
// with placeOf.
DataSetOrdering::View naturalView(const DataSetOrdering::Rows& natural, const DataSetRow* leaveOut = nullptr) {
    DataSetOrdering::View view;
    for (const auto& row : natural) {
        if (row.get() != leaveOut)
            view.push_back(row.get());
    }
    return view;
}

QList<int> ids(const DataSetOrdering::View& view) {
    QList<int> result;
    for (const DataSetRow* row : view)
        result << int(row->id);
    return result;
}

// The order to test: ascending by field names, or a named index for the options.
void order(DataSetOrdering& ordering, const QString& fields, bool descending, bool caseInsensitive) {
    if (!descending && !caseInsensitive) {
        ordering.setIndexFieldNames(fields);
        return;
    }
    // The index is added as "idxTeste" but chosen as "IDXTESTE", which relies on index names
    // matching without regard to case.
    ordering.addIndex({QStringLiteral("idxTeste"), DataSetOrdering::fieldList(fields), descending, caseInsensitive});
    ordering.setIndexName(QStringLiteral("IDXTESTE"));
}

} // namespace

class TestDataSetOrdering : public QObject {
    Q_OBJECT

private slots:
    // expected is the sign of compareValues(a, b). The test also swaps a and b and expects the
    // negated result, so each row checks both directions.
    void valuesCompareInTheirStorageForm_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<int>("expected");
        const auto t = [](FieldType type) { return int(type); };
        // A null value sorts before every value, including empty text.
        QTest::newRow("null before empty text") << t(FieldType::String) << QVariant() << QVariant(QString()) << false << -1;
        QTest::newRow("null equals null") << t(FieldType::Integer) << QVariant() << QVariant() << false << 0;
        QTest::newRow("zero after null") << t(FieldType::Integer) << QVariant(0) << QVariant() << false << 1;
        QTest::newRow("integers by value") << t(FieldType::Integer) << QVariant(9) << QVariant(10) << false << -1;
        // 2^40 against 1 checks that large integers are not cut to 32 bits.
        QTest::newRow("large integers beyond 32 bits") << t(FieldType::LargeInt) << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1))
                                                       << false << 1;
        // Numeric values are compared as stored scaled integers, so -150 comes before 5. The
        // 18-digit pair differs by one unit, which a double could not tell apart.
        QTest::newRow("numeric by scaled units") << t(FieldType::Numeric) << QVariant(qlonglong(-150)) << QVariant(qlonglong(5))
                                                 << false << -1;
        QTest::newRow("numeric at 18 digits") << t(FieldType::Numeric) << QVariant(qlonglong(999999999999999999LL))
                                              << QVariant(qlonglong(999999999999999998LL)) << false << 1;
        QTest::newRow("floats") << t(FieldType::Float) << QVariant(-0.5) << QVariant(0.25) << false << -1;
        // Text compares character by character: "10" comes before "9", and without case folding
        // "B" comes before "a". The accented "é" is expected after "f".
        QTest::newRow("digits as text") << t(FieldType::String) << QVariant(QStringLiteral("10")) << QVariant(QStringLiteral("9")) << false << -1;
        QTest::newRow("upper case first") << t(FieldType::String) << QVariant(QStringLiteral("B")) << QVariant(QStringLiteral("a")) << false << -1;
        QTest::newRow("case ignored") << t(FieldType::String) << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("B")) << true << -1;
        QTest::newRow("case ignored, same letter") << t(FieldType::String) << QVariant(QStringLiteral("b")) << QVariant(QStringLiteral("B")) << true
                                                   << 0;
        QTest::newRow("accent after plain letters") << t(FieldType::String) << QVariant(QStringLiteral("é")) << QVariant(QStringLiteral("f"))
                                                    << false << 1;
        QTest::newRow("dates") << t(FieldType::Date) << QVariant(QDate(2023, 12, 31)) << QVariant(QDate(2024, 1, 1)) << false << -1;
        QTest::newRow("times") << t(FieldType::Time) << QVariant(QTime(23, 0)) << QVariant(QTime(9, 30)) << false << 1;
        QTest::newRow("timestamps a millisecond apart")
            << t(FieldType::DateTime) << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0, 1)))
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) << false << 1;
        QTest::newRow("false before true") << t(FieldType::Boolean) << QVariant(false) << QVariant(true) << false << -1;
    }

    void valuesCompareInTheirStorageForm() {
        QFETCH(int, type);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, caseInsensitive);
        QFETCH(int, expected);
        QCOMPARE(DataSetOrdering::compareValues(a, b, FieldType(type), caseInsensitive), expected);
        QCOMPARE(DataSetOrdering::compareValues(b, a, FieldType(type), caseInsensitive), -expected);
    }

    // Descending order reverses the keys, which moves nulls last, but rows with equal keys stay in
    // natural order in both directions. For the ties input, ascending gives a2, a4, x1, x3 and
    // descending gives x1, x3, a2, a4.
    void sortPutsRowsInIndexOrder_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<Keys>>("rows");
        QTest::addColumn<QList<int>>("expected");
        const QList<Keys> withNull{{"b", 0}, {QString(), 0}, {"a", 0}};
        const QList<Keys> ties{{"x", 1}, {"a", 2}, {"x", 3}, {"a", 4}};
        QTest::newRow("nulls first") << "K1" << false << false << withNull << QList<int>{2, 3, 1};
        QTest::newRow("nulls last, descending") << "K1" << true << false << withNull << QList<int>{1, 3, 2};
        QTest::newRow("equal keys in natural order") << "K1" << false << false << ties << QList<int>{2, 4, 1, 3};
        QTest::newRow("equal keys in natural order, descending") << "K1" << true << false << ties << QList<int>{1, 3, 2, 4};
        QTest::newRow("second field breaks ties") << "K1;K2" << false << false << QList<Keys>{{"a", 2}, {"a", 1}, {"b", 0}}
                                                  << QList<int>{2, 1, 3};
        // The spaces around ';' are expected to be ignored when the field list is parsed.
        QTest::newRow("descending applies to every field") << "K1 ; K2" << true << false << QList<Keys>{{"a", 2}, {"a", 1}, {"b", 0}}
                                                           << QList<int>{3, 1, 2};
        // With case ignored, b, B, a and A sort as a(3), A(4), b(1), B(2): letters that compare
        // equal keep their natural order.
        QTest::newRow("case ignored, letters in natural order") << "K1" << false << true << QList<Keys>{{"b", 0}, {"B", 0}, {"a", 0}, {"A", 0}}
                                                                << QList<int>{3, 4, 1, 2};
    }

    void sortPutsRowsInIndexOrder() {
        QFETCH(QString, fields);
        QFETCH(bool, descending);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<Keys>, rows);
        QFETCH(QList<int>, expected);
        auto ds = keyFields();
        DataSetOrdering ordering;
        order(ordering, fields, descending, caseInsensitive);
        ordering.resolve(*ds);
        const DataSetOrdering::Rows natural = rowsOf(rows);
        DataSetOrdering::View view = naturalView(natural);
        ordering.sort(view);
        QCOMPARE(ids(view), expected);
        // Every position of a fully sorted view must pass isInPlace.
        for (int i = 0; i < int(view.size()); ++i)
            QVERIFY2(ordering.isInPlace(view, i, natural), qPrintable(QStringLiteral("row %1").arg(i)));
    }

    // A posted row (appended, inserted before another, or edited) must stand where a full
    // sort would put it, so that the order does not change when the view is rebuilt.
    void postedRowGoesWhereAFullSortPutsIt_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("naturalAt"); // -1 = appended
        QTest::addColumn<QList<int>>("expected");
        // The natural rows are a1, b2, b3 and c4, followed by row 5. Appended last, the new "b"
        // follows both existing b rows; inserted at natural position 2, it falls between them.
        QTest::newRow("appended after its equals") << false << "b" << -1 << QList<int>{1, 2, 3, 5, 4};
        QTest::newRow("inserted between its equals") << false << "b" << 2 << QList<int>{1, 2, 5, 3, 4};
        QTest::newRow("inserted first, before its equals") << false << "b" << 0 << QList<int>{1, 5, 2, 3, 4};
        QTest::newRow("smallest key") << false << "a" << 0 << QList<int>{5, 1, 2, 3, 4};
        // Descending gives c4, then b2, 5 and b3 in natural order, then a1. In the next case the
        // null key sorts last when descending.
        QTest::newRow("descending, between its equals") << true << "b" << 2 << QList<int>{4, 2, 5, 3, 1};
        QTest::newRow("null key, descending") << true << QString() << 1 << QList<int>{4, 2, 3, 1, 5};
    }

    void postedRowGoesWhereAFullSortPutsIt() {
        QFETCH(bool, descending);
        QFETCH(QString, key);
        QFETCH(int, naturalAt);
        QFETCH(QList<int>, expected);
        auto ds = keyFields();
        DataSetOrdering ordering;
        order(ordering, QStringLiteral("K1"), descending, false);
        ordering.resolve(*ds);
        DataSetOrdering::Rows natural = rowsOf({{"a", 0}, {"b", 0}, {"b", 0}, {"c", 0}});
        // The posted row sits at naturalAt in the natural vector, and that position decides where
        // it falls among rows with equal keys.
        const DataSetRow* posted = addRow(natural, 5, {key, 0}, naturalAt);

        // The row is placed into a view sorted without it, and the result is then compared with a
        // full sort of all five rows. The two must agree.
        DataSetOrdering::View view = naturalView(natural, posted);
        ordering.sort(view);
        const int at = ordering.placeOf(view, posted, natural);
        // The view holds non-const pointers, while posted was kept as const.
        view.insert(view.begin() + at, const_cast<DataSetRow*>(posted));
        QCOMPARE(ids(view), expected);
        QVERIFY(ordering.isInPlace(view, at, natural));

        DataSetOrdering::View sorted = naturalView(natural);
        ordering.sort(sorted);
        QCOMPARE(ids(sorted), expected);
    }

    // from and to are positions in the sorted view a, b, b, c, and the row at from is moved to to.
    // Moving index 2 to index 1 puts id 3 ahead of id 2, which is equal keys out of natural order.
    // Moving index 0 to index 1 puts "a" after "b".
    void rowOutOfPlaceIsSeen_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("before an equal key that precedes it naturally") << 2 << 1;
        QTest::newRow("after an equal key that follows it naturally") << 1 << 2;
        QTest::newRow("after a greater key") << 0 << 1;
    }

    void rowOutOfPlaceIsSeen() {
        QFETCH(int, from);
        QFETCH(int, to);
        auto ds = keyFields();
        DataSetOrdering ordering;
        ordering.setIndexFieldNames(QStringLiteral("K1"));
        ordering.resolve(*ds);
        const DataSetOrdering::Rows natural = rowsOf({{"a", 0}, {"b", 0}, {"b", 0}, {"c", 0}});
        DataSetOrdering::View view = naturalView(natural);
        DataSetRow* moved = view[std::size_t(from)];
        view.erase(view.begin() + from);
        view.insert(view.begin() + to, moved);
        QVERIFY(!ordering.isInPlace(view, to, natural));
    }

    // Memo, blob and nested dataset fields cannot order rows, and neither can an unknown name.
    void fieldsThatCannotOrderAreRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("memo") << "M";
        QTest::newRow("blob") << "B";
        QTest::newRow("nested dataset") << "G";
        QTest::newRow("unknown field") << "NADA";
    }

    void fieldsThatCannotOrderAreRefused() {
        QFETCH(QString, field);
        auto ds = keyFields();
        DataSetOrdering ordering;
        ordering.setIndexFieldNames(QStringLiteral("K1"));
        ordering.resolve(*ds);
        // Starting with a valid order lets the test show that a failed resolve leaves no order,
        // rather than keeping the old one.
        QVERIFY(ordering.isOrdered());
        ordering.setIndexFieldNames(QStringLiteral("K2;") + field);
        try {
            ordering.resolve(*ds);
            QFAIL("the order was accepted");
        } catch (const QvError& e) {
            // The error text is expected to begin with the dataset's object name and to mention
            // the field that was refused.
            QVERIFY2(e.text().contains(field) && e.text().startsWith(QLatin1String("cdsTeste")), qPrintable(e.text()));
        }
        QVERIFY(!ordering.isOrdered());
    }

    void namedIndexesAndFieldNamesReplaceEachOther() {
        auto ds = keyFields();
        DataSetOrdering ordering;
        ordering.setIndexFieldNames(QStringLiteral("K2"));
        // addIndex returns true only when the index it defines is the one in use, which means a
        // reorder is needed. No index is in use yet, so both calls return false.
        QVERIFY(!ordering.addIndex({QStringLiteral("idxNome"), {QStringLiteral("K1")}, true, false}));
        QVERIFY(!ordering.addIndex({QStringLiteral("idxOutro"), {QStringLiteral("K2")}, false, false}));
        ordering.setIndexName(QStringLiteral("idxNome"));
        // Choosing a named index clears the field names.
        QCOMPARE(ordering.indexFieldNames(), QString());
        // Redefining the index in use must reorder; another one must not.
        QVERIFY(ordering.addIndex({QStringLiteral("idxNome"), {QStringLiteral("K2")}, false, false}));
        QVERIFY(!ordering.addIndex({QStringLiteral("idxOutro"), {QStringLiteral("K1")}, false, false}));
        QCOMPARE(ordering.indexNames(), QStringList({"idxNome", "idxOutro"}));
        // deleteIndex returns true only when it removes the index in use. Names match without
        // regard to case, so "idxnome" removes idxNome.
        QVERIFY(!ordering.deleteIndex(QStringLiteral("idxOutro")));
        QCOMPARE(ordering.indexName(), QStringLiteral("idxNome"));
        QVERIFY(ordering.deleteIndex(QStringLiteral("idxnome")));
        QCOMPARE(ordering.indexName(), QString());
        ordering.resolve(*ds);
        QVERIFY(!ordering.isOrdered()); // the field names were left when the index was chosen
        ordering.addIndex({QStringLiteral("idxNome"), {QStringLiteral("K1")}, false, false});
        ordering.setIndexName(QStringLiteral("idxNome"));
        // clearIndexes returns true while idxNome is in use. A repeated call returns false, and no
        // index is left selected.
        QVERIFY(ordering.clearIndexes());
        QVERIFY(!ordering.clearIndexes());
        QCOMPARE(ordering.indexName(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDataSetOrdering)
#include "tst_datasetordering.moc"
