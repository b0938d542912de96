// Storing a designed template: ordinary templates are overwritten in place, standard ones
// never; a new template gets the next COD_REPORTS, a description unique among the screen's
// templates and a copy of the sort orders, all in one transaction.
#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "reports/ReportManagerSite.h"
#include "reports/ReportSaveRules.h"
#include "reports/ReportStore.h"

#include <QtTest>

// Each slot starts from init, which resets the database to two templates: 1, ordinary with padrao
// 0, and 2, standard with padrao 1. Both carry a fixed user and date, so the checks can tell
// rewritten rows from untouched ones.
class TestReportSave : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every slot. init clears its data before each
    // slot.
    std::unique_ptr<ReportManagerSite> site_;

    // Inserts a template with the old XML and order ID, then stamps user ANA and a fixed date on
    // it. A later check reads these back to prove the row kept them.
    void addTemplate(int code, const QString& description, int padrao) {
        ReportManagerSite::Template t;
        t.code = code;
        t.description = description;
        t.xml = "<report name=\"antigo\"/>";
        t.padrao = padrao;
        t.order = QStringLiteral("ID");
        site_->addTemplate(t);
        site_->run(QStringLiteral("update REPORTS set DTALTER_RP = '2020-01-02 03:04:05', USUARIO_RP = 'ANA' "
                                  "where CODIGO_RP = :C"),
                   {{QStringLiteral("C"), code}});
    }
    // Returns the first column of the query's result as an int, used for row counts.
    int count(const QString& sql) { return site_->value(sql).toInt(); }
    // The screen's templates, and the orders of template 1 plus one more in memory.
    void openWithOrder(TReportStore& store, const QString& dataSetName, const QString& order) {
        // Binds the store, opens frmTeste's templates and loads template 1's orders. It then
        // appends a second order to cdsRepOrd, so the copy tests expect two orders while
        // REPORTS_ORDENACAO still holds only the one from init.
        site_->sistema->BindDataModule(&store);
        store.OpenTemplates(QStringLiteral("frmTeste"));
        store.OpenOrders(1);
        ClientDataSet& orders = *store.cdsRepOrd();
        orders.append();
        orders.setValue(QStringLiteral("ID_RO"), 0);
        orders.setValue(QStringLiteral("COD_REPORTS_RO"), 1);
        orders.setValue(QStringLiteral("FRX_USER_NAME_RO"), dataSetName);
        orders.setValue(QStringLiteral("ORDENACAO_RO"), order);
        orders.post();
    }
    // Builds a CreateNew request from template 1 of frmTeste. Its description prompt ignores the
    // text it is offered and always answers with description; file and mainOrder keep their
    // defaults.
    static TReportSaver::Request newTemplate(const QString& description) {
        TReportSaver::Request request;
        request.option = TReportSaver::Option::CreateNew;
        request.code = 1;
        request.formName = QStringLiteral("frmTeste");
        request.askDescription = [description](const QString&) { return description; };
        return request;
    }

