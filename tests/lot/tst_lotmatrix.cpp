// The live size matrix: after any run of scans and removals it holds exactly what the box
// summary (F6) builds from scratch, and it exports what it shows.
#include "lot/LotSite.h"

#include "common/ScriptedMessages.h"
#include "data/ClientDataSet.h"
#include "lot/LotSizeMatrix.h"
#include "lot/LoteCxUnitData.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every (group, size) count of the summary as "PROD/PADRON/MARCA size=count", sorted.
QStringList summaryCells(TLoteCxUnitData& data) {
    QStringList cells;
    // BuildSummary refills the two summary sets from scratch, so it must run before either is
    // read; the matrix never feeds it.
    data.BuildSummary();
    ClientDataSet& groups = *data.cdsResEtiq();
    ClientDataSet& sizes = *data.cdsResEtiqGrade();
    // The sizes set is rewound for each group row and read to its end, giving one cell per size
    // row under that group.
    for (groups.first(); !groups.eof(); groups.next()) {
        const QString group = groups.value("PROD").toString() + '/' + groups.value("PADRON").toString() + '/' +
                              groups.value("DESC_MARCA").toString();
        for (sizes.first(); !sizes.eof(); sizes.next())
            cells << group + ' ' + sizes.value("TAM").toString() + '=' + sizes.value("QTDE").toString();
    }
    // Sorting lets the matrix and the summary be compared whatever order their rows and columns
    // come in.
    cells.sort();
    return cells;
}

// Reads the model only through index() and data(), as a view would, so what is checked is what the
// matrix shows.
QStringList matrixCells(const LotSizeMatrix& matrix) {
    QStringList cells;
    for (int row = 0; row < matrix.groupCount(); ++row) {
        // Columns 1 to sizes().size() hold counts; column 0 is the group label and the column
        // after the last size holds totals, so neither is read here.
        for (int column = 1; column <= matrix.sizes().size(); ++column) {
            const QString count = matrix.index(row, column).data().toString();
            // An empty cell means no box of that size in the group and yields no entry.
            if (!count.isEmpty())
                cells << matrix.index(row, 0).data().toString().replace(QStringLiteral(" / "), QStringLiteral("/")) +
                             ' ' + matrix.sizes().at(column - 1) + '=' + count;
        }
    }
    cells.sort();
    return cells;
}

} // namespace

class TestLotMatrix : public QObject {
    Q_OBJECT

private slots:
    // Random scans (accepted, repeated, unknown) and removals, checked against the summary at
    // every step; the row and column totals add up.
    void followsTheSummary_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << quint32(1);
        QTest::newRow("seed 7") << quint32(7);
    }
    void followsTheSummary() {
        QFETCH(quint32, seed);
        ScriptedMessages msgs;
        LotSite site;
        // A seeded generator replays the same scans and removals for each data row.
        QRandomGenerator random(seed);
        const QStringList sizes{"33", "34", "35", "9", "10", "40"};
        for (qint64 code = 2001; code <= 2060; ++code) {
            TestBox box(code);
            box.prod = random.bounded(2) ? QStringLiteral("P1") : QStringLiteral("P2");
            box.padron = QStringLiteral("V1");
            // bounded(1, 3) yields 1 or 2, so with P1 or P2 there are at most four groups.
            box.marca = QStringLiteral("M%1").arg(random.bounded(1, 3));
            box.tam = sizes.at(random.bounded(sizes.size()));
            site.addBox(box);
        }
        // Opening a stored lot of three boxes means the matrix is first filled by a load rather
        // than by scans.
        site.addLot(60, QStringLiteral("Guardado"), site.serverNow(), {2001, 2002, 2003});
        auto data = site.makeData();
        // The tester is attached before OpenLot, so every change signal from the open and from
        // each step is checked for consistency.
        QAbstractItemModelTester tester(&data->sizeMatrix(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        data->OpenLot(60);
        QCOMPARE(matrixCells(data->sizeMatrix()), summaryCells(*data));
        for (int step = 0; step < 120; ++step) {
            // About one step in four removes a random row, but only when the lot has one.
            if (random.bounded(4) == 0 && data->BoxCount() > 0) {
                data->cdsLoteCxUnitItens()->moveTo(random.bounded(data->BoxCount()));
                QVERIFY(data->DeleteSelectedBox());
            } else {
                // bounded(62) yields 0 to 61, so the codes run from 2001 to 2062; repeated codes
                // are scanned again and their outcome is not checked.
                data->ProcessScan(QString::number(2001 + random.bounded(62))); // 2061, 2062: unknown
            }
            QCOMPARE(matrixCells(data->sizeMatrix()), summaryCells(*data));
            QCOMPARE(data->sizeMatrix().total(), data->BoxCount());
        }
        const LotSizeMatrix& matrix = data->sizeMatrix();
        // The last row and the last column hold the totals.
        const int totalsRow = matrix.rowCount() - 1;
        const int totalsColumn = matrix.columnCount() - 1;
        int sum = 0;
        for (int row = 0; row < totalsRow; ++row)
            sum += matrix.index(row, totalsColumn).data().toInt();
        QCOMPARE(sum, data->BoxCount());
        for (int column = 1; column < totalsColumn; ++column) {
            int columnSum = 0;
            for (int row = 0; row < totalsRow; ++row)
                columnSum += matrix.index(row, column).data().toInt();
            QCOMPARE(matrix.index(totalsRow, column).data().toInt(), columnSum);
        }
        // Another lot starts empty.
        data->NewLot();
        // The lot is empty, yet rowCount is 1: the totals row stays.
        QCOMPARE(matrix.groupCount(), 0);
        QCOMPARE(matrix.rowCount(), 1);
    }

    void exports() {
        ScriptedMessages msgs;
        LotSite site;
        // Box a keeps the defaults; b differs only in size, so a and b share a group; c's brand
        // holds the CSV separator.
        TestBox a(3001), b(3002), c(3003);
        b.tam = QStringLiteral("35");
        c.marca = QStringLiteral("M;2");
        for (const TestBox& box : {a, b, c})
            site.addBox(box);
        auto data = site.makeData();
        data->NewLot();
        for (const char* code : {"3001", "3002", "3003"})
            QVERIFY(data->ProcessScan(QLatin1String(code)).accepted());
        const QByteArray csv = data->sizeMatrix().ToCsv();
        // The three bytes are the UTF-8 byte order mark.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF")); // spreadsheets read it as UTF-8
        // Fields are split by ';' and lines end in CRLF; a field holding ';' is quoted, and a
        // missing count is an empty field.
        QCOMPARE(QString::fromUtf8(csv.mid(3)),
                 QStringLiteral("Produto / Padroniz. / Marca;34;35;Total\r\n"
                                "P1 / V1 / M1;1;1;2\r\n"
                                "\"P1 / V1 / M;2\";1;;1\r\n"
                                "Total;2;1;3\r\n"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grade.xlsx"));
        QString error;
        QVERIFY2(data->sizeMatrix().SaveXlsx(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK")); // a zip package, as every XLSX
        // A path under folders that do not exist must fail and fill in the error text.
        QVERIFY(!data->sizeMatrix().SaveXlsx(dir.filePath(QStringLiteral("nao/existe/grade.xlsx")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLotMatrix)
#include "tst_lotmatrix.moc"
