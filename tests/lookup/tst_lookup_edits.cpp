// The lookup edits offscreen against the demo database: the search window they open and the
// codes they take from it, their description lookup, the refusal of a code that does not exist,
// the key filter, and codes holding quotes and wildcards.

#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/Field.h"
#include "data/SqlConnection.h"
#include "lookup/DBEdit.h"
#include "lookup/FindResultModel.h"
#include "lookup/UFind.h"
#include "lookup/uMDDBComboEditPesq.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString InvalidCode =
    QStringLiteral("Código Inválido! Verifique se o código digitado está correto e tente novamente.");

// Runs `inside` on the search window as soon as it is shown modally, then lets it return.
void whenShown(std::function<void(TfrmFind&)> inside) {
    // The timer has no parent and is started before the search button is triggered, so it keeps
    // polling every 10 ms while the modal search window runs its own event loop; nothing happens
    // until a TfrmFind is the active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inside] {
        // qobject_cast yields null when no modal widget is up or it is of another class; returning
        // here leaves the timer running for the next tick.
        auto* find = qobject_cast<TfrmFind*>(QApplication::activeModalWidget());
        if (!find || !find->isVisible())
            return;
        // Stopping and scheduling deletion before calling `inside` makes the callback run at most
        // once, even when it fails a QVERIFY and returns early.
        timer->stop();
        timer->deleteLater();
        inside(*find);
        // If the callback left the window open, reject ends its modal loop so the trigger call
        // returns and the test cannot hang; a window already closed by a double-click or done() is
        // not touched.
        if (find->isVisible())
            find->reject();
    });
    timer->start();
}

// Linear scan of the result model, comparing the text in column 0; gives the first matching row,
// or -1 when no row holds that text.
int rowOf(TfrmFind& find, const QString& firstColumn) {
    for (int r = 0; r < find.results()->rowCount(); ++r) {
        if (find.results()->text(r, 0) == firstColumn)
            return r;
    }
    return -1;
}

// Selects the row whose first column holds `code` and double-clicks it.
void doubleClick(TfrmFind& find, const QString& code) {
    const int row = rowOf(find, code);
    // On a miss, QVERIFY2 records the failure with the missing code as its message and returns
    // only from this helper, so the caller's callback goes on.
    QVERIFY2(row >= 0, qPrintable(code));
    // The row is made current before doubleClicked is emitted with the same index, as a real
    // double-click would both select and signal; no mouse event is sent.
    find.dbgProcura->setCurrentIndex(find.results()->index(row, 0));
    emit find.dbgProcura->doubleClicked(find.results()->index(row, 0));
}

} // namespace

