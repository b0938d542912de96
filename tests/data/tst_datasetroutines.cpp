/*
 * Exercises the free helpers that work on ClientDataSet, DeltaRecord, key presses, timestamps and
 * connection binding, many of them through a data-driven slot and its matching _data slot. A
 * shared builder opens a two-column set, an integer ID and a boolean MARCADO, with ids numbered
 * from 1, so every test starts from known rows. Besides the direct result, the tests check side
 * conditions the helpers must leave behind: where the cursor ends, how many changes were logged,
 * and that controls are enabled again.
 */
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "utils/QvError.h"

#include <QtTest>

namespace {

// Adds the fields ID and MARCADO, opens the set and appends {1,false} up to {rows,false}; with
// rows 0 the loop never runs and the set is active but empty. The caller owns the result through
// the unique_ptr.
std::unique_ptr<ClientDataSet> marks(int rows) {
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("ID"), FieldType::Integer);
    ds->addField(QStringLiteral("MARCADO"), FieldType::Boolean);
    ds->createDataSet();
    for (int i = 1; i <= rows; ++i)
        ds->appendRecord({i, false});
    return ds;
}

} // namespace

class TestDataSetRoutines : public QObject {
    Q_OBJECT

private slots:
    // A null pointer and a closed set both count as 0; only an active set reports its rows.
    void recordCountOf() {
        QCOMPARE(RecordCountOf(nullptr), 0);
        auto ds = marks(2);
        QCOMPARE(RecordCountOf(*ds), 2);
        ds->close();
        QCOMPARE(RecordCountOf(*ds), 0);
    }

