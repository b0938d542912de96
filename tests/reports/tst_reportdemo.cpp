// The demo site's templates (db/demo-reports.sql) through the report manager over a fixed lot:
// each laid out page is compared with its golden dump (QV_UPDATE_GOLDEN=1 rewrites them), and
// the stored templates are the files of resources/reports/demo.
#include "data/ClientDataSet.h"
#include "data/SqlConnection.h"
#include "reports/DFastReport.h"
#include "reports/ModalDriver.h"
#include "reports/ReportTestFiles.h"
#include "reports/engine/CsvDataSetLoader.h"
#include "reports/engine/ReportEngine.h"
#include "reports/frxDBDataset.h"

#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"

#include <QFile>
#include <QtTest>
#include <map>

namespace {

// The lot screen's datasets as F7 hands them over: the lot, its boxes and the size summary
// (groups with their sizes nested, as F6 builds it).
struct LotScreen {
    LotScreen() {
        // lot and items are filled from the CSV fixtures. groups and sizes are built here from the
        // items instead, as a summary of them.
        const QString fx = QStringLiteral(QV_REPORT_TEST_DIR "/fixtures/");
        lot = new ClientDataSet(&window);
        qv::report::CsvDataSetLoader::load(fx + QStringLiteral("lote.csv"), *lot);
        items = new ClientDataSet(&window);
        qv::report::CsvDataSetLoader::load(fx + QStringLiteral("loteitens.csv"), *items);
        groups = new ClientDataSet(&window);
        for (const char* f : {"PROD", "DESC_PROD", "PADRON", "DESC_PADRON", "DESC_MARCA"})
            groups->addField(QString::fromLatin1(f), FieldType::String, 60);
        // GRADE is a nested dataset field. sizes is bound to it before groups->createDataSet, so
        // each group record can carry its own size rows.
        groups->addField(QStringLiteral("GRADE"), FieldType::DataSet);
        sizes = new ClientDataSet(&window);
        sizes->addField(QStringLiteral("TAM"), FieldType::String, 5);
        sizes->addField(QStringLiteral("QTDE"), FieldType::Integer);
        sizes->setDataSetField(groups, QStringLiteral("GRADE"));
        groups->createDataSet();
        // Items are counted per size under a key of PROD, PADRON and DESC_MARCA. Because std::map
        // sorts, groups and sizes come out in key order. For example, three items of one key with
        // TAM 35, 35 and 36 give the counts {35: 2, 36: 1}.
        std::map<QStringList, std::map<QString, int>> summary;
        std::map<QStringList, QStringList> descriptions;
        for (int r = 0; r < items->recordCount(); ++r) {
            const DataRow row = items->rowAt(r);
            auto text = [&](const char* f) { return row.value(QString::fromLatin1(f)).toString(); };
            const QStringList key{text("PROD"), text("PADRON"), text("DESC_MARCA")};
            ++summary[key][text("TAM")];
            // emplace keeps only the first item's descriptions for each key. Later items with the
            // same key are ignored here.
            descriptions.emplace(key, QStringList{text("DESC_PROD"), text("DESC_PADRON")});
        }
        for (const auto& [key, counts] : summary) {
            // Each group's size rows are appended right after that group's own record. The tuple
            // order follows the addField order: PROD, DESC_PROD, PADRON, DESC_PADRON, DESC_MARCA.
            groups->appendRecord({key[0], descriptions[key][0], key[1], descriptions[key][1], key[2]});
            for (const auto& [size, count] : counts)
                sizes->appendRecord({size, count});
        }
        // After the appends the cursor sits on the last group, so it is moved back to the first
        // one.
        groups->first();
        // These are the dataset names the templates refer to. lot is not registered here; the test
        // hands it to the manager as the main dataset.
        new TfrxDBDataset(QStringLiteral("frxLoteCxUnitItens"), items, &window);
        new TfrxDBDataset(QStringLiteral("frxResEtiq"), groups, &window);
        new TfrxDBDataset(QStringLiteral("frxResEtiqGrade"), sizes, &window);
    }

    // window is the parent of every dataset and TfrxDBDataset, so they all go away with the
    // LotScreen. The pointers below do not own anything.
    QWidget window;
    ClientDataSet* lot;
    ClientDataSet* items;
    ClientDataSet* groups;
    ClientDataSet* sizes;
};

} // namespace

class TestReportDemo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SistemaFolder> folder_;
    std::unique_ptr<TSistema> sistema_;

