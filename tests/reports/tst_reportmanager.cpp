// The report manager against a fresh database: the selection and its warnings, the print loop,
// variables and script functions, base templates, the sort kinds with their orders applied
// during the report and put back after it (named index, current row, data sources), and a
// template deleted by another station between listing and loading.
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "kit/uMDButton.h"
#include "reports/DFastReport.h"
#include "reports/FSelecRel.h"
#include "reports/ModalDriver.h"
#include "reports/ReportManagerSite.h"
#include "reports/ReportStore.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/frxDBDataset.h"
#include "reports/preview/ReportPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTableView>
#include <QtTest>

using qv::report::ReportEngine;

namespace {

// A screen with a main dataset, one report dataset and a grid over each.
struct Screen {
    // Builds a form-like window. Both datasets and both models are its children, so they are
    // destroyed with it at the end of each test.
    Screen() {
        window.setObjectName(QStringLiteral("frmTeste"));
        main = new ClientDataSet(&window);
        main->setObjectName(QStringLiteral("cdsPrincipal"));
        main->addField(QStringLiteral("ID"), FieldType::Integer);
        main->addField(QStringLiteral("DESC_PROD"), FieldType::String, 40);
        main->addField(QStringLiteral("TAM"), FieldType::String, 5);
        main->createDataSet();
        // Two products repeat (Bota, Sapato), so sorting on DESC_PROD alone leaves ties that TAM
        // must break.
        const QList<QVariantList> rows{{1, QStringLiteral("Bota"), QStringLiteral("35")},
                                       {2, QStringLiteral("Sapato"), QStringLiteral("34")},
                                       {3, QStringLiteral("Bota"), QStringLiteral("37")},
                                       {4, QStringLiteral("Chinelo"), QStringLiteral("40")},
                                       {5, QStringLiteral("Sapato"), QStringLiteral("39")}};
        for (const QVariantList& r : rows)
            main->appendRecord(r);
        items = new ClientDataSet(&window);
        items->setObjectName(QStringLiteral("cdsItens"));
        items->addField(QStringLiteral("COD"), FieldType::Integer);
        items->addField(QStringLiteral("NOME"), FieldType::String, 20);
        items->createDataSet();
        for (int i = 1; i <= 4; ++i)
            items->appendRecord({i, QStringLiteral("item %1").arg(5 - i)});
        // Registers the items dataset under the report name frxItens, the name that the stored
        // orders use.
        new TfrxDBDataset(QStringLiteral("frxItens"), items, &window);
        mainSource = new DataSetModel(main, &window);
        mainSource->setObjectName(QStringLiteral("dsPrincipal"));
        itemsSource = new DataSetModel(items, &window);
        itemsSource->setObjectName(QStringLiteral("dsItens"));
    }

    // Reads the field by row position, so the list shows the order the dataset's active index or
    // sort gives at that moment.
    static QStringList column(ClientDataSet* ds, const QString& field) {
        QStringList values;
        for (int r = 0; r < ds->recordCount(); ++r)
            values << ds->rowAt(r).value(field).toString();
        return values;
    }

