/*
 * Tests DataSetModel, the item model that presents a ClientDataSet to views. lots builds a dataset
 * with one hidden field and three records. Most tests wrap the model in QAbstractItemModelTester,
 * which checks every model signal for consistency. The tests check displayed text, alignment,
 * colours, how the model follows dataset edits, sorting, and syncing the current row both ways.
 * They also check that models are detached from their dataset. initTestCase sets the pt_BR locale
 * once, because the expected formatted text depends on it.
 */
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "data/DataSetRoutines.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// OCULTO is hidden, so the model shows three columns. Each record gives values for only the first
// three fields, and the third leaves DATA_CL null to check empty display.
std::unique_ptr<ClientDataSet> lots() {
    auto ds = std::make_unique<ClientDataSet>();
    ds->setObjectName(QStringLiteral("cdsPesq"));
    ds->addField(QStringLiteral("ID_CL"), FieldType::Integer)->setDisplayFormat(QStringLiteral("0000"));
    ds->field(0)->setDisplayLabel(QStringLiteral("Código"));
    ds->addField(QStringLiteral("DESCRICAO_CL"), FieldType::String, 100)->setDisplayLabel(QStringLiteral("Descrição"));
    ds->addField(QStringLiteral("DATA_CL"), FieldType::DateTime)->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    ds->addField(QStringLiteral("OCULTO"), FieldType::String)->setVisible(false);
    ds->createDataSet();
    ds->appendRecord({7, QStringLiteral("Sétimo"), QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
    ds->appendRecord({12, QStringLiteral("Décimo segundo"), QDateTime(QDate(2024, 3, 6), QTime(11, 0))});
    ds->appendRecord({3, QStringLiteral("Terceiro"), QVariant()});
    return ds;
}

// Reads the display-role text of one cell.
QString cell(const DataSetModel& model, int row, int column) { return model.index(row, column).data().toString(); }

} // namespace

class TestDataSetModel : public QObject {
    Q_OBJECT

private slots:
    // This must be set before any model formats values, since the date and number expectations
    // below assume the pt_BR locale.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }

    void showsVisibleFieldsWithLabelsFormatsAndAlignment() {
        auto ds = lots();
        DataSetModel model(ds.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        // DATA_CL has no display label, so its header falls back to the field name.
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("DATA_CL"));
        // The "0000" display format pads 7 to "0007", while ValueRole still returns the raw 7.
        QCOMPARE(cell(model, 0, 0), QStringLiteral("0007"));
        QCOMPARE(cell(model, 1, 1), QStringLiteral("Décimo segundo"));
        QCOMPARE(cell(model, 1, 2), QStringLiteral("06/03/2024"));
        QCOMPARE(cell(model, 2, 2), QString());
        QCOMPARE(model.index(0, 0).data(DataSetModel::ValueRole).toInt(), 7);
        // Only the horizontal bits are compared: the integer column aligns right and the string
        // column aligns left.
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }

    void rowColours() {
        auto ds = lots();
        DataSetModel model(ds.get());
        const QColor alternate(230, 255, 255);
        // The alternate colour goes on odd rows only, so row 0 has no background and row 1 has the
        // alternate one.
        model.setAlternateRowColor(alternate);
        QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), alternate);
        // The callback sets only the colours it chooses. Row 1 gets a red foreground and keeps the
        // alternate background, and row 2 is even, so its yellow background comes from the
        // callback alone.
        model.setRowColors([](const DataRow& row) {
            DataSetModel::RowColors colors;
            if (row.value(QStringLiteral("ID_CL")).toInt() == 12)
                colors.foreground = Qt::red;
            if (row.value(QStringLiteral("ID_CL")).toInt() == 3)
                colors.background = Qt::yellow;
            return colors;
        });
        QCOMPARE(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), alternate);
        QCOMPARE(model.index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    }

    // Every kind of change the screens make, under the model tester's checks.
    void followsEveryDataSetChange() {
        auto ds = lots();
        DataSetModel model(ds.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ds->appendRecord({20, QStringLiteral("Novo")});
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(cell(model, 3, 0), QStringLiteral("0020"));
        ds->first();
        // The row is inserted at the top, so the model must report an insertion at row 0 rather
        // than an append.
        ds->insert();
        ds->setValue(0, 1);
        ds->post();
        QCOMPARE(cell(model, 0, 0), QStringLiteral("0001"));
        // Sorting on ID_CL gives 1, 3, 7, 12, 20, which puts 20 at row 4.
        ds->setIndexFieldNames(QStringLiteral("ID_CL"));
        QCOMPARE(cell(model, 4, 0), QStringLiteral("0020"));
        ds->locate(QStringLiteral("ID_CL"), 20);
        ds->edit();
        ds->setValue(0, 2); // moves from the end to the second place
        ds->post();
        QCOMPARE(cell(model, 1, 0), QStringLiteral("0002"));
        ds->edit();
        ds->setValue(1, QStringLiteral("Mudado")); // stays in place
        ds->post();
        QCOMPARE(cell(model, 1, 1), QStringLiteral("Mudado"));
        // This removes the current row, which is the one just edited, leaving four rows.
        ds->remove();
        QCOMPARE(model.rowCount(), 4);
        // Only IDs 7 and 12 are above 5.
        ds->setFilter([](const DataRow& r) { return r.value(0).toInt() > 5; });
        ds->setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        // Changes made while controls are disabled reach the model once enableControls is called,
        // giving 1, 3, 7, 12 and 30 in all.
        ds->disableControls();
        ds->setFiltered(false);
        ds->appendRecord({30});
        ds->enableControls();
        QCOMPARE(model.rowCount(), 5);
        // Hiding a field removes its column from the model.
        ds->field(1)->setVisible(false);
        QCOMPARE(model.columnCount(), 2);
        // Resetting, closing and recreating the dataset must each leave the model's row count
        // consistent with the dataset.
        ResetClientDataSet(*ds);
        QCOMPARE(model.rowCount(), 0);
        ds->close();
        QCOMPARE(model.rowCount(), 0);
        ds->createDataSet();
        ds->appendRecord({5});
        QCOMPARE(model.rowCount(), 1);
    }

    // Moving the current row in either the model or the dataset moves the other and emits
    // currentRowChanged with the new row.
    void currentRowFollowsBothWays() {
        auto ds = lots();
        DataSetModel model(ds.get());
        QSignalSpy moved(&model, &DataSetModel::currentRowChanged);
        model.setCurrentRow(1);
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(moved.count(), 1);
        ds->first();
        QCOMPARE(moved.last().at(0).toInt(), 0);
        QCOMPARE(model.currentRow(), 0);
        model.setCurrentRow(99); // out of range: ignored
        QCOMPARE(ds->currentRow(), 0);
    }

    // sort does nothing until sorting is enabled, so the first call leaves ID 7 first. After that,
    // ascending order starts at 3 and descending order at 12.
    void titleClickSortsOnlyWhenAsked() {
        auto ds = lots();
        DataSetModel model(ds.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(cell(model, 0, 0), QStringLiteral("0007"));
        model.setSortingEnabled(true);
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(cell(model, 0, 0), QStringLiteral("0003"));
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(cell(model, 0, 0), QStringLiteral("0012"));
    }

    // DetachDataControls is expected to reach models among its argument's descendants, including
    // grandchildren such as inner under panel. After it, each model has no dataset and shows no
    // rows. The test also calls it with nullptr and expects that call to return normally.
    void detachingCutsModelsFromTheirDataSets() {
        QObject form;
        auto ds = lots();
        auto* model = new DataSetModel(ds.get(), &form);
        QObject panel(&form);
        auto* inner = new DataSetModel(ds.get());
        inner->setParent(&panel);
        DetachDataControls(&form);
        QCOMPARE(model->dataSet(), nullptr);
        QCOMPARE(inner->dataSet(), nullptr);
        QCOMPARE(model->rowCount(), 0);
        ds->appendRecord({40}); // no model reacts any more
        DetachDataControls(nullptr);

        // A dataset freed under a model leaves it empty, not dangling.
        DataSetModel orphan(ds.get());
        ds.reset();
        QCOMPARE(orphan.rowCount(), 0);
        QCOMPARE(orphan.columnCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