private slots:
    void initTestCase() { site_ = std::make_unique<ReportManagerSite>(); }
    void init() {
        site_->clear();
        // Restarting the sequence makes a new template's code predictable: the checks below expect
        // 101.
        site_->run(QStringLiteral("alter sequence COD_REPORTS restart with 100"));
        addTemplate(1, QStringLiteral("Comum"), 0);
        addTemplate(2, QStringLiteral("Padrão"), 1);
        site_->addOrder(1, QStringLiteral("frxDBDataset1"), QStringLiteral("ID"));
    }

    // Each row gives the option, the template code, the answers typed in turn, Save's result, the
    // REPORTS row count afterwards and the number of message boxes shown.
    void savesByTheRules_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("answers"); // descriptions the operator types, in turn
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("templates"); // rows of REPORTS afterwards
        QTest::addColumn<int>("warnings");
        const int save = int(TReportSaver::Option::Save), create = int(TReportSaver::Option::CreateNew),
                  cancel = int(TReportSaver::Option::Cancel);
        // Saving ordinary template 1 rewrites it in place: no prompt, and still two rows.
        QTest::newRow("ordinary template overwritten") << save << 1 << QStringList() << true << 2 << 0;
        // Saving standard template 2 becomes a new template. The operator is asked for a
        // description and the count rises to 3.
        QTest::newRow("standard template never overwritten")
            << save << 2 << QStringList{QStringLiteral("Cópia do padrão")} << true << 3 << 0;
        // Padrão is already taken by template 2, so one warning box appears and the prompt
        // repeats; the second answer, Nova, is accepted.
        QTest::newRow("new with a taken description asked again")
            << create << 1 << QStringList{QStringLiteral("Padrão"), QStringLiteral("Nova")} << true << 3 << 1;
        // comum differs from Comum only in case and is accepted with no warning, so the uniqueness
        // check is case-sensitive.
        QTest::newRow("other case is another description")
            << create << 1 << QStringList{QStringLiteral("comum")} << true << 3 << 0;
        // An empty answer from the prompt cancels the save: Save returns false and nothing is
        // stored.
        QTest::newRow("description dialog cancelled")
            << create << 1 << QStringList{QString()} << false << 2 << 0;
        // The Cancel option returns false and stores nothing, with the answers left empty.
        QTest::newRow("cancel stores nothing") << cancel << 1 << QStringList() << false << 2 << 0;
    }
    void savesByTheRules() {
        QFETCH(int, option);
        QFETCH(int, code);
        QFETCH(QStringList, answers);
        QFETCH(bool, stored);
        QFETCH(int, templates);
        QFETCH(int, warnings);
        TReportStore store;
        site_->sistema->BindDataModule(&store);
        store.OpenTemplates(QStringLiteral("frmTeste"));
        store.OpenOrders(code);
        TReportSaver saver(store, *site_->sistema);
        QStringList asked;
        TReportSaver::Request request;
        request.option = TReportSaver::Option(option);
        request.code = code;
        request.formName = QStringLiteral("frmTeste");
        request.file = "<report name=\"novo\"/>";
        request.mainOrder = QStringLiteral("DESC_PROD @DESC");
        // Records each description the prompt is offered and hands out the answers in order. Once
        // they run out it returns an empty string, which ends the save as cancelled.
        request.askDescription = [&](const QString& current) {
            asked << current;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        // Records the message boxes Save raises so their number can be compared with warnings.
        ScriptedMessages boxes;
        QCOMPARE(saver.Save(request), stored);
        QCOMPARE(boxes.boxes().size(), warnings);
        QCOMPARE(count(QStringLiteral("select count(*) from REPORTS")), templates);
        // The two templates that were there are untouched unless overwritten in place.
        const QVariantMap one{{QStringLiteral("C"), 1}}, two{{QStringLiteral("C"), 2}};
        // Template 2's XML stays the old one in every row, including the save on code 2.
        QCOMPARE(site_->value(QStringLiteral(
                     "select cast(ARQUIVO_RP as varchar(100)) from REPORTS where CODIGO_RP = 2")),
                 QVariant(QStringLiteral("<report name=\"antigo\"/>")));
        // Only a stored save that leaves two rows rewrote template 1 in place.
        const bool overwritten = stored && templates == 2;
        QCOMPARE(
            site_->value(
                QStringLiteral("select cast(ARQUIVO_RP as varchar(100)) from REPORTS where CODIGO_RP = :C"),
                one),
            QVariant(overwritten ? QStringLiteral("<report name=\"novo\"/>")
                                 : QStringLiteral("<report name=\"antigo\"/>")));
        QCOMPARE(
            site_->value(QStringLiteral("select ORDEM_RP from REPORTS where CODIGO_RP = :C"), one).toString(),
            overwritten ? QStringLiteral("DESC_PROD @DESC") : QStringLiteral("ID"));
        // Template 1's description, user and date survive even when it is overwritten, so the
        // saver rewrites only the file and the order. The database renders the timestamp with four
        // fractional digits.
        QCOMPARE(
            site_
                ->value(
                    QStringLiteral(
                        "select DESCRICAO_RP || USUARIO_RP || DTALTER_RP from REPORTS where CODIGO_RP = :C"),
                    one)
                .toString(),
            QStringLiteral("ComumANA2020-01-02 03:04:05.0000"));
        // Template 2 keeps padrao 1 whatever the row does.
        QCOMPARE(
            site_->value(QStringLiteral("select PADRAO_RP from REPORTS where CODIGO_RP = :C"), two).toInt(),
            1);
        if (templates == 3) {
            const int newCode = saver.StoredCode();
            QCOMPARE(newCode, 101); // the generator's next value
            const QVariantMap c{{QStringLiteral("C"), newCode}};
            // The new row is not standard, gets system 5 and the form name from the request.
            QCOMPARE(
                site_
                    ->value(QStringLiteral(
                                "select PADRAO_RP || '/' || SISTEMA_RP || '/' || FORMULARIO_RP || '/' || "
                                "coalesce(USUARIO_RP, 'null') from REPORTS where CODIGO_RP = :C"),
                            c)
                    .toString(),
                QStringLiteral("0/5/frmTeste/null")); // no login: an empty user is stored as null
            QCOMPARE(site_->value(QStringLiteral("select ORDEM_RP from REPORTS where CODIGO_RP = :C"), c)
                         .toString(),
                     QStringLiteral("DESC_PROD @DESC"));
            // The new template always receives a change date, unlike the fixed one copied from
            // nowhere.
            QVERIFY(!site_->value(QStringLiteral("select DTALTER_RP from REPORTS where CODIGO_RP = :C"), c)
                         .isNull());
            // The new template is listed with the screen's templates.
            QVERIFY(store.cdsRepForm()->locate(QStringLiteral("CODIGO_RP"), newCode));
            // The first prompt is seeded with the description of the template being saved from:
            // Padrão for code 2, Comum for code 1.
            QCOMPARE(asked.first(), code == 2 ? QStringLiteral("Padrão") : QStringLiteral("Comum"));
        }
    }

    // The sort orders travel with a new template, bound as parameters (a quote is a quote).
    void newTemplateCopiesItsOrders() {
        TReportStore store;
        // The dataset name and the order both contain quotes and SQL text. Reading them back
        // verbatim shows they were stored as data.
        openWithOrder(store, QStringLiteral("frx'Itens"), QStringLiteral("NOME'); delete from REPORTS; --"));
        TReportSaver saver(store, *site_->sistema);
        const TReportSaver::Request request = newTemplate(QStringLiteral("Com ordens"));
        ScriptedMessages boxes;
        QVERIFY(saver.Save(request));
        const QVariantMap c{{QStringLiteral("C"), saver.StoredCode()}};
        QCOMPARE(count(QStringLiteral("select count(*) from REPORTS")), 3);
        // Two orders are copied: the one inserted in init plus the one appended in memory by
        // openWithOrder.
        QCOMPARE(
            site_
                ->value(QStringLiteral("select count(*) from REPORTS_ORDENACAO where COD_REPORTS_RO = :C"), c)
                .toInt(),
            2);
        // In this query literal the doubled quote is SQL's escape for a single quote in frx'Itens.
        QCOMPARE(site_
                     ->value(QStringLiteral(
                                 "select ORDENACAO_RO from REPORTS_ORDENACAO where COD_REPORTS_RO = :C and "
                                 "FRX_USER_NAME_RO = 'frx''Itens'"),
                             c)
                     .toString(),
                 QStringLiteral("NOME'); delete from REPORTS; --"));
        // cdsRepOrd now shows the new template's orders.
        QCOMPARE(store.cdsRepOrd()->recordCount(), 2);
        // After the save, cdsRepOrd's current row belongs to the new code rather than to template
        // 1.
        QCOMPARE(store.cdsRepOrd()->value(QStringLiteral("COD_REPORTS_RO")).toInt(), saver.StoredCode());
    }

    // A sort order the database refuses takes the new template with it: nothing is stored.
    void newTemplateAndOrdersAreOneTransaction() {
        TReportStore store;
        // Sixty characters exceed the FRX_USER_NAME_RO column, so inserting that order fails after
        // the template row has been written.
        openWithOrder(store, QString(60, u'x'), QStringLiteral("ID")); // a name longer than the column
        TReportSaver saver(store, *site_->sistema);
        const TReportSaver::Request request = newTemplate(QStringLiteral("Não fica"));
        // The failure surfaces as an exception rather than a false return.
        QVERIFY_THROWS_EXCEPTION(std::exception, saver.Save(request));
        // The counts are back to 2 and 1, so the template row was rolled back together with the
        // refused order.
        QCOMPARE(count(QStringLiteral("select count(*) from REPORTS")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from REPORTS_ORDENACAO")), 1);
        // The screen's in-memory list also shows no trace of the description that failed to store.
        QVERIFY(!store.cdsRepForm()->locate(QStringLiteral("DESCRICAO_RP"), QStringLiteral("Não fica")));
    }
};

QTEST_MAIN(TestReportSave)
#include "tst_reportsave.moc"