    QWidget window;
    ClientDataSet* main = nullptr;
    ClientDataSet* items = nullptr;
    DataSetModel* mainSource = nullptr;
    DataSetModel* itemsSource = nullptr;
};

QByteArray reportXml(const QString& dialogPage = {}, const QString& rootAttributes = {}) {
    // %1 lands inside the report tag (for example an inherits attribute) and %2 just before the
    // page (a dialog page). The title joins four variables with "|", so a missing one still shows
    // as an empty slot.
    return QStringLiteral(R"(<report name="Teste"%1>
  %2
  <page name="Page1">
    <band type="reportTitle" name="Titulo" height="10">
      <text name="mmTitulo" x="0" y="0" width="190" height="5">[TITULO_RELATORIO]|[NOME_EMPRESA]|[COD_EMPRESA]|[CODIGO_RELATORIO]</text>
      <text name="mmFuncoes" x="0" y="5" width="190" height="5">[SubstituiCaracterString('a-b-c', '-', '/')] [RemoveCaracterString('a-b-c', '-')]</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="frxDBDataset1" height="5">
      <text name="mmLinha" x="0" y="0" width="190" height="5">[frxDBDataset1."DESC_PROD"] [frxDBDataset1."TAM"]</text>
    </band>
  </page>
</report>)")
        .arg(rootAttributes, dialogPage)
        .toUtf8();
}

// The tests expect sort kind "TD" when the cbListaDB combo box is present and "OP" without it. The
// template with no sort page gives "SO".
QString sortPage(bool perDataSet) {
    return QStringLiteral(R"(<dialogPage name="dpOrdenacao" caption="Ordem">
    %1<listBox name="listDisp" x="8" y="36" width="150" height="150"/>
    <listBox name="listSelec" x="200" y="36" width="150" height="150"/>
    <button name="sbUp" x="160" y="60" width="32" height="24" text="^"/>
    <button name="sbDown" x="160" y="90" width="32" height="24" text="v"/>
    <checkBox name="cbOrdenarDecrescente" x="8" y="190" width="150" height="20" text="Decrescente"/>
    <button name="btnOk" x="270" y="200" width="80" height="26" text="OK" modalResult="ok"/>
  </dialogPage>)")
        .arg(perDataSet
                 ? QStringLiteral(R"(<comboBox name="cbListaDB" x="8" y="8" width="340" height="24"/>)")
                 : QString());
}

// The texts of the laid-out first page.
QStringList pageTexts(ReportEngine& engine) {
    // Lays the report out and keeps only the non-empty texts of the first page. A document with no
    // pages gives an empty list.
    QStringList texts;
    const auto doc = engine.prepare();
    if (!doc.pages.empty())
        for (const auto& item : doc.pages.front().items)
            if (!item.text.isEmpty())
                texts << item.text;
    return texts;
}

// Builds one REPORTS row for the site. padrao defaults to 0, and order holds a stored sort such as
// "DESC_PROD;TAM @DESC", fields split by ";".
ReportManagerSite::Template tpl(int code, const QString& description, const QString& form,
                                const QByteArray& xml, int padrao = 0, const QString& order = {},
                                const QString& fileName = {}) {
    ReportManagerSite::Template t;
    t.code = code;
    t.description = description;
    t.form = form;
    t.xml = xml;
    t.padrao = padrao;
    t.order = order;
    t.fileName = fileName;
    return t;
}

// A snapshot of the screen and the manager, taken at the moment the report would be shown, while
// any sort is still in effect.
struct Shown {
    int code = 0;
    QString kind;
    QStringList mainOrder;
    QStringList itemsOrder;
    bool mainDetached = false;
    bool frozen = false;
    QStringList texts;
};

} // namespace

class TestReportManager : public QObject {
    Q_OBJECT

private:
    // Created once for the whole run and cleared before each test, so every test starts with no
    // templates, orders or params.
    std::unique_ptr<ReportManagerSite> site_;

    // A manager over the screen whose preview only records what it would show.
    std::unique_ptr<TdmFastReport> manager(Screen& screen, QList<Shown>& shown, bool layOut = false) {
        auto m = std::make_unique<TdmFastReport>(*site_->sistema, &screen.window);
        m->setMainDataSet(screen.main);
        // Title feeds TITULO_RELATORIO. Its apostrophe checks that values are not read as
        // expression literals.
        m->Title = QStringLiteral("Lote d'Água");
        m->FormName = QStringLiteral("frmTeste");
        // The raw pointer is safe inside the lambda because the lambda is stored in that same
        // manager. The screen and shown are captured by reference and must outlive it.
        TdmFastReport* raw = m.get();
        m->setShowReport([raw, &screen, &shown, layOut](ReportEngine& engine, QWidget*) {
            Shown s;
            s.code = raw->ReportCode();
            s.kind = raw->SortKind();
            s.mainOrder = Screen::column(screen.main, QStringLiteral("ID"));
            s.itemsOrder = Screen::column(screen.items, QStringLiteral("COD"));
            // The grid counts as cut off when its model no longer points to any dataset.
            s.mainDetached = !screen.mainSource->dataSet();
            s.frozen = !screen.window.updatesEnabled();
            if (layOut)
                s.texts = pageTexts(engine);
            shown << s;
        });
        return m;
    }

private slots:
    void initTestCase() { site_ = std::make_unique<ReportManagerSite>(); }
    void init() { site_->clear(); }

