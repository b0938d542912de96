/*
 * Tests DataSetChangeLog by running scripted steps on three provider rows, then checking the delta
 * the log reports, its change count, and what a revert or a merge leaves behind. Rows owns the
 * field definitions, the row vector and the log together. run splits a step string, and apply
 * turns each token into a row mutation followed by the matching log call. delta and live render
 * the log's records and the live rows as short text, so each table row compares plain strings.
 * Every Rows object starts from the same rows A, B and C, with ids 1 to 3.
 */
#include "data/ClientDataSet.h"
#include "data/DataSetChangeLog.h"
#include "data/DataSetStore.h"

#include <QtTest>

namespace {

// Rows A, B and C (KEY, VAL = 0) as a provider loaded them, and the steps a dataset takes on
// them, written as in the test table:
//   +X     X appended            +X<A  X inserted before A
//   ~A     A edited (VAL + 1)    -A    A deleted          !-A  A deleted while not logging
//   mA,B   the writes of A and B merged                    M    everything merged
class Rows {
public:
    // KEY is a one-character string field, so every key is a single letter. Index 0 of each row's
    // values is KEY and index 1 is VAL, and delta, live and apply all rely on those indexes.
    Rows() {
        fields_.addField(QStringLiteral("KEY"), FieldType::String, 1);
        fields_.addField(QStringLiteral("VAL"), FieldType::Integer);
        for (const char* key : {"A", "B", "C"})
            rows_.push_back(row(QString::fromLatin1(key)));
    }

    // Steps run from left to right, and the order matters because the delta lists rows in the
    // order they were first changed. SkipEmptyParts means an empty string runs no step at all.
    void run(const QString& steps) {
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            apply(step);
    }

    // Each record is written from VAL, which is field 1: an insert shows its new value, a modify
    // shows old>new, and a delete shows its old value. For example, "~B ~B" yields the single
    // record "~B=0>2", because the log keeps only the first before-image.
    QString delta() const {
        QStringList text;
        for (const DeltaRecord& r : log_.delta(rows_, fields_)) {
            const QString key = r.value(QStringLiteral("KEY")).toString();
            switch (r.kind()) {
            case DeltaRecord::Kind::Insert:
                text << QStringLiteral("+%1=%2").arg(key).arg(r.newValue(1).toInt());
                break;
            case DeltaRecord::Kind::Modify:
                text << QStringLiteral("~%1=%2>%3").arg(key).arg(r.oldValue(1).toInt()).arg(r.newValue(1).toInt());
                break;
            case DeltaRecord::Kind::Delete:
                text << QStringLiteral("-%1=%2").arg(key).arg(r.oldValue(1).toInt());
                break;
            }
        }
        return text.join(QLatin1Char(' '));
    }

    // The live rows in natural order, with their values.
    QString live() const {
        QStringList text;
        for (const auto& r : rows_) {
            // Rows deleted under logging stay in rows_ but are not live, so revert can restore
            // them in their natural place; this check hides them from the output.
            if (r->isLive())
                text << QStringLiteral("%1=%2").arg(r->values[0].toString()).arg(r->values[1].toInt());
        }
        return text.join(QLatin1Char(' '));
    }

    DataSetChangeLog& log() { return log_; }
    DataSetChangeLog::Rows& rows() { return rows_; }

private:
    // Ids come from nextId_, so A, B and C get 1, 2 and 3 and the first added row gets 4. The m
    // steps pick rows for a merge by these ids.
    std::unique_ptr<DataSetRow> row(const QString& key) {
        auto r = std::make_unique<DataSetRow>();
        r->id = nextId_++;
        r->values = {key, 0};
        return r;
    }

    DataSetRow* find(const QString& key) const {
        for (const auto& r : rows_) {
            if (r->values[0].toString() == key)
                return r.get();
        }
        // A key missing from the table aborts the run, so a typo in a step fails loudly instead of
        // acting on no row.
        qFatal("no row %s", qPrintable(key));
    }