private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(testSourceDir() + QStringLiteral("/db/demo-reports.sql"));
        folder_ = std::make_unique<SistemaFolder>();
        // The folder's configuration carries a company code. NOME_EMPRESA is then inserted through
        // the station's own main connection.
        folder_->writeStandard(db_->connectionString(), QStringLiteral("[CodigoDaEmpresa]\nCodEmpresa=7\n"));
        sistema_ = folder_->build();
        sistema_->CreateConnections();
        sistema_->ConfigureConnections();
        sistema_->MainConnection()->execute(QStringLiteral(
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONFIG_RELATORIOS', 'NOME_EMPRESA', "
            "'CALÇADOS SERRA AZUL LTDA')"));
    }

    void storedTemplatesAreTheResourceFiles_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::newRow("base") << 901 << QStringLiteral("RelatorioBase2.xml");
        QTest::newRow("lot") << 902 << QStringLiteral("LoteCxUnit-lista.xml");
        QTest::newRow("summary") << 903 << QStringLiteral("LoteCxUnit-resumo.xml");
        QTest::newRow("ordered") << 904 << QStringLiteral("LoteCxUnit-ordenado.xml");
    }
    // The stored template is compared byte for byte with the resource file. An unreadable file
    // reads as empty, so the comparison fails instead of passing.
    void storedTemplatesAreTheResourceFiles() {
        QFETCH(int, code);
        QFETCH(QString, file);
        const QByteArray stored =
            sistema_->MainConnection()
                ->selectValue(QStringLiteral("select ARQUIVO_RP from REPORTS where CODIGO_RP = :C"),
                              {{QStringLiteral("C"), code}})
                .toByteArray();
        QCOMPARE(stored, readTestFile(testSourceDir() + QStringLiteral("/resources/reports/demo/") + file));
    }

    // kind is the SortKind the manager must report while showing the report. Only code 904 expects
    // TD; the others expect SO.
    void demoTemplatesOverAFixedLot_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("kind");
        QTest::newRow("demo-lista") << 902 << QStringLiteral("SO");
        QTest::newRow("demo-resumo") << 903 << QStringLiteral("SO");
        QTest::newRow("demo-ordenado") << 904 << QStringLiteral("TD");
    }
    void demoTemplatesOverAFixedLot() {
        QFETCH(int, code);
        QFETCH(QString, kind);
        LotScreen screen;
        TdmFastReport manager(*sistema_, &screen.window);
        manager.setMainDataSet(screen.lot);
        manager.Title = QStringLiteral("LOTE DE CAIXA UNITÁRIA");
        manager.FormName = QStringLiteral("frmLoteCxUnit");
        QString dump;
        QStringList listed;
        // The display is replaced by a dump of the prepared pages. The clock and the pt-BR locale
        // are fixed so the dump matches the golden file on every run. A failing QCOMPARE here
        // leaves only this lambda but still marks the test as failed.
        manager.setShowReport([&](qv::report::ReportEngine& engine, QWidget*) {
            QCOMPARE(manager.SortKind(), kind);
            engine.setNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
            engine.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
            dump = qv::report::dumpDocument(engine.prepare());
        });
        ModalDriver driver;
        // The first step picks the template by code and records the listed descriptions. The
        // second closes the next selection window with code 0. Any other modal window is closed by
        // the driver and noted in unexpected.
        driver.add(ModalDriver::chooseTemplate(code, &listed));
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        manager.Print();
        // Printing must not raise any message box.
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("Caixas em ordem escolhida"), QStringLiteral("Lote de caixas"),
                              QStringLiteral("Resumo por tamanho")}));
        QVERIFY(!dump.isEmpty());
        QVERIFY(!dump.contains(QStringLiteral("#ERRO")));
        // The golden file is named after the data tag, e.g. demo-lista gives
        // golden/demo-lista.dump.
        const QString golden = QStringLiteral(QV_REPORT_TEST_DIR "/golden/%1.dump")
                                   .arg(QString::fromLatin1(QTest::currentDataTag()));
        // When rewriting, the test returns before comparing, so it passes with whatever it wrote.
        if (qgetenv("QV_UPDATE_GOLDEN") == "1") {
            QFile f(golden);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(dump.toUtf8());
            return;
        }
        // A missing golden file reads as empty, and the dump was checked to be non-empty above, so
        // this fails.
        QCOMPARE(dump, QString::fromUtf8(readTestFile(golden)));
    }
};

QTEST_MAIN(TestReportDemo)
#include "tst_reportdemo.moc"