    // Each row causes exactly one warning and no selection window: an empty form name, or a form
    // with no templates.
    void warnsWithoutFormOrTemplates_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no form name")
            << QString() << QStringLiteral("DMFastReport: Formulário de origem não informado");
        QTest::newRow("no template for the form")
            << QStringLiteral("frmOutro")
            << QStringLiteral(
                   "DMFastReport: Não existe nenhum relatório configurado para o formulário \"frmOutro\".");
    }
    void warnsWithoutFormOrTemplates() {
        QFETCH(QString, form);
        QFETCH(QString, warning);
        // The template exists for frmTeste, so the "frmOutro" row fails only because of the form
        // name.
        site_->addTemplate(tpl(1, QStringLiteral("Lista"), QStringLiteral("frmTeste"), reportXml()));
        Screen screen;
        QList<Shown> shown;
        auto m = manager(screen, shown);
        m->FormName = form;
        // Both the message boxes and the modal windows are scripted for the life of these objects.
        // An unexpected modal is recorded, not shown.
        ScriptedMessages boxes;
        ModalDriver driver;
        m->Print();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, MessageKind::Warning);
        QCOMPARE(boxes.lastText(), warning);
        QVERIFY(shown.isEmpty());
        QVERIFY(driver.unexpected.isEmpty()); // no selection was offered
    }

    void listsByDescriptionAndLoopsUntilClosed() {
        site_->addTemplate(tpl(7, QStringLiteral("Zeta"), QStringLiteral("frmTeste"), reportXml()));
        // The padrao values are 0 for Zeta, 1 for Alfa and 2 for Meio, to test how the grid shows
        // each.
        site_->addTemplate(tpl(3, QStringLiteral("Alfa"), QStringLiteral("frmTeste"), reportXml(), 1));
        site_->addTemplate(tpl(5, QStringLiteral("Meio"), QStringLiteral("frmTeste"), reportXml(), 2));
        // Template 9 belongs to another form and must not be listed.
        site_->addTemplate(tpl(9, QStringLiteral("De outra tela"), QStringLiteral("frmOutra"), reportXml()));
        site_->setParam(QStringLiteral("NOME_EMPRESA"), QStringLiteral("Calçados O'Brien"));
        Screen screen;
        QList<Shown> shown;
        auto m = manager(screen, shown, true);
        QStringList seen;
        QString padrao[3];
        ModalDriver driver;
        driver.add([&](QWidget* modal) {
            auto* selection = qobject_cast<TfrmFastRepSelec*>(modal);
            if (!selection)
                return false;
            QAbstractItemModel* grid = selection->grid()->model();
            // padrao is read from the grid's last column.
            const int padraoColumn = grid->columnCount() - 1;
            for (int r = 0; r < 3; ++r)
                padrao[r] = grid->index(r, padraoColumn).data().toString();
            // The first pass picks template 5 and records the descriptions offered. The next
            // handlers pick 3 and then 0, and 0 ends the print loop.
            return ModalDriver::chooseTemplate(5, &seen)(modal);
        });
        driver.add(ModalDriver::chooseTemplate(3));
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        m->Print();
        QCOMPARE(seen, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Meio"), QStringLiteral("Zeta")}));
        QCOMPARE(padrao[0], QStringLiteral("1 - Sim"));
        QCOMPARE(padrao[1], QString()); // 2 is neither
        QCOMPARE(padrao[2], QStringLiteral("0 - Não"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].code, 5);
        QCOMPARE(shown[1].code, 3);
        QCOMPARE(shown[0].kind, QStringLiteral("SO"));
        // No sort page: the datasets print as they are, the grids stay attached.
        QCOMPARE(shown[0].mainOrder, (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(!shown[0].mainDetached);
        QVERIFY(shown[0].frozen); // the screen does not repaint while the report runs
        QVERIFY(screen.window.updatesEnabled());
        // Values, not literals: the quotes in the title and the company name print as they are.
        QVERIFY2(shown[0].texts.contains(QStringLiteral("Lote d'Água|Calçados O'Brien||5")),
                 qPrintable(shown[0].texts.join(u'\n')));
        // The script functions: SubstituiCaracterString turns 'a-b-c' into a/b/c, and
        // RemoveCaracterString with '-' gives abc.
        QVERIFY(shown[0].texts.contains(QStringLiteral("a/b/c abc")));
        QVERIFY(driver.done());
        QVERIFY(driver.unexpected.isEmpty());
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(m->ReportCode(), 0); // the last pass chose nothing
    }

    void vanishedTemplateIsOfferedAgain() {
        site_->addTemplate(tpl(11, QStringLiteral("Some"), QStringLiteral("frmTeste"), reportXml()));
        site_->addTemplate(tpl(12, QStringLiteral("Fica"), QStringLiteral("frmTeste"), reportXml()));
        Screen screen;
        QList<Shown> shown;
        auto m = manager(screen, shown);
        // A first template that loads, so the engine holds something it could print.
        QVERIFY(m->LoadTemplate(12));
        QStringList second;
        ModalDriver driver;
        driver.add([&](QWidget* modal) {
            if (!qobject_cast<TfrmFastRepSelec*>(modal))
                return false;
            // Deletes template 11 while its row is still on the selection screen, so choosing it
            // must fail at load time.
            site_->run(QStringLiteral("delete from REPORTS where CODIGO_RP = 11")); // another station
            return ModalDriver::chooseTemplate(11)(modal);
        });
        driver.add(ModalDriver::chooseTemplate(0, &second));
        ScriptedMessages boxes;
        m->Print();
        QVERIFY(shown.isEmpty());
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, MessageKind::Warning);
        // The warning must name the missing code. After it, the selection is offered again and
        // lists only "Fica".
        QVERIFY(boxes.lastText().contains(QStringLiteral("11")));
        QCOMPARE(second, QStringList{QStringLiteral("Fica")});
        QVERIFY(driver.unexpected.isEmpty());
    }

    void inheritedTemplateLoadsTheConfiguredBase_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expectedBase");
        QTest::newRow("default base") << QString() << QStringLiteral("mmBase2");
        QTest::newRow("configured base") << QStringLiteral("Outra.fr3") << QStringLiteral("mmOutra");
    }
    void inheritedTemplateLoadsTheConfiguredBase() {
        QFETCH(QString, configured);
        QFETCH(QString, expectedBase);
        // Each base template differs only in its footer object's name, which shows which base was
        // merged.
        auto base = [](const char* object) {
            return QStringLiteral(R"(<report name="Base"><page name="Page1">
                <band type="pageFooter" name="Rodape" height="5"><text name="%1" x="0" y="0" width="50" height="5">base</text></band>
                </page></report>)")
                .arg(QLatin1String(object))
                .toUtf8();
        };
        site_->addTemplate(tpl(20, QStringLiteral("Base"), QStringLiteral("frmBase"), base("mmBase2"), 0, {},
                               QStringLiteral("RelatorioBase2.fr3")));
        site_->addTemplate(tpl(21, QStringLiteral("Outra"), QStringLiteral("frmBase"), base("mmOutra"), 0, {},
                               QStringLiteral("Outra.fr3")));
        site_->addTemplate(tpl(22, QStringLiteral("Filho"), QStringLiteral("frmTeste"),
                               reportXml({}, QStringLiteral(R"( inherits="QualquerNome.fr3")"))));
        if (!configured.isEmpty())
            site_->setParam(QStringLiteral("RELATORIO_BASE"), configured);
        Screen screen;
        QList<Shown> shown;
        auto m = manager(screen, shown);
        QVERIFY(m->LoadTemplate(22));
        const auto* footer = m->engine().reportTemplate()->band(QStringLiteral("Rodape"));
        QVERIFY(footer);
        QCOMPARE(footer->objects.front().name, expectedBase);
        // The merged template keeps the child's bands next to the base footer.
        QVERIFY(m->engine().reportTemplate()->band(QStringLiteral("MasterData1"))); // the child's own bands
    }

    // "OP": the template's order sorts the main dataset during the report; afterwards the
    // dataset has its own named index (descending), order and current row again.
    void mainOrderAppliedAndRestored() {
        site_->addTemplate(tpl(30, QStringLiteral("Por produto"), QStringLiteral("frmTeste"),
                               reportXml(sortPage(false)), 0, QStringLiteral("DESC_PROD;TAM @DESC")));
        Screen screen;
        // The descending idxTela gives the order 5, 4, 3, 2, 1, so moveTo(3) lands on the fourth
        // row, ID 2.
        screen.main->addIndex(QStringLiteral("idxTela"), QStringLiteral("ID"), ClientDataSet::Descending);
        screen.main->setIndexName(QStringLiteral("idxTela"));
        screen.main->moveTo(3); // ID 2
        const QStringList before = Screen::column(screen.main, QStringLiteral("ID"));
        QList<Shown> shown;
        auto m = manager(screen, shown);
        ModalDriver driver;
        driver.add(ModalDriver::chooseTemplate(30));
        driver.add(ModalDriver::chooseTemplate(0));
        m->Print();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, QStringLiteral("OP"));
        // Sapato 39, Sapato 34, Chinelo 40, Bota 37, Bota 35
        QCOMPARE(shown[0].mainOrder, (QStringList{"5", "2", "4", "3", "1"}));
        QCOMPARE(screen.main->indexName(), QStringLiteral("idxTela"));
        QCOMPARE(Screen::column(screen.main, QStringLiteral("ID")), before);
        QCOMPARE(screen.main->value(QStringLiteral("ID")).toInt(), 2);
        // The temporary idxRelatorio_ index built for the report is dropped afterwards.
        QVERIFY(!screen.main->indexNames().join(u',').contains(QStringLiteral("idxRelatorio_")));
    }

    // "TD": every listed dataset sorted by its stored order while the report runs, the screen's
    // grids cut off meanwhile; afterwards grids, orders and current rows as before.
    void storedOrdersPerDataSet() {
        site_->addTemplate(
            tpl(40, QStringLiteral("Por dataset"), QStringLiteral("frmTeste"), reportXml(sortPage(true))));
        // The orders are stored per report dataset name: frxDBDataset1 by TAM, frxItens by NOME.
        site_->addOrder(40, QStringLiteral("frxDBDataset1"), QStringLiteral("TAM"));
        site_->addOrder(40, QStringLiteral("frxItens"), QStringLiteral("NOME"));
        Screen screen;
        // The screen's own orders and current rows are set here, so the test can check they come
        // back.
        screen.items->setIndexFieldNames(QStringLiteral("COD"));
        screen.items->last();
        screen.main->moveTo(1);
        QList<Shown> shown;
        auto m = manager(screen, shown);
        ModalDriver driver;
        driver.add(ModalDriver::chooseTemplate(40));
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        m->Print();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, QStringLiteral("TD"));
        // TAM order 34, 35, 37, 39, 40 gives IDs 2, 1, 3, 5, 4.
        QCOMPARE(shown[0].mainOrder, (QStringList{"2", "1", "3", "5", "4"}));
        // NOME order gives COD 4, 3, 2, 1, because of the reversed item names.
        QCOMPARE(shown[0].itemsOrder, (QStringList{"4", "3", "2", "1"}));
        QVERIFY(shown[0].mainDetached);
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(screen.mainSource->dataSet(), screen.main);
        QCOMPARE(screen.itemsSource->dataSet(), screen.items);
        QCOMPARE(screen.items->indexFieldNames(), QStringLiteral("COD"));
        QCOMPARE(screen.items->value(QStringLiteral("COD")).toInt(), 4);
        // moveTo(1) with no index pointed at ID 2, and the same row must be current again after
        // the report.
        QCOMPARE(screen.main->value(QStringLiteral("ID")).toInt(), 2);
        QCOMPARE(screen.mainSource->currentRow(), 1);
        // The orders read for the template are kept in memory with the datasets' own ones.
        ClientDataSet& ord = *m->store().cdsRepOrd();
        QVERIFY(ord.locate(QStringLiteral("FRX_USER_NAME_RO"), QStringLiteral("frxItens")));
        // ORDEM_ORIG keeps the dataset's own order, COD, next to the stored one, so the screen's
        // order can be restored.
        QCOMPARE(ord.value(QStringLiteral("ORDEM_ORIG")).toString(), QStringLiteral("COD"));
    }

    void storedOrderWithMissingFieldPrintsUnsorted() {
        site_->addTemplate(
            tpl(50, QStringLiteral("Campo sumido"), QStringLiteral("frmTeste"), reportXml(sortPage(true))));
        // The stored order names a field the dataset lacks.
        site_->addOrder(50, QStringLiteral("frxDBDataset1"), QStringLiteral("NAO_EXISTE"));
        Screen screen;
        screen.main->setIndexFieldNames(QStringLiteral("DESC_PROD"));
        QList<Shown> shown;
        auto m = manager(screen, shown);
        ModalDriver driver;
        driver.add(ModalDriver::chooseTemplate(50));
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        m->Print();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, MessageKind::Error);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("Erro ao ordernar os campos \"NAO_EXISTE\" do \"frxDBDataset1\"."));
        QCOMPARE(shown.size(), 1);
        // Even the screen's DESC_PROD order is not in effect during the report: it would give 1,
        // 3, 4, 2, 5, but insertion order shows.
        QCOMPARE(shown[0].mainOrder, (QStringList{"1", "2", "3", "4", "5"})); // unsorted
        // The screen's own order is back after the report, despite the failed sort.
        QCOMPARE(screen.main->indexFieldNames(), QStringLiteral("DESC_PROD"));
    }

    // The real preview: the sort page shows the stored order of the first dataset, the operator
    // moves a field and confirms, the preview lays the report out and is closed.
    void sortPageThroughThePreview() {
        site_->addTemplate(
            tpl(60, QStringLiteral("Com página"), QStringLiteral("frmTeste"), reportXml(sortPage(true))));
        site_->addOrder(60, QStringLiteral("frxDBDataset1"), QStringLiteral("TAM @DESC"));
        Screen screen;
        // No setShowReport here: the real preview opens, so the driver handles it as a modal
        // window.
        auto m = std::make_unique<TdmFastReport>(*site_->sistema, &screen.window);
        m->setMainDataSet(screen.main);
        m->FormName = QStringLiteral("frmTeste");
        QStringList disp, selec, combo;
        bool descending = false;
        int pages = -1;
        bool hasEmail = false;
        QStringList orderShown;
        ModalDriver driver;
        driver.add(ModalDriver::chooseTemplate(60));
        driver.add([&](QWidget* modal) {
            // Handles only the sort page, found by its object name.
            if (modal->objectName() != u"dpOrdenacao")
                return false;
            auto* d = modal->findChild<QListWidget*>(QStringLiteral("listDisp"));
            auto* s = modal->findChild<QListWidget*>(QStringLiteral("listSelec"));
            for (int i = 0; i < d->count(); ++i)
                disp << d->item(i)->text();
            for (int i = 0; i < s->count(); ++i)
                selec << s->item(i)->text();
            auto* c = modal->findChild<QComboBox*>(QStringLiteral("cbListaDB"));
            for (int i = 0; i < c->count(); ++i)
                combo << c->itemText(i);
            descending = modal->findChild<QCheckBox*>(QStringLiteral("cbOrdenarDecrescente"))->isChecked();
            // DESC_PROD moves to the chosen fields and up to the first place.
            emit d->itemDoubleClicked(d->findItems(QStringLiteral("DESC_PROD"), Qt::MatchExactly).first());
            s->setCurrentRow(1);
            modal->findChild<QPushButton*>(QStringLiteral("sbUp"))->click();
            modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return true;
        });
        driver.add([&](QWidget* modal) {
            auto* preview = qobject_cast<qv::report::ReportPreview*>(modal);
            // The preview is declined while its status still starts with "Preparando", so the page
            // count is read only after that status has changed.
            if (!preview || preview->statusText().startsWith(QStringLiteral("Preparando")))
                return false;
            pages = preview->pageCount();
            hasEmail = preview->findChild<QAction*>(QStringLiteral("actExport_email")) != nullptr;
            // Taken while the preview is open, so it shows the order the report used.
            orderShown = Screen::column(screen.main, QStringLiteral("ID"));
            preview->findChild<QAction*>(QStringLiteral("actClose"))->trigger();
            return true;
        });
        driver.add(ModalDriver::chooseTemplate(0));
        ScriptedMessages boxes;
        m->Print();
        QCOMPARE(combo, (QStringList{"frxDBDataset1", "frxItens"}));
        QCOMPARE(selec, QStringList{"TAM"});
        // The selected list holds only TAM, so the available list holds the other fields, ID and
        // DESC_PROD.
        QCOMPARE(disp, (QStringList{"ID", "DESC_PROD"}));
        // The box is checked because the stored order carries @DESC.
        QVERIFY(descending);
        QCOMPARE(pages, 1);
        QVERIFY(hasEmail); // the manager's e-mail export in the preview's export menu
        // DESC_PROD;TAM descending: Sapato 39, Sapato 34, Chinelo 40, Bota 37, Bota 35
        QCOMPARE(orderShown, (QStringList{"5", "2", "4", "3", "1"}));
        // After the preview closes, the dataset is back in insertion order.
        QCOMPARE(Screen::column(screen.main, QStringLiteral("ID")), (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(screen.window.updatesEnabled());
        QVERIFY(driver.done());
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(u',')));
        // Nothing the operator chose was stored.
        QCOMPARE(site_->value(
                     QStringLiteral("select ORDENACAO_RO from REPORTS_ORDENACAO where COD_REPORTS_RO = 60")),
                 QVariant(QStringLiteral("TAM @DESC")));
    }

    // An error while the report runs ends the loop, and the screen is back as it was.
    void failureReleasesTheScreen() {
        site_->addTemplate(
            tpl(70, QStringLiteral("Quebrado"), QStringLiteral("frmTeste"), QByteArray("<relatorio/>")));
        site_->addTemplate(
            tpl(71, QStringLiteral("Bom"), QStringLiteral("frmTeste"), reportXml(sortPage(true))));
        // Template 71 loads and applies a TD sort, so the failure hits after the grids are cut off
        // and the sort is applied.
        site_->addOrder(71, QStringLiteral("frxDBDataset1"), QStringLiteral("TAM"));
        Screen screen;
        QList<Shown> shown;
        auto m = manager(screen, shown);
        // The thrown QvError must reach the caller as a std::exception for the check below to
        // pass.
        m->setShowReport([](ReportEngine&, QWidget*) { throw QvError(QStringLiteral("falhou")); });
        for (int code : {70, 71}) {
            ModalDriver driver;
            // Only one choice is scripted: the exception ends the loop before the selection would
            // be offered again.
            driver.add(ModalDriver::chooseTemplate(code));
            QVERIFY_THROWS_EXCEPTION(std::exception, m->Print());
            // In both cases the window repaints again, the grid is attached again and the
            // insertion order is back.
            QVERIFY(screen.window.updatesEnabled());
            QCOMPARE(screen.mainSource->dataSet(), screen.main);
            QCOMPARE(Screen::column(screen.main, QStringLiteral("ID")),
                     (QStringList{"1", "2", "3", "4", "5"}));
        }
    }
};

// Needs a full application because the selection window, the dialog pages and the preview are
// widgets.
QTEST_MAIN(TestReportManager)
#include "tst_reportmanager.moc"
