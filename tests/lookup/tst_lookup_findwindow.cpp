// The generic search window against the demo database: every built-in configuration and every
// registration opened and queried once, and the window driven by keys as the operator drives it.

#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "lookup/FindResultModel.h"
#include "lookup/UFind.h"
#include "lookup/uMDConfigPesq.h"
#include "utils/CpfCnpj.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Drives TfrmFind over the demo database loaded in initTestCase: every built-in search code and
// every registered search window is configured and queried, and the window is then worked by keys
// and header clicks. A window is configured by a code in edtCodPesquisa with ConfigureByCode, by
// showing it with SearchOnShow, or through SetSearchConfiguration. btnProcuraClick, or Enter in
// edtProcura, runs the search, results() exposes the rows, and Enter in the grid or done() sets
// ResultCode, ResultText and ResultDescription. ScriptedMessages records message boxes, so most
// tests end by requiring that none appeared.
const QString NotNumeric = QStringLiteral("Você deve fornecer valores numéricos.");

// Captions of the built-in configurations; empty: the code configures nothing.
const char* const Captions[40] = {"Procura por cliente",
                                  "Procura por representante",
                                  "Procura por preposto",
                                  "Pesquisa por Fornecedor",
                                  "Pesquisa por Transportadora",
                                  "",
                                  "Procura por Gerente",
                                  "Pesquisa por Conta Contabil",
                                  "Pesquisa por Lote",
                                  "Pesquisa por Setor",
                                  "Pesquisa por Identificador",
                                  "Pesquisa por Cidades",
                                  "Pesquisa por UFs",
                                  "Pesquisa por Usuários",
                                  "Pesquisa por Ação de Manutenção Preventiva.",
                                  "Pesquisa por Contas",
                                  "Pesquisa por Facas",
                                  "Pesquisa por Cfop",
                                  "Pesquisa por Formas",
                                  "Pesquisa por Tipo de Documento Fiscal",
                                  "Pesquisa por Filial",
                                  "Pesquisa por Bloqueio de Pedido de Venda",
                                  "Procura por Ocorrência Bancária",
                                  "Pesquisa Ativo Imobilizado",
                                  "Pesquisa Região - IPC",
                                  "Pesquisa Microregião - IPC",
                                  "Pesquisa Mesoregião - IPC",
                                  "Pesquisa Ajustes - C197",
                                  "Pesquisa Pictograma",
                                  "Pesquisa Motorista",
                                  "Pesquisa Ativ. Econ. Cont. Prev.",
                                  "Pesquisa País",
                                  "Pesquisa Origem Pedido de Venda",
                                  "Pesquisa Integrador Ecommerce",
                                  "Pesquisa Equipamento Produção",
                                  "Pesquisa Parâmetros de Faturamento em Lote",
                                  "Pesquisa Série de Faturamento das Filiais",
                                  "Pesquisa Tipo Docto Título",
                                  "Pesquisa Defeitos",
                                  "Pesquisa por Conta Contabil Analitica"};