// QtTest runs the private slots in declaration order on one instance, so the database, connection
// and search-window registry filled in initTestCase are shared by every test.
class TstLookupEdits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The database is built from demo.sql under the test source directory, and its connection
        // is the one every test hands to its edits.
        db_ = std::make_unique<TestDatabase>(testSourceDir() + QStringLiteral("/db/demo.sql"));
        conn_ = db_->connect();
        // Defects 5, 7 and 9 get the descriptions "DEFEITO 5", "DEFEITO 7" and "DEFEITO 9"; the
        // multiple-code test picks these rows.
        for (int code : {5, 7, 9})
            conn_->execute(QStringLiteral("INSERT INTO DEFEITOS (COD_DE, DESCRICAO_DE) VALUES (:C, :D)"),
                           {{"C", code}, {"D", QStringLiteral("DEFEITO %1").arg(code)}});
        // The SQL doubles the quote, so the stored code in list '23' is 0'9; the description row
        // "a quote is just a code" expects its ASPAS back.
        conn_->execute(
            QStringLiteral("INSERT INTO TABELA (NUM_TA, COD_TA, DESC_TA) VALUES ('23', '0''9', 'ASPAS')"));
        // Edits reach these registrations through setConfigPesquisa, which each search-window test
        // sets before triggering the button.
        RegisterSearchWindows(registry_);
    }

    void cleanupTestCase() {
        // The connection is released before the database that produced it.
        conn_.reset();
        db_.reset();
    }

    // Defaults: the plain edit starts on tpCliente with no general list, takes several codes, has
    // the description off and owns a search button; the data-aware edit takes one code from the
    // start.
    void initialValues() {
        TMDComboEditPesq plain;
        QCOMPARE(plain.Tabelas(), tpCliente);
        QCOMPARE(plain.TabelasGerais(), ltNenhumaTabela);
        QVERIFY(!plain.PermitirApenasUmCodigo());
        QVERIFY(!plain.Descricao_Ativar());
        QVERIFY(plain.searchButton());
        TMDDBComboEditPesq dataAware;
        QVERIFY(dataAware.PermitirApenasUmCodigo());
    }

    // Binding only the parent screen must reach both child edits: the plain one through
    // SqlConnection, the data-aware one through Descricao_SqlConnection.
    void bindingAScreenBindsItsLookupEdits() {
        QWidget screen;
        auto* plain = new TMDComboEditPesq(&screen);
        auto* dataAware = new TMDDBComboEditPesq(&screen);
        BindToConnection(&screen, conn_.get());
        QCOMPARE(plain->SqlConnection(), conn_.get());
        QCOMPARE(dataAware->Descricao_SqlConnection(), conn_.get());
    }

    // A known list code picks its list (23 gives ltCores), and picking a list sets its code
    // (ltMarca gives 70, ltCategoria gives CA). An unknown code such as ZZ is kept as typed while
    // the list stays ltMarca. The data-aware edit leaves the code empty when a list is picked.
    void listAndCodeFollowEachOther() {
        TMDComboEditPesq edit;
        edit.setCodigoTabela("23");
        QCOMPARE(edit.TabelasGerais(), ltCores);
        edit.setTabelasGerais(ltMarca);
        QCOMPARE(edit.CodigoTabela(), QStringLiteral("70"));
        edit.setCodigoTabela("ZZ");
        QCOMPARE(edit.TabelasGerais(), ltMarca);
        QCOMPARE(edit.CodigoTabela(), QStringLiteral("ZZ"));
        edit.setTabelasGerais(ltCategoria);
        QCOMPARE(edit.CodigoTabela(), QStringLiteral("CA"));
        TMDDBComboEditPesq dataAware;
        dataAware.setTabelasGerais(ltCategoria);
        QCOMPARE(dataAware.CodigoTabela(), QString());
    }

    // Codes are split at commas, trimmed at the ends only, wrapped in single quotes and joined
    // with ", ". Inner blanks stay, so " a b ,c" gives 'a b', 'c'; a quote is doubled, so O'Neil
    // gives 'O''Neil'; empty text gives an empty string.
    void codesAsSqlList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two codes") << "12, 7"
                                   << "'12', '7'";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks inside stay") << " a b ,c"
                                            << "'a b', 'c'";
        QTest::newRow("a quote is doubled") << "O'Neil,x"
                                            << "'O''Neil', 'x'";
    }

    void codesAsSqlList() {
        QFETCH(QString, text);
        TMDComboEditPesq edit;
        edit.setText(text);
        QTEST(edit.CodesAsSqlList(), "expected");
    }

    // Only digits are allowed here. A comma is kept only when several codes are allowed; in single
    // mode commas, blanks and semicolons are dropped, so "1 2;" becomes "12".
    void keyFilter_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("multi: digits and commas") << false << "1,2"
                                                  << "1,2";
        QTest::newRow("multi: a letter is dropped") << false << "1a,b2"
                                                    << "1,2";
        QTest::newRow("single: no comma") << true << "1,2"
                                          << "12";
        QTest::newRow("single: no blank") << true << "1 2;"
                                          << "12";
    }

    void keyFilter() {
        QFETCH(bool, single);
        QFETCH(QString, typed);
        TMDComboEditPesq edit;
        edit.setPermitirApenasNumeros(true);
        edit.setPermitirApenasUmCodigo(single);
        QTest::keyClicks(&edit, typed);
        QTEST(edit.text(), "expected");
        // One Backspace must remove exactly the last character, e.g. "1,2" becomes "1,", so the
        // filter lets Backspace through.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QFETCH(QString, expected);
        QCOMPARE(edit.text(), expected.chopped(1));
    }

    // In single-code mode one double-click on code 2 closes the window and that code becomes the
    // text. The title names the table, no message box appears, and the edit still holds a search
    // window after it closes.
    void singleCodeClosesWithTheChoice() {
        ScriptedMessages messages;
        TMDComboEditPesq edit;
        edit.setConfigPesquisa(&registry_);
        edit.setSqlConnection(conn_.get());
        edit.setTabelas(tpSetor);
        edit.setPermitirApenasUmCodigo(true);
        QString caption;
        whenShown([&](TfrmFind& find) {
            caption = find.windowTitle();
            // btnProcuraClick runs the search and must report success before any row can be
            // double-clicked.
            QVERIFY(find.btnProcuraClick());
            doubleClick(find, "2");
            QVERIFY(!find.isVisible());
        });
        // trigger returns only when the modal window has closed, so the caption and text captured
        // in the callback are checked after it.
        edit.searchButton()->trigger();
        QCOMPARE(caption, QStringLiteral("Pesquisa por Setor"));
        QCOMPARE(edit.text(), QStringLiteral("2"));
        QVERIFY(edit.searchWindow());
        QCOMPARE(messages.boxes().size(), 0);
    }

    // With several codes allowed, each double-click adds its code and leaves the window open.
    // Starting from "5", double-clicking 7, 5 and 9 gives "5,7,9", with the 5 already present not
    // added again.
    void multipleCodesOneDoubleClickAfterTheOther() {
        TMDComboEditPesq edit;
        edit.setConfigPesquisa(&registry_);
        edit.setSqlConnection(conn_.get());
        edit.setTabelas(tpDefeitos);
        edit.setText("5");
        whenShown([](TfrmFind& find) {
            QVERIFY(find.btnProcuraClick());
            for (const char* code : {"7", "5", "9"}) {
                doubleClick(find, code);
                QVERIFY(find.isVisible());
            }
            // done(1) closes the window, since in this mode double-clicks never do.
            find.done(1);
        });
        edit.searchButton()->trigger();
        QCOMPARE(edit.text(), QStringLiteral("5,7,9"));
        QCOMPARE(edit.CodesAsSqlList(), QStringLiteral("'5', '7', '9'"));
    }

    void presetsReachTheWindow() {
        // The general-list window offers only the edit's list.
        TMDComboEditPesq edit;
        edit.setConfigPesquisa(&registry_);
        edit.setSqlConnection(conn_.get());
        edit.setTabelas(tpTabelas);
        edit.setTabelasGerais(ltMarca);
        // -1 makes the comparison with 6 fail if the callback never ran.
        qlonglong total = -1;
        whenShown([&](TfrmFind& find) {
            // The general-list window gets the edit's list code 70 in edtCodTabela and an empty
            // edtCodPesquisa, and its search then returns 6 rows.
            QCOMPARE(find.presetEdit("edtCodTabela")->text(), QStringLiteral("70"));
            QVERIFY(find.presetEdit("edtCodPesquisa")->text().isEmpty());
            QVERIFY(find.btnProcuraClick());
            total = find.totalRows();
        });
        edit.searchButton()->trigger();
        QCOMPARE(total, 6);

        // Switching the same edit to tpTransportadora opens a window whose edTipoConsulta reads
        // "Transportadora"; the callback leaves it open, so whenShown rejects it.
        edit.setTabelas(tpTransportadora);
        QString tipo;
        whenShown([&](TfrmFind& find) { tipo = find.presetEdit("edTipoConsulta")->text(); });
        edit.searchButton()->trigger();
        QCOMPARE(tipo, QStringLiteral("Transportadora"));
    }

    // The lookup matches the code in the search field and shows the return field. A list code
    // limits it to that list's rows: 001 is PRETO in list 23 and nothing in 70. % and _ match only
    // themselves, in the code and in the list code; a quote is matched as text and finds ASPAS; a
    // 60-character code finds nothing and shows no message box.
    void description_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("searchField");
        QTest::addColumn<QString>("returnField");
        QTest::addColumn<QString>("listCode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("found") << "SETOR"
                               << "COD_SE"
                               << "NOME_SE"
                               << ""
                               << "2"
                               << "COSTURA";
        QTest::newRow("not found") << "SETOR"
                                   << "COD_SE"
                                   << "NOME_SE"
                                   << ""
                                   << "99"
                                   << "";
        QTest::newRow("in the list") << "TABELA"
                                     << "COD_TA"
                                     << "DESC_TA"
                                     << "23"
                                     << "001"
                                     << "PRETO";
        QTest::newRow("another list") << "TABELA"
                                      << "COD_TA"
                                      << "DESC_TA"
                                      << "70"
                                      << "001"
                                      << "";
        QTest::newRow("percent is just a code") << "TABELA"
                                                << "COD_TA"
                                                << "DESC_TA"
                                                << "23"
                                                << "00%"
                                                << "";
        QTest::newRow("underscore is just a code") << "TABELA"
                                                   << "COD_TA"
                                                   << "DESC_TA"
                                                   << "23"
                                                   << "00_"
                                                   << "";
        QTest::newRow("a quote is just a code") << "TABELA"
                                                << "COD_TA"
                                                << "DESC_TA"
                                                << "23"
                                                << "0'9"
                                                << "ASPAS";
        QTest::newRow("a list code with a wildcard") << "TABELA"
                                                     << "COD_TA"
                                                     << "DESC_TA"
                                                     << "2%"
                                                     << "001"
                                                     << "";
        QTest::newRow("longer than the column") << "TABELA"
                                                << "COD_TA"
                                                << "DESC_TA"
                                                << "23" << QString(60, QLatin1Char('9')) << "";
    }

    void description() {
        QFETCH(QString, table);
        QFETCH(QString, searchField);
        QFETCH(QString, returnField);
        QFETCH(QString, listCode);
        QFETCH(QString, code);
        ScriptedMessages messages;
        QLineEdit shown;
        TMDComboEditPesq edit;
        edit.setSqlConnection(conn_.get());
        edit.setDescricao_Edit(&shown);
        edit.setDescricao_Tabela(table);
        edit.setDescricao_CampoPesquisa(searchField);
        edit.setDescricao_CampoRetorno(returnField);
        edit.setCodigoTabela(listCode);
        edit.setDescricao_Ativar(true);
        // "old" is set first so a code that is not found proves the description is replaced by
        // empty text and not left behind.
        shown.setText("old");
        edit.setText(code);
        QTEST(shown.text(), "expected");
        QCOMPARE(messages.boxes().size(), 0);
        // The description lookup is for one code: the edit takes one code from now on.
        QVERIFY(edit.PermitirApenasUmCodigo());
        // Clearing the code also clears the description it showed.
        edit.clear();
        QCOMPARE(shown.text(), QString());
    }

    // Each row leaves out exactly one setting and expects the error that names it; leaving out
    // setSqlConnection is reported as Descricao_SqlConnection.
    void descriptionSettingsMissing_data() {
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("message");
        QTest::newRow("connection") << 0 << "A propriedade Descricao_SqlConnection deve ser preenchida!";
        QTest::newRow("edit") << 1 << "A propriedade Descricao_Edit deve ser preenchida!";
        QTest::newRow("return field") << 2 << "A propriedade Descricao_CampoRetorno deve ser preenchida!";
        QTest::newRow("table") << 3 << "A propriedade Descricao_Tabela deve ser preenchida!";
        QTest::newRow("search field") << 4 << "A propriedade Descricao_CampoPesquisa deve ser preenchida!";
    }

    void descriptionSettingsMissing() {
        QFETCH(int, leftOut);
        ScriptedMessages messages;
        QLineEdit shown;
        TMDComboEditPesq edit;
        if (leftOut != 0)
            edit.setSqlConnection(conn_.get());
        if (leftOut != 1)
            edit.setDescricao_Edit(&shown);
        if (leftOut != 2)
            edit.setDescricao_CampoRetorno("NOME_SE");
        if (leftOut != 3)
            edit.setDescricao_Tabela("SETOR");
        if (leftOut != 4)
            edit.setDescricao_CampoPesquisa("COD_SE");
        edit.setDescricao_Ativar(true);
        edit.setText("1");
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(messages.boxes().first().kind, MessageKind::Error);
        QTEST(messages.lastText(), "message");
        // A second text change raises a second box, so the error is raised on every change.
        edit.setText("2");
        QCOMPARE(messages.boxes().size(), 2);
    }

    // A table name that is not a plain identifier is refused with one box naming Descricao_Tabela,
    // and the description stays empty.
    void namesThatAreNotIdentifiersAreRefused() {
        ScriptedMessages messages;
        QLineEdit shown;
        TMDComboEditPesq edit;
        edit.setSqlConnection(conn_.get());
        edit.setDescricao_Edit(&shown);
        edit.setDescricao_Tabela("SETOR WHERE 1=0 UNION SELECT NOME_US FROM USUARIOS");
        edit.setDescricao_CampoPesquisa("COD_SE");
        edit.setDescricao_CampoRetorno("NOME_SE");
        edit.setDescricao_Ativar(true);
        edit.setText("1");
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY(messages.lastText().contains("Descricao_Tabela"));
        QCOMPARE(shown.text(), QString());
    }

    // Only an existing code passes; a missing code, "%" and text holding quotes are refused since
    // each matches no code as written, and blank text is not checked at all.
    void exitCheck_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("existing code") << "2" << false;
        QTest::newRow("code that does not exist") << "99" << true;
        QTest::newRow("wildcard") << "%" << true;
        QTest::newRow("quote") << "1' or '1'='1" << true;
        QTest::newRow("blank text is not checked") << "  " << false;
    }

    // The window must be active before focus can move; moving focus to the next widget runs the
    // check.
    void exitCheck() {
        QFETCH(QString, code);
        QFETCH(bool, refused);
        ScriptedMessages messages;
        QWidget window;
        auto* edit = new TMDComboEditPesq(&window);
        auto* next = new QLineEdit(&window);
        next->move(0, 40);
        edit->setSqlConnection(conn_.get());
        edit->setDescricao_Tabela("SETOR");
        edit->setDescricao_CampoPesquisa("COD_SE");
        edit->setDescricao_ValidarCodigo(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(code);
        next->setFocus();
        if (refused) {
            QCOMPARE(messages.boxes().size(), 1);
            QCOMPARE(messages.lastText(), InvalidCode);
            // After a refusal the focus is given back to the edit, possibly through later events,
            // hence QTRY_VERIFY.
            QTRY_VERIFY(edit->hasFocus());
        } else {
            QCOMPARE(messages.boxes().size(), 0);
            QVERIFY(next->hasFocus());
        }
    }

    // The text 99 would be refused on leaving, yet pressing the search button runs no exit check:
    // the chosen code 3 replaces the text and no box appears.
    void openingTheSearchIsNotLeavingTheEdit() {
        ScriptedMessages messages;
        QWidget window;
        auto* edit = new TMDComboEditPesq(&window);
        edit->setConfigPesquisa(&registry_);
        edit->setSqlConnection(conn_.get());
        edit->setTabelas(tpSetor);
        edit->setPermitirApenasUmCodigo(true);
        edit->setDescricao_Tabela("SETOR");
        edit->setDescricao_CampoPesquisa("COD_SE");
        edit->setDescricao_ValidarCodigo(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setText("99");
        whenShown([](TfrmFind& find) {
            QVERIFY(find.btnProcuraClick());
            doubleClick(find, "3");
        });
        edit->searchButton()->trigger();
        QCOMPARE(edit->text(), QStringLiteral("3"));
        QCOMPARE(messages.boxes().size(), 0);
    }

    // With empty text CheckCode returns true before looking at any setting; with "7" it reports
    // the missing Descricao_Tabela yet still returns true.
    void exitCheckWithEmptyTextNeverQueries() {
        ScriptedMessages messages;
        TMDComboEditPesq edit; // no table, no field, no connection: a query would complain
        edit.setDescricao_ValidarCodigo(true);
        QVERIFY(edit.CheckCode());
        QCOMPARE(messages.boxes().size(), 0);
        edit.setText("7");
        QVERIFY(edit.CheckCode());
        QCOMPARE(messages.lastText(), QStringLiteral("A propriedade Descricao_Tabela deve ser preenchida!"));
    }

    // One record holds SETOR 1 and an empty NOME_SETOR; the edit bound to SETOR shows 1 once the
    // description is set up.
    void dataAwareDescription() {
        ScriptedMessages messages;
        ClientDataSet items;
        items.addField("SETOR", FieldType::Integer);
        items.addField("NOME_SETOR", FieldType::String, 40);
        items.createDataSet();
        items.appendRecord({1, QString()});
        TDBEdit nome;
        nome.setDataField(&items, "NOME_SETOR");
        TMDDBComboEditPesq edit;
        edit.setObjectName("edSetor");
        edit.setDataField(&items, "SETOR");
        edit.setSqlConnection(conn_.get());
        edit.setDescricao_DBEdit(&nome);
        edit.setDescricao_Tabela("SETOR");
        edit.setDescricao_CampoPesquisa("COD_SE");
        edit.setDescricao_CampoRetorno("NOME_SE");
        edit.setDescricao_Ativar(true);
        QCOMPARE(edit.text(), QStringLiteral("1"));

        // Browsing: the description goes to the control only.
        edit.setText("3");
        // While browsing, the description goes only to the control, and the dataset field stays
        // empty.
        QCOMPARE(nome.text(), QStringLiteral("MONTAGEM"));
        QCOMPARE(items.fieldByName("NOME_SETOR")->asString(), QString());
        // Editing: into the field, and the code into the edit's own field.
        items.edit();
        edit.setText("2");
        // While editing, the code goes into SETOR and the description into NOME_SETOR; clear()
        // empties NOME_SETOR, and cancel() then drops the pending changes.
        QCOMPARE(items.fieldByName("SETOR")->asString(), QStringLiteral("2"));
        QCOMPARE(items.fieldByName("NOME_SETOR")->asString(), QStringLiteral("COSTURA"));
        edit.clear();
        QCOMPARE(items.fieldByName("NOME_SETOR")->asString(), QString());
        items.cancel();
        // The edit's own name as its text is nothing to look up.
        edit.setText("edSetor");
        QCOMPARE(messages.boxes().size(), 0);

        QLineEdit other;
        // Setting both description targets raises one error; clearing both raises another, on the
        // next change of text each time.
        edit.setDescricao_Edit(&other);
        edit.setText("1");
        QCOMPARE(messages.lastText(),
                 QStringLiteral(
                     "Não é possível preencher a Descricao_Edit e Descricao_DBEdit no mesmo Componente!"));
        edit.setDescricao_Edit(nullptr);
        edit.setDescricao_DBEdit(nullptr);
        edit.setText("2");
        QCOMPARE(messages.lastText(),
                 QStringLiteral("A propriedade Descricao_Edit ou Descricao_DBEdit deve ser preenchida!"));
    }

private:
    // Owns the database built from demo.sql; the connection is released before it in
    // cleanupTestCase.
    std::unique_ptr<TestDatabase> db_;
    // The connection every test binds to its edits, directly or through BindToConnection.
    std::unique_ptr<SqlConnection> conn_;
    // Search windows registered once in initTestCase; edits read it through setConfigPesquisa.
    TMDConfigPesq registry_;
};

// QTEST_MAIN builds the QApplication the widgets need and runs the slots; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstLookupEdits)
#include "tst_lookup_edits.moc"