    void apply(const QString& step) {
        const QChar op = step.at(0);
        if (op == QLatin1Char('+')) {
            // In "+X<A" the anchor key starts after the '<' at index 2, so a step longer than two
            // characters has an anchor and mid(3) names it. find_if turns that row pointer back
            // into an iterator, and plain "+X" appends at the end.
            const auto anchor = step.size() > 2 ? std::find_if(rows_.begin(), rows_.end(),
                                                               [&](const auto& r) { return r.get() == find(step.mid(3)); })
                                                : rows_.end();
            // mid(1, 1) takes just the new one-letter key. The row goes into rows_ before
            // recordInsert, so the log sees it already in place.
            DataSetRow* added = rows_.insert(anchor, row(step.mid(1, 1)))->get();
            log_.recordInsert(*added);
        } else if (op == QLatin1Char('~')) {
            DataSetRow* edited = find(step.mid(1));
            // The before-image is copied before VAL changes, because recordEdit needs the old
            // values. Each edit adds 1 to VAL, so two edits take it from 0 to 2.
            std::vector<QVariant> before = edited->values;
            edited->values[1] = edited->values[1].toInt() + 1;
            log_.recordEdit(*edited, std::move(before));
        } else if (op == QLatin1Char('-') || op == QLatin1Char('!')) {
            // "!-A" has a two-character prefix, so its key starts at index 2. The last argument is
            // true only for '-', which makes '!' delete without logging.
            const DataSetRow* doomed = find(step.mid(op == QLatin1Char('!') ? 2 : 1));
            log_.recordDeletes(rows_, [doomed](const DataSetRow& r) { return &r == doomed; }, op == QLatin1Char('-'));
        } else if (op == QLatin1Char('m')) {
            // "mX,A" becomes the ids of X and A, so the merge covers only those rows' changes.
            std::vector<quint64> ids;
            for (const QString& key : step.mid(1).split(QLatin1Char(',')))
                ids.push_back(find(key)->id);
            log_.merge(rows_, ids);
        } else if (op == QLatin1Char('M')) {
            log_.merge(rows_);
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }

    ClientDataSet fields_;
    DataSetChangeLog::Rows rows_;
    DataSetChangeLog log_;
    quint64 nextId_ = 1;
};

} // namespace

class TestDataSetChangeLog : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the steps, the expected delta text, and the live rows expected after a
    // revert.
    void logRecordsAndRevertsEveryChange_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("delta");    // in the order the rows were first changed
        QTest::addColumn<QString>("reverted"); // the rows after a revert
        QTest::newRow("edits keep the first image") << "~B ~B" << "~B=0>2" << "A=0 B=0 C=0";
        QTest::newRow("changes in the order they were made") << "-C ~A +X -B" << "-C=0 ~A=0>1 +X=0 -B=0" << "A=0 B=0 C=0";
        QTest::newRow("modified row deleted: its original image") << "~B ~B -B" << "-B=0" << "A=0 B=0 C=0";
        QTest::newRow("inserted row edited stays an insert") << "+X ~X ~X" << "+X=2" << "A=0 B=0 C=0";
        QTest::newRow("inserted row deleted leaves nothing") << "+X<B -X" << "" << "A=0 B=0 C=0";
        QTest::newRow("deleted behind an insert comes back in place") << "+X<A -B" << "+X=0 -B=0" << "A=0 B=0 C=0";
        QTest::newRow("every row deleted") << "-B -A -C" << "-B=0 -A=0 -C=0" << "A=0 B=0 C=0";
        QTest::newRow("merge of some rows only") << "~A -B +X mX,A" << "-B=0" << "A=1 B=0 C=0 X=0";
        QTest::newRow("merged insert before a deleted row") << "+X<A mX -B" << "-B=0" << "X=0 A=0 B=0 C=0";
        // Merging A's deletion removes A for good, so the revert restores only B.
        QTest::newRow("merged deletion is gone for good") << "-A -B mA" << "-B=0" << "B=0 C=0";
        QTest::newRow("merged deletion between restored ones") << "-A -B -C mB" << "-A=0 -C=0" << "A=0 C=0";
        QTest::newRow("merge of a row not in the log") << "~A mB" << "~A=0>1" << "A=0 B=0 C=0";
        // After M, A's value 1 becomes the baseline, so the later edit and delete report the old
        // value 1.
        QTest::newRow("change after a merge logged anew") << "~A M ~A -A" << "-A=1" << "A=1 B=0 C=0";
        QTest::newRow("unlogged delete of a modified row") << "~A !-A ~B" << "~B=0>1" << "B=0 C=0";
        QTest::newRow("unlogged delete of an insert") << "+X !-X" << "" << "A=0 B=0 C=0";
    }

    void logRecordsAndRevertsEveryChange() {
        QFETCH(QString, steps);
        QFETCH(QString, delta);
        QFETCH(QString, reverted);
        Rows rows;
        rows.run(steps);
        QCOMPARE(rows.delta(), delta);
        // The change count must match the number of records in the expected delta text.
        QCOMPARE(rows.log().changeCount(), int(delta.split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));

        rows.log().revert(rows.rows());
        QCOMPARE(rows.live(), reverted);
        QCOMPARE(rows.delta(), QString());
        QCOMPARE(rows.log().changeCount(), 0);
        // Comparing the vector size with the live count checks that the revert leaves no held
        // deleted rows and no discarded inserts behind.
        QCOMPARE(rows.rows().size(), std::size_t(reverted.split(QLatin1Char(' ')).size())); // no hidden rows left
    }

    // A merge with no ids takes every change. A keeps VAL 1, B is removed from the vector, X stays
    // before C, and the later revert has nothing left to undo.
    void mergeKeepsTheRowsAndDropsTheLog() {
        Rows rows;
        rows.run(QStringLiteral("~A -B +X<C"));
        rows.log().merge(rows.rows());
        QCOMPARE(rows.delta(), QString());
        QCOMPARE(rows.log().changeCount(), 0);
        QCOMPARE(rows.live(), QStringLiteral("A=1 X=0 C=0"));
        QCOMPARE(rows.rows().size(), std::size_t(3));
        rows.log().revert(rows.rows());
        QCOMPARE(rows.live(), QStringLiteral("A=1 X=0 C=0"));
    }

    // The delta records carry each field's name, type and provider flags. V is Numeric with size
    // 2, stored as scaled units, so 1050 is read back as 10.5 and -5 as -0.05.
    void deltaCarriesTheFieldsAndTheirFlags() {
        ClientDataSet fields;
        fields.addField(QStringLiteral("ID"), FieldType::Integer)->setProviderFlags(ProviderFlags(InKey | InWhere));
        fields.addField(QStringLiteral("V"), FieldType::Numeric, 2);
        fields.addField(QStringLiteral("G"), FieldType::DataSet);
        DataSetChangeLog::Rows rows;
        auto row = std::make_unique<DataSetRow>();
        row->id = 7;
        row->values = {QVariant(1), QVariant(qlonglong(1050)), QVariant()};
        rows.push_back(std::move(row));
        DataSetChangeLog log;
        std::vector<QVariant> before = rows[0]->values;
        rows[0]->values[1] = qlonglong(-5);
        log.recordEdit(*rows[0], std::move(before));

        const std::vector<DeltaRecord> delta = log.delta(rows, fields);
        QCOMPARE(delta.size(), std::size_t(1));
        const DeltaRecord& r = delta[0];
        QCOMPARE(r.rowId(), quint64(7));
        QCOMPARE(r.fieldCount(), 3);
        QCOMPARE(r.fieldName(1), QStringLiteral("V"));
        QCOMPARE(r.fieldType(2), FieldType::DataSet);
        QCOMPARE(r.providerFlags(0), ProviderFlags(InKey | InWhere));
        QCOMPARE(r.oldValue(1), QVariant(10.5)); // the Field::value() form, not scaled units
        QCOMPARE(r.newValue(1), QVariant(-0.05));
        // isChanged compares field by field: ID kept its value and V did not.
        QVERIFY(!r.isChanged(0));
        QVERIFY(r.isChanged(1));
    }
};

QTEST_GUILESS_MAIN(TestDataSetChangeLog)
#include "tst_datasetchangelog.moc"