// Sends Return to the given widget: the tests use it in edtProcura to search and in the grid to
// choose a row.
void pressEnter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class TstLookupFindWindow : public QObject {
    Q_OBJECT

private slots:
    // demo.sql supplies the rows every built-in configuration queries. The default QLocale is set
    // to Brazilian Portuguese before any window is built, so locale-aware Qt formatting follows
    // it.
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(testSourceDir() + QStringLiteral("/db/demo.sql"));
        conn_ = db_->connect();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // The connection is released before the database it was opened on.
    void cleanupTestCase() {
        conn_.reset();
        db_.reset();
    }

    // Runs codes 0 to 39 twice, first without branches and then with branches 1 and 2, and checks
    // that each configuration searches the demo data without any message.
    void everyCodeConfiguresAndQueries() {
        ScriptedMessages messages;
        for (const QStringList& branches : {QStringList{}, QStringList{"1", "2"}}) {
            for (int code = 0; code < 40; ++code) {
                TfrmFind find(nullptr, conn_.get());
                find.setBranches(branches);
                // The caption expected for a code is its index in Captions. Code 5 has none and
                // must leave the configuration empty.
                find.edtCodPesquisa->setText(QString::number(code));
                find.ConfigureByCode();
                const QString caption = QString::fromUtf8(Captions[code]);
                QCOMPARE(find.windowTitle(), caption);
                if (caption.isEmpty()) {
                    QVERIFY(find.configuration().isEmpty());
                    continue;
                }
                // The search must succeed with no text; the caption names the code that failed.
                QVERIFY2(find.btnProcuraClick(), qPrintable(caption));
                QVERIFY(find.columns().size() >= 1);
                // One combo entry per parsed column.
                QCOMPARE(find.cboProcura->count(), find.columns().size());
                QVERIFY(find.results()->columnCount() >= find.columns().size());
                // Each key field must be one of the result columns, so the chosen row's key can be
                // read from the results.
                for (const QString& key : find.keyFields())
                    QVERIFY2(find.results()->fieldIndex(key) >= 0, qPrintable(caption + " key " + key));
                // The key tells the demo rows apart.
                if (!find.keyFields().isEmpty()) {
                    const QString keys = find.keyFields().join(", ");
                    // Wraps the configuration SQL, without its first line (the descriptor), in a
                    // GROUP BY over the keys with HAVING COUNT(*) > 1. A result of 0 means no key
                    // value repeats in the demo rows.
                    const QVariant repeated = conn_->selectValue(
                        "SELECT COUNT(*) FROM (SELECT " + keys + " FROM (\n" + find.configuration().mid(1).join('\n') +
                        "\n) GROUP BY " + keys + " HAVING COUNT(*) > 1)");
                    QVERIFY2(repeated.toInt() == 0, qPrintable(caption));
                }
                // Each column can filter: a text that matches nothing, and for numbers a number.
                for (int c = 0; c < find.columns().size(); ++c) {
                    find.cboProcura->setCurrentIndex(c);
                    const FindColumnKind kind = find.columns().at(c).kind;
                    // Each column gets a filter value that must match nothing: a number, an early
                    // date, or a text holding a quote, a percent and an underscore that must be
                    // taken literally. Each search must still succeed, with a total of 0.
                    find.edtProcura->setText(kind == FindColumnKind::Int   ? QStringLiteral("987654")
                                             : kind == FindColumnKind::Tim ? QStringLiteral("01/01/1900")
                                                                           : QStringLiteral("'%_zz"));
                    QVERIFY2(find.btnProcuraClick(), qPrintable(caption + " " + find.columns().at(c).field));
                    QCOMPARE(find.totalRows(), 0);
                }
            }
        }
        QCOMPARE(messages.boxes().size(), 0);
        // The user's branches restrict the accounts and branches listed.
        TfrmFind filiais(nullptr, conn_.get());
        filiais.setBranches({"2"});
        filiais.edtCodPesquisa->setText("20");
        filiais.ConfigureByCode();
        QVERIFY(filiais.btnProcuraClick());
        QCOMPARE(filiais.totalRows(), 1);
        QCOMPARE(filiais.results()->text(0, 0), QStringLiteral("2"));
    }

    // Each registration's window must be a TfrmFind. Given its kind's generic code, it must
    // configure, have the grid the registration names, search, and list both the registration's
    // key field and its own key fields.
    void everyRegistrationOpensAWindowWithItsKey() {
        ScriptedMessages messages;
        TMDConfigPesq registry;
        RegisterSearchWindows(registry);
        for (const TFormPesquisa& r : registry.registrations()) {
            std::unique_ptr<TSearchWindow> window(r.create(nullptr));
            auto* find = qobject_cast<TfrmFind*>(window.get());
            QVERIFY(find);
            find->setConnection(conn_.get());
            // The code edit is reached by its object name through presetEdit rather than through
            // the member.
            find->presetEdit("edtCodPesquisa")->setText(GenericSearchCode(r.kind));
            find->ConfigureByCode();
            const QString what = QStringLiteral("kind %1 (%2)").arg(r.kind).arg(r.windowClass);
            QVERIFY2(window->gridNamed(r.gridName), qPrintable(what));
            QVERIFY2(find->btnProcuraClick(), qPrintable(what));
            QVERIFY2(find->results()->fieldIndex(r.keyField) >= 0, qPrintable(what + " " + r.keyField));
            for (const QString& key : find->keyFields())
                QVERIFY2(find->results()->fieldIndex(key) >= 0, qPrintable(what + " key " + key));
            QVERIFY2(!find->windowTitle().isEmpty(), qPrintable(what));
        }
        QCOMPARE(messages.boxes().size(), 0);
    }

    // Code 9 with SearchOnShow runs the search when the window is shown, so the demo's 3 rows are
    // listed and the refresh button stays hidden.
    void showSearchAndChooseWithEnter() {
        ScriptedMessages messages;
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText("9");
        find.SearchOnShow = true;
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QCOMPARE(find.windowTitle(), QStringLiteral("Pesquisa por Setor"));
        QCOMPARE(find.edtTotReg->text(), QStringLiteral("3"));
        QVERIFY(find.btAtualizar->isHidden());
        // The tester checks the model's consistency while the searches below replace its rows.
        QAbstractItemModelTester tester(find.results(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Enter in the content edit searches: names beginning with "cos", any case.
        find.cboProcura->setCurrentIndex(1);
        // With column 1, the name, chosen, typing 'cos' and pressing Enter leaves one row and
        // keeps the window open.
        find.edtProcura->setFocus();
        QTest::keyClicks(find.edtProcura, "cos");
        pressEnter(find.edtProcura);
        QCOMPARE(find.edtTotReg->text(), QStringLiteral("1"));
        QVERIFY(find.isVisible());

        // Enter in the grid chooses the row.
        pressEnter(find.dbgProcura);
        // Enter in the grid accepts the window with result 1 and gives the row's code as a number
        // and as text, and its name as the description.
        QVERIFY(!find.isVisible());
        QCOMPARE(find.result(), 1);
        QCOMPARE(find.ResultCode, 2);
        QCOMPARE(find.ResultText, QStringLiteral("2"));
        QCOMPARE(find.ResultDescription, QStringLiteral("COSTURA"));

        // Shown again, it starts afresh: no text, every row.
        find.show();
        // Shown again, the window clears the typed text and, with SearchOnShow, lists all three
        // rows again.
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QCOMPARE(find.edtProcura->text(), QString());
        QCOMPARE(find.edtTotReg->text(), QStringLiteral("3"));
        QCOMPARE(messages.boxes().size(), 0);
    }

    // A CNPJ with letters is typed into the CNPJ/CPF filter as any other text and finds its row.
    void alphanumericCnpjSearch_data() {
        // Each row gives the search code, the text typed, the name expected in column 0, and the
        // CNPJ/CPF as stored, in upper case.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cnpj");
        QTest::newRow("customer, whole, lower case")
            << "0" << "12.abc.345/01de-35" << "NOVA TRILHA CALÇADOS LTDA" << "12.ABC.345/01DE-35";
        QTest::newRow("customer, beginning") << "0" << "12.ABC" << "NOVA TRILHA CALÇADOS LTDA" << "12.ABC.345/01DE-35";
        QTest::newRow("supplier, whole") << "3" << "7Q.X2M.8R4/0001-08" << "PALMILHAS INOVA INDÚSTRIA LTDA"
                                         << "7Q.X2M.8R4/0001-08";
        QTest::newRow("supplier, beginning, lower case")
            << "3" << "7q.x2m" << "PALMILHAS INOVA INDÚSTRIA LTDA" << "7Q.X2M.8R4/0001-08";
    }
    // Searches the customer (code 0) or supplier (code 3) window on its CNPJ/CPF column, which is
    // found by its caption.
    void alphanumericCnpjSearch() {
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, cnpj);
        ScriptedMessages messages;
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText(code);
        find.SearchOnShow = true;
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        const int column = find.cboProcura->findText(QStringLiteral("CNPJ/CPF"));
        QVERIFY(column >= 0);
        find.cboProcura->setCurrentIndex(column);
        find.edtProcura->setFocus();
        QTest::keyClicks(find.edtProcura, typed);
        // The edit keeps letters and punctuation exactly as typed.
        QCOMPARE(find.edtProcura->text(), typed);
        pressEnter(find.edtProcura);
        // Lower-case or partial text finds the single row, which is stored in upper case.
        QCOMPARE(find.edtTotReg->text(), QStringLiteral("1"));
        QCOMPARE(find.results()->text(0, 0), name);
        QCOMPARE(find.results()->text(0, column), cnpj);
        // The stored value passes CgcCpfValido, so a CNPJ containing letters counts as valid.
        QVERIFY(CgcCpfValido(find.results()->text(0, column)));
        pressEnter(find.dbgProcura);
        QCOMPARE(find.result(), 1);
        QCOMPARE(find.ResultDescription, cnpj); // the searched column
        QCOMPARE(messages.boxes().size(), 0);
    }

    // Code 12 keys on text. After 'rs' is found and done(1) accepts the window, ResultCode is -1
    // and ResultText holds the stored key 'RS'.
    void textResultGivesCodeMinusOne() {
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText("12");
        find.ConfigureByCode();
        find.edtProcura->setText("rs");
        QVERIFY(find.btnProcuraClick());
        find.done(1);
        QCOMPARE(find.ResultCode, -1);
        QCOMPARE(find.ResultText, QStringLiteral("RS"));
        QVERIFY(!find.ResultDescription.isEmpty());
    }

    // Code 9 starts on column 0, an integer column.
    void numberColumn() {
        ScriptedMessages messages;
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText("9");
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QCOMPARE(find.cboProcura->currentIndex(), 0);
        // Only digits reach a number column's edit.
        QTest::keyClicks(find.edtProcura, "1a2");
        // Typed letters are dropped and the digits kept.
        QCOMPARE(find.edtProcura->text(), QStringLiteral("12"));

        // A text that is not a number (pasted, say) is refused and nothing is listed.
        find.edtProcura->setText("12a");
        // setText bypasses the keystroke filter, so pressing Enter must show NotNumeric and leave
        // no rows and an empty total.
        pressEnter(find.edtProcura);
        QCOMPARE(messages.lastText(), NotNumeric);
        QCOMPARE(find.results()->rowCount(), 0);
        QCOMPARE(find.edtTotReg->text(), QString());
    }

    // A caller's configuration is a list whose first entry is the descriptor and whose remaining
    // entries are the SQL lines; InitialColumn chooses the combo entry shown first.
    void altKeysAndInitialColumn() {
        TfrmFind find(nullptr, conn_.get());
        find.SetSearchConfiguration(
            {"Código[cod_se:INT]=Nome[nome_se:STR]=", "SELECT cod_se, nome_se", "FROM SETOR"});
        find.InitialColumn = 1;
        find.show();
        find.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&find));
        QCOMPARE(find.cboProcura->currentIndex(), 1);
        // Alt+E moves focus to the column combo and Alt+C to the content edit; QTRY waits for the
        // focus change to arrive through the event loop.
        QTest::keyClick(&find, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(find.cboProcura->hasFocus());
        QTest::keyClick(&find, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(find.edtProcura->hasFocus());
        // A caller's own configuration searches like a built-in one.
        QTest::keyClicks(find.edtProcura, "mont");
        pressEnter(find.edtProcura);
        QCOMPARE(find.edtTotReg->text(), QStringLiteral("1"));
    }

    // Totals group thousands with dots; values below 1000 have no separator.
    void totalWithThousands() {
        QCOMPARE(FormatFindTotal(0), QStringLiteral("0"));
        QCOMPARE(FormatFindTotal(999), QStringLiteral("999"));
        QCOMPARE(FormatFindTotal(1234567), QStringLiteral("1.234.567"));
    }

    // Typing, without Enter, moves the grid's current row to the row that locate finds for the
    // text; QTRY waits until the row has moved.
    void locateAsTheOperatorTypes() {
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText("12");
        find.SearchOnShow = true;
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QVERIFY(find.results()->rowCount() > 1);
        // target comes from the model directly and must not be row 0, so that the move can be
        // seen.
        const int target = find.results()->locate(0, "S");
        QVERIFY(target > 0);
        find.edtProcura->setFocus();
        QTest::keyClicks(find.edtProcura, "s");
        QTRY_COMPARE(find.dbgProcura->currentIndex().row(), target);
    }

    // The window orders by the chosen column and then by the register's key: 600 customers of
    // one name, read from the last row to the first, list each code once, and typing the name
    // lands on the lowest of their codes.
    void tiedNamesListEachCustomerOnce() {
        ScriptedMessages messages;
        TestDatabase db;
        auto conn = db.connect();
        {
            TransactionGuard guard(*conn);
            SqlQuery insert(conn.get(), "INSERT INTO CLIENTE (COD_CL, NOME_CL) VALUES (:C, :N)");
            for (int i = 0; i < 1000; ++i) {
                const int code = (i * 389) % 1000 + 1; // stored out of the codes' order
                insert.setParam("C", code);
                // Zero-padding to three digits makes 'AAA 001' to 'AAA 200' sort as text in code
                // order. All 200 of them come first, so the tied name starts at row 200.
                insert.setParam("N", code <= 200   ? QStringLiteral("AAA %1").arg(code, 3, 10, QChar('0'))
                                     : code <= 800 ? QStringLiteral("MESMO NOME")
                                                   : QStringLiteral("ZZZ %1").arg(code));
                insert.execSql();
            }
            guard.commit();
        }
        // Code 0 is the customer search, which must have key fields for ties to be ordered.
        TfrmFind find(nullptr, conn.get());
        find.edtCodPesquisa->setText("0");
        find.ConfigureByCode();
        QVERIFY(!find.keyFields().isEmpty());
        QVERIFY(find.btnProcuraClick());
        QCOMPARE(find.totalRows(), 1000);
        find.edtProcura->setText("mesmo");
        // locateNow runs the locate at once, and it must land on the first tied row, whose code
        // 201 is the lowest tied code.
        find.locateNow();
        QCOMPARE(find.dbgProcura->currentIndex().row(), 200);
        QCOMPARE(find.currentValue("cod_CL"), QStringLiteral("201"));
        const int code = find.results()->fieldIndex("cod_CL");
        // Reading from the last row back must list each of the 1000 codes once, across all the
        // pages the tie spans.
        QSet<QString> seen;
        for (int row = 999; row >= 0; --row) {
            const QString c = find.results()->text(row, code);
            QVERIFY2(!seen.contains(c), qPrintable(QStringLiteral("code %1 again at row %2").arg(c).arg(row)));
            seen.insert(c);
        }
        QCOMPARE(seen.size(), 1000);
        QCOMPARE(messages.boxes().size(), 0);
    }

    // Code 11 leaves the configuration empty until ConfigureByCode runs; the first search lists
    // BELO HORIZONTE, MG in row 0.
    void titleClickOrdersAndRowsAreTinted() {
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText("11");
        QVERIFY(find.configuration().isEmpty());
        find.ConfigureByCode();
        QVERIFY(find.btnProcuraClick());
        QCOMPARE(find.results()->text(0, 0), QStringLiteral("BELO HORIZONTE"));
        QCOMPARE(find.results()->text(0, 1), QStringLiteral("MG"));
        // A click on column 1's header reorders the 8 demo rows by that column, from CE first to
        // SP last.
        emit find.dbgProcura->horizontalHeader()->sectionClicked(1);
        QCOMPARE(find.results()->rowCount(), 8);
        QCOMPARE(find.results()->text(0, 1), QStringLiteral("CE"));
        QCOMPARE(find.results()->text(7, 1), QStringLiteral("SP"));
        const QModelIndex second = find.results()->index(1, 0);
        // Row 1 carries the tint colour, and row 0 has no background at all.
        QCOMPARE(second.data(Qt::BackgroundRole).value<QColor>(), QColor(223, 238, 255));
        QVERIFY(!find.results()->index(0, 0).data(Qt::BackgroundRole).isValid());
    }

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
};

// QTEST_MAIN creates a QApplication, which the windows shown here need.
QTEST_MAIN(TstLookupFindWindow)
#include "tst_lookup_findwindow.moc"