    // Each row is a different starting state: a closed set must come back active, a filtered set
    // must keep its filter flag, and a non-empty index string must replace the "ID" index set in
    // the test.
    void resetLeavesTheDataSetActiveAndEmpty_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("logChanges");
        QTest::newRow("closed: created empty") << false << false << "" << true;
        QTest::newRow("active and filtered stays filtered") << true << true << "" << false;
        QTest::newRow("index set") << true << false << "MARCADO;ID" << true;
    }

    void resetLeavesTheDataSetActiveAndEmpty() {
        QFETCH(bool, open);
        QFETCH(bool, filtered);
        QFETCH(QString, index);
        QFETCH(bool, logChanges);
        auto ds = marks(3);
        ds->setIndexFieldNames(QStringLiteral("ID"));
        if (!open)
            ds->close();
        // The filter hides id 2, so appending {2,true} after the reset gives 0 visible rows when
        // filtered and 1 when not, proving the filter survives the reset.
        ds->setFilter([](const DataRow& r) { return r.value(0).toInt() != 2; });
        ds->setFiltered(filtered);
        ResetClientDataSet(*ds, index, logChanges);
        QVERIFY(ds->isActive());
        QCOMPARE(ds->recordCount(), 0);
        QCOMPARE(ds->isFiltered(), filtered);
        QCOMPARE(ds->logChanges(), logChanges);
        // An empty index argument leaves the existing "ID" index in place.
        QCOMPARE(ds->indexFieldNames(), index.isEmpty() ? QStringLiteral("ID") : index);
        ds->appendRecord({2, true});
        QCOMPARE(ds->recordCount(), filtered ? 0 : 1); // the filter still applies
    }

    void deleteRecords() {
        auto ds = marks(4);
        // Merging the log makes the four appended rows the baseline, so later deletions count as
        // changes and cancelUpdates can bring them back.
        ds->mergeChangeLog(); // as if the rows came from the database
        ds->moveTo(1);
        // With false only the current record goes: position 1 holds id 2, and the cursor then
        // lands on id 3, leaving 3 rows.
        DeleteRecords(*ds, false);
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->value(0).toInt(), 3);
        // Only the visible rows go, each one logged as a deletion.
        ds->setFilter([](const DataRow& r) { return r.value(0).toInt() != 4; });
        ds->setFiltered(true);
        DeleteRecords(*ds, true);
        QCOMPARE(ds->recordCount(), 0);
        // Three changes are logged: id 2 from the first call plus ids 1 and 3, the visible rows of
        // this call.
        QCOMPARE(ds->changeCount(), 3);
        QVERIFY(!ds->controlsDisabled());
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 1);
        QCOMPARE(ds->value(0).toInt(), 4);
        // Undoing the logged deletions restores all four rows.
        ds->cancelUpdates();
        QCOMPARE(ds->recordCount(), 4);
        auto empty = marks(0);
        DeleteRecords(*empty, true); // nothing to delete
    }

    void booleanMarks() {
        auto ds = marks(3);
        ds->moveTo(2);
        // Every row gets true, even though the cursor started on row 2; afterwards the cursor is
        // left on row 0 and controls are enabled again.
        SetBooleanFieldAll(*ds, true, QStringLiteral("MARCADO"));
        QCOMPARE(ds->currentRow(), 0);
        QVERIFY(!ds->controlsDisabled());
        for (int r = 0; r < 3; ++r)
            QCOMPARE(ds->rowAt(r).value(1).toBool(), true);
        // An unknown field name raises nothing and changes nothing.
        SetBooleanField(*ds, false, QStringLiteral("NAO_EXISTE")); // ignored
        ds->cancel();
        // Only the current row, row 0, is set here.
        SetBooleanField(*ds, false, QStringLiteral("MARCADO"));
        QCOMPARE(ds->value(1).toBool(), false);
        auto empty = marks(0);
        SetBooleanFieldAll(*empty, true, QStringLiteral("MARCADO"));
    }

    // With keys "ID_LI" and suffix "_LI": a name found inside the key list gets all three flags, a
    // name ending in the suffix but not a key keeps only InUpdate, and any other name gets 0. With
    // an empty suffix every field keeps InUpdate. Key matching is a substring test, so "ID" counts
    // as a key, and case and surrounding blanks do not matter.
    void providerFlags_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("flags");
        const int all = int(InUpdate | InWhere | InKey);
        QTest::newRow("key field") << "ID_LI" << "ID_LI" << "_LI" << all;
        QTest::newRow("own column") << "DATA_LI" << "ID_LI" << "_LI" << int(InUpdate);
        QTest::newRow("joined column") << "DESC_PROD" << "ID_LI" << "_LI" << 0;
        QTest::newRow("other table's column") << "DESCRICAO_PR" << "ID_LI" << "_LI" << 0;
        QTest::newRow("no suffix: written") << "DESC_PROD" << "ID_LI" << "" << int(InUpdate);
        QTest::newRow("substring of the key list is key") << "ID" << "ID_LI" << "_LI" << all;
        QTest::newRow("lower case and blanks") << "id_li" << "id_li;x" << " _li " << all;
        QTest::newRow("empty key list") << "ID_LI" << "" << "_LI" << int(InUpdate);
    }

    void providerFlags() {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, suffix);
        QFETCH(int, flags);
        // The single field starts with InUpdate and InWhere, so the expected values show which
        // flags are added or cleared.
        DeltaRecord delta(DeltaRecord::Kind::Insert, 1, {field}, {FieldType::String}, {ProviderFlags(InUpdate | InWhere)}, {QVariant()}, {QVariant()});
        SetProviderFlags(delta, keys, suffix);
        QCOMPARE(int(delta.providerFlags(0)), flags);
    }

    // A field whose name contains the fragment, case ignored, gets all three flags; the other
    // fields end with InUpdate only. "A" matches NOME_A but not ID_X, and an empty fragment marks
    // no field.
    void markKeyFields_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<int>("idFlags");
        QTest::addColumn<int>("nameFlags");
        const int all = int(InUpdate | InWhere | InKey);
        QTest::newRow("fragment in one name") << "id" << all << int(InUpdate);
        QTest::newRow("fragment in both") << "A" << int(InUpdate) << all;
        QTest::newRow("empty fragment marks nothing") << "" << int(InUpdate) << int(InUpdate);
    }

    void markKeyFields() {
        QFETCH(QString, fragment);
        QFETCH(int, idFlags);
        QFETCH(int, nameFlags);
        ClientDataSet ds;
        ds.addField(QStringLiteral("ID_X"), FieldType::Integer);
        ds.addField(QStringLiteral("NOME_A"), FieldType::String);
        MarkKeyFields(ds, fragment);
        QCOMPARE(int(ds.field(0)->providerFlags()), idFlags);
        QCOMPARE(int(ds.field(1)->providerFlags()), nameFlags);
    }

    // Digits and backspace (8) are kept, a comma only when allowComma is true, and anything else
    // is replaced by QChar(0), including minus and full-width digits.
    void digitsOnlyKey_data() {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("allowComma");
        QTest::addColumn<bool>("kept");
        QTest::newRow("digit") << QChar('7') << false << true;
        QTest::newRow("backspace") << QChar(8) << false << true;
        QTest::newRow("comma refused") << QChar(',') << false << false;
        QTest::newRow("comma allowed") << QChar(',') << true << true;
        QTest::newRow("letter") << QChar('a') << true << false;
        QTest::newRow("minus") << QChar('-') << false << false;
        QTest::newRow("full-width digit") << QChar(0xFF11) << false << false;
    }

    void digitsOnlyKey() {
        QFETCH(QChar, key);
        QFETCH(bool, allowComma);
        QFETCH(bool, kept);
        QChar k = key;
        DigitsOnlyKey(k, allowComma);
        QCOMPARE(k, kept ? key : QChar(0));
    }

    // Out-of-range parts throw ERangeError: a negative hour, a minute of 65536 and hour 24 are all
    // rejected.
    void sqlTimeStampOf_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("valid");
        QTest::newRow("start of day") << 0 << 0 << 0 << true;
        QTest::newRow("end of day") << 23 << 59 << 59 << true;
        QTest::newRow("negative") << -1 << 0 << 0 << false;
        QTest::newRow("beyond 65535") << 0 << 65536 << 0 << false;
        QTest::newRow("no such hour") << 24 << 0 << 0 << false;
    }

    void sqlTimeStampOf() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(bool, valid);
        const QDate day(2024, 2, 29);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(ERangeError, SqlTimeStampOf(day, hour, minute, second));
            return;
        }
        QCOMPARE(SqlTimeStampOf(day, hour, minute, second), QDateTime(day, QTime(hour, minute, second)));
    }

    // Binding must reach every query and provider in the tree under the root: one directly under
    // the form, one nested under a child object, and a provider that wraps a query. A null root
    // must be accepted without throwing.
    void bindingReachesEveryQueryAndProvider() {
        QObject form;
        // The query is created with no connection, so the later check shows that the binding set
        // it.
        auto* direct = new SqlQuery(nullptr, QStringLiteral("select 1 from RDB$DATABASE"), &form);
        QObject panel(&form);
        auto* provider = new Provider(&panel);
        auto* withQuery = new Provider(direct, &form);
        SqlConnection main(QStringLiteral("bind-test"));
        BindToConnection(&form, &main);
        QCOMPARE(direct->connection(), &main);
        QCOMPARE(provider->connection(), &main);
        QCOMPARE(withQuery->connection(), &main);
        BindToConnection(nullptr, &main);
    }
};

QTEST_GUILESS_MAIN(TestDataSetRoutines)
#include "tst_datasetroutines.moc"
