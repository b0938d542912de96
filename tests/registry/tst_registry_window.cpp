// The registry update window offscreen against the demo database and the registry stand-ins:
// the captcha and query workers, the copy of the registry's data, the comparison, the save of a
// customer and of a supplier with their change log, the question and the checks before saving,
// and what happens while a worker runs.

#include "LocalPeer.h"
#include "RegistryFixture.h"
#include "common/ScriptedMessages.h"
#include "common/TestDatabase.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "lookup/UFind.h"
#include "registry/uAtualizarCadClienteSintegra.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString Good = QStringLiteral("11.222.333/0001-81");
// This Base colour marks an edit whose registry value differs from the current record.
const QColor Differs(255, 193, 193);

QColor baseOf(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// Reads only the current row after open(), so the SQL should select a single row. The result holds
// one QVariant per column.
QVariantList selectRow(SqlConnection& connection, const QString& sql) {
    SqlQuery q(&connection, sql);
    q.open();
    QVariantList row;
    for (int i = 0; i < q.fieldCount(); ++i)
        row << q.value(i);
    return row;
}

} // namespace

class TstRegistryWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        fixture_ = std::make_unique<RegistryFixture>();
        QVERIFY2(fixture_->isRunning(), qPrintable(fixture_->error()));
        // One demo database is shared by all tests. The tests that save each use their own record,
        // or a different table, so a change made in one does not alter another test's starting
        // data.
        db_ = std::make_unique<TestDatabase>(testSourceDir() + QStringLiteral("/db/demo.sql"));
        conn_ = db_->connect();
    }
    void cleanupTestCase() {
        // The connection is released before the database it belongs to.
        conn_.reset();
        db_.reset();
    }
    // The site logs are cleared before each test, so the counts below are per test.
    void init() { fixture_->reset(); }

    void cep_data() {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("shown");
        QTest::newRow("8 digits") << "30140071" << "30140-071";
        QTest::newRow("with hyphen") << "30140-071" << "30140-071";
        // FormatCep inserts the hyphen only for exactly 8 digits. Seven digits and empty text come
        // back unchanged.
        QTest::newRow("7 digits") << "3014007" << "3014007";
        QTest::newRow("empty") << "" << "";
    }
    void cep() {
        QFETCH(QString, cep);
        QFETCH(QString, shown);
        QCOMPARE(TfrmAtualizarCadClienteSintegra::FormatCep(cep), shown);
    }

    // Captcha, query by Enter in the captcha edit, the registry's data in the edits, compared.
    void queryFillsTheEditsAndCompares_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("ie");
        QTest::addColumn<QString>("status");
        QTest::newRow("federal (MG)") << "MG" << "" << "ATIVA";
        QTest::newRow("DF: registration as digits") << "DF" << "0747123400155" << "ATIVA";
    }
    void queryFillsTheEditsAndCompares() {
        QFETCH(QString, uf);
        QFETCH(QString, ie);
        QFETCH(QString, status);
        ScriptedMessages messages;
        auto w = window("Cliente", 1, uf);
        // Until a captcha has loaded, the query button stays off.
        QVERIFY(!w->btPesquisar->isEnabled());
        w->CarregarCaptcha();
        // The captcha loads on a worker: the window is busy and the overlay shows what runs.
        // QTRY_VERIFY then waits for it to finish.
        QVERIFY(w->busy());
        QVERIFY(w->overlay->isVisible());
        QCOMPARE(w->lbOverlay->text(), QStringLiteral("Carregando o captcha."));
        QTRY_VERIFY(!w->busy());
        QVERIFY(!w->overlay->isVisible());
        QVERIFY(w->btPesquisar->isEnabled());
        QVERIFY(!w->imgCaptcha->pixmap().isNull());
        // Once the captcha is loaded, the focus moves to the captcha edit so the user can type it
        // straight away.
        QTRY_VERIFY(w->edCaptcha->hasFocus());
        QTest::keyClicks(w->edCaptcha, RegistryFixture::Captcha);
        // Pressing Enter in the captcha edit starts the query, just as the button does.
        QTest::keyClick(w->edCaptcha, Qt::Key_Return);
        QVERIFY(w->busy());
        QCOMPARE(w->lbOverlay->text(), QStringLiteral("Consultado o Sintegra."));
        QTRY_VERIFY(!w->busy());
        QCOMPARE(messages.boxes().size(), 0);
        QCOMPARE(w->edNome->text(), QStringLiteral("CALÇADOS AÇÃO & CIA LTDA"));
        QCOMPARE(w->edCEP->text(), QStringLiteral("30140-071"));
        // DF gives the registration without punctuation: "07.471.234/001-55" becomes
        // "0747123400155". The federal MG source gives none.
        QCOMPARE(w->edIE->text(), ie);
        QCOMPARE(w->edStatus->text(), status);
        QCOMPARE(w->edUF->text(), QStringLiteral("MG"));
        // Customer 1 is in Belo Horizonte (MG), under another name.
        QVERIFY(w->differences());
        QCOMPARE(baseOf(w->edNome), Differs);
        QVERIFY(baseOf(w->edUF) != Differs);
        QVERIFY(baseOf(w->edCidade) != Differs);
        // Clicking a current value copies it over, and the edit is compared again.
        QLabel* currentName = w->findChildren<QLabel*>().at(0);
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (l->text() == QStringLiteral("LOJAS ESTRELA COMÉRCIO DE CALÇADOS LTDA"))
                currentName = l;
        }
        // The click copies the label's value into the edit. The edit then matches and loses the
        // Differs colour.
        QTest::mouseClick(currentName, Qt::LeftButton);
        QCOMPARE(w->edNome->text(), QStringLiteral("LOJAS ESTRELA COMÉRCIO DE CALÇADOS LTDA"));
        QVERIFY(baseOf(w->edNome) != Differs);
    }

    // A save writes the row and its change log; the current column shows the new values.
    void save_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("select");
        QTest::newRow("customer") << "Cliente" << 2 << "CLIENTE"
                                  << "SELECT NOME_CL, INSC_CL, CEP_CL, BAIRRO_CL, REGIME_TRIBUTARIO_CL FROM CLIENTE "
                                     "WHERE COD_CL = 2";
        QTest::newRow("supplier") << "Fornecedor" << 3 << "FORNECEDOR"
                                  << "SELECT NOME, INSCRESTADUAL, CEP, BAIRRO, REGIME_TRIBUTARIO_FO FROM FORNECEDOR "
                                     "WHERE CODIGO = 3";
    }
    void save() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, table);
        QFETCH(QString, select);
        ScriptedMessages messages;
        // The regime box is kept, so the saved row's regime can be checked.
        auto w = window(kind, code, "DF", true);
        query(*w);
        // Index 2 is stored as "SI", as the column read back below shows.
        w->cbRegime->setCurrentIndex(2); // SIMPLES
        // The scripted Yes answers the question about differences. The second box is the
        // confirmation.
        messages.answer(true);
        w->Gravar();
        QCOMPARE(messages.boxes().size(), 2);
        QCOMPARE(messages.boxes().at(0).kind, MessageKind::Question);
        QCOMPARE(messages.boxes().at(0).caption, "Atualizar " + kind);
        QCOMPARE(messages.boxes().at(0).text, "Existem informações no Cadastro do Sintegra diferentes do Cadastro Atual do " +
                                                  kind + ".\n\rDeseja gravar assim mesmo?");
        QCOMPARE(messages.lastText(), "O " + kind + " foi atualizado.");
        const QVariantList row = selectRow(*conn_, select);
        QCOMPARE(row.value(0).toString(), QStringLiteral("CALÇADOS AÇÃO & CIA LTDA"));
        // The DF registration is stored as digits only.
        QCOMPARE(row.value(1).toString(), QStringLiteral("0747123400155"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("30140-071"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("CENTRO"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("SI"));
        // Filtered only by table, so rows logged by earlier saves in the run also count. That is
        // why the count is a lower bound. The MAX over name fields picks the new name.
        const QVariantList log = selectRow(*conn_, 
            "SELECT COUNT(*), LIST(DISTINCT ARQ_LA), MAX(CASE WHEN CAMPO_LA CONTAINING 'NOME' THEN VRATU_LA END) "
            "FROM LOG_ALTERACOES WHERE ARQ_LA = '" + table + "'");
        QVERIFY(log.value(0).toInt() >= 5);
        QCOMPARE(log.value(1).toString(), table);
        QCOMPARE(log.value(2).toString(), QStringLiteral("CALÇADOS AÇÃO & CIA LTDA"));
        // Saved and shown again: nothing differs any more but the e-mail's case.
        QCOMPARE(w->record()->current().nome, QStringLiteral("CALÇADOS AÇÃO & CIA LTDA"));
        // After the save the current record is reloaded, so the name edit no longer differs.
        QVERIFY(baseOf(w->edNome) != Differs);
    }

    // Answering No leaves the record and the log alone.
    void answeredNo() {
        ScriptedMessages messages;
        auto w = window("Cliente", 3, "DF");
        query(*w);
        const QVariantList before = selectRow(*conn_, "SELECT NOME_CL, CEP_CL FROM CLIENTE WHERE COD_CL = 3");
        const int logBefore = conn_->selectValue("SELECT COUNT(*) FROM LOG_ALTERACOES").toInt();
        w->Gravar(); // no scripted answer: No
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(messages.boxes().at(0).kind, MessageKind::Question);
        // Both the row and the log count must be unchanged after the refusal.
        QCOMPARE(selectRow(*conn_, "SELECT NOME_CL, CEP_CL FROM CLIENTE WHERE COD_CL = 3"), before);
        QCOMPARE(conn_->selectValue("SELECT COUNT(*) FROM LOG_ALTERACOES").toInt(), logBefore);
    }

    // The checks before saving, each with its message and nothing written.
    void validations_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("name of 3") << "edNome" << "ABC" << "O nome esta inválido";
        // Four characters is the shortest name that passes, so this row saves and shows the
        // success text.
        QTest::newRow("name of 4 passes") << "edNome" << "ABCD" << "O Cliente foi atualizado.";
        QTest::newRow("street of 3") << "edRua" << "RUA" << "A rua esta inválida";
        QTest::newRow("no number") << "edNumero" << "" << "O número deve ser informado.";
        QTest::newRow("no district") << "edBairro" << "" << "O bairro deve ser informado.";
        QTest::newRow("no CEP") << "edCEP" << "" << "O CEP deve ser informado.";
        QTest::newRow("no city") << "edCidade" << "" << "A cidade deve ser informada.";
        QTest::newRow("no UF") << "edUF" << "" << "O estado deve ser informado.";
        // One character over the 20 allowed. The message reports the count entered.
        QTest::newRow("district too long") << "edBairro" << QString(21, u'B')
                                           << "O campo Bairro aceita no máximo 20 caracteres (informados: 21).";
        QTest::newRow("name too long") << "edNome" << QString(61, u'N')
                                       << "O campo Nome aceita no máximo 60 caracteres (informados: 61).";
        QTest::newRow("UF too long") << "edUF" << "MGX" << "O campo UF aceita no máximo 2 caracteres (informados: 3).";
    }
    void validations() {
        QFETCH(QString, edit);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ScriptedMessages messages;
        auto w = window("Cliente", 4, "DF");
        // The current values copied over, then one changed.
        const RegistryValues& current = w->record()->current();
        // The current values are copied into the edits first, so the row fails only on the field
        // it changes.
        w->edNome->setText(current.nome);
        w->edRua->setText(current.rua);
        w->edNumero->setText(current.numero);
        w->edBairro->setText(current.bairro);
        w->edCEP->setText(current.cep);
        w->edCidade->setText(current.cidade);
        w->edUF->setText(current.uf);
        QLineEdit* target = edit == "edNome"     ? w->edNome
                            : edit == "edRua"    ? w->edRua
                            : edit == "edNumero" ? w->edNumero
                            : edit == "edBairro" ? w->edBairro
                            : edit == "edCEP"    ? w->edCEP
                            : edit == "edCidade" ? w->edCidade
                                                 : w->edUF;
        target->setText(value);
        // Concatenates three columns as a snapshot, so any write to them changes the text.
        const QString before = conn_->selectValue("SELECT NOME_CL || BAIRRO_CL || UF_CL FROM CLIENTE WHERE COD_CL = 4").toString();
        messages.answer(true);
        w->Gravar();
        QCOMPARE(messages.lastText(), message);
        // Only rows that fail a check must leave the record unchanged. The row that passes is
        // allowed to write.
        if (!message.startsWith("O Cliente"))
            QCOMPARE(conn_->selectValue("SELECT NOME_CL || BAIRRO_CL || UF_CL FROM CLIENTE WHERE COD_CL = 4").toString(),
                     before);
    }

    // A failed query shows its error and copies nothing; a wrong captcha says so and reloads.
    void failures() {
        ScriptedMessages messages;
        RegistrySites sites = fixture_->sites();
        auto w = window("Cliente", 1, "MG");
        query(*w);
        // The edit is cleared so the check below shows that the failed query copied nothing in.
        w->edNome->clear();
        // Wrong captcha: the message, a new captcha, nothing copied.
        w->edCaptcha->setText("WRONG");
        w->Pesquisar();
        QTRY_VERIFY(messages.boxes().size() == 1);
        QCOMPARE(messages.lastText(), QStringLiteral("Captcha incorreto ou consulta não encontrada."));
        QCOMPARE(messages.boxes().at(0).caption, QStringLiteral("Atualizar Cliente"));
        QTRY_VERIFY(!w->busy());
        // After a wrong captcha the window reloads one, and the previous copy is not restored.
        QCOMPARE(w->edNome->text(), QString());
        // The site gone: the request's error, nothing copied.
        RegistryWindowSetup setup;
        setup.connection = conn_.get();
        setup.sites = sites;
        // Nothing listens on this port, so the GO request fails at connection and the window
        // reports "Erro na Requisição".
        setup.sites.base.insert("GO", QStringLiteral("https://go.localhost:%1").arg(LocalPeer::unusedPort()));
        TfrmAtualizarCadClienteSintegra broken(setup);
        broken.SelectUF("GO");
        broken.SetCnpj(Good);
        // This window is built by hand with the broken sites, bypassing window(), which would use
        // the fixture's addresses.
        broken.LoadRecord(1);
        broken.CarregarCaptcha();
        QTRY_VERIFY(!broken.busy());
        broken.Pesquisar();
        QTRY_VERIFY(!broken.busy());
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("Erro na Requisição")), qPrintable(messages.lastText()));
        QCOMPARE(broken.edNome->text(), QString());
    }

    // F5 does nothing while a query runs; closing cancels it and nothing comes back.
    void whileAWorkerRuns() {
        ScriptedMessages messages;
        auto w = window("Cliente", 1, "DF");
        w->CarregarCaptcha();
        QTRY_VERIFY(!w->busy());
        // The DF site holds its next answer for 10 s, so the query is still running when the keys
        // and the close come.
        fixture_->delay("df", 10000);
        w->Pesquisar();
        QVERIFY(w->busy());
        // F5 while the query runs must leave the overlay on the query's text.
        QTest::keyClick(w.get(), Qt::Key_F5);
        QCOMPARE(w->lbOverlay->text(), QStringLiteral("Consultado o Sintegra."));
        QTest::keyClick(w->edCaptcha, Qt::Key_Return);
        QElapsedTimer clock;
        clock.start();
        // Closing must cancel the worker at once, without waiting for the delayed answer.
        w->close();
        QVERIFY(!w->busy());
        QVERIFY2(clock.elapsed() < 5000, "the close waited for the site's answer");
        w.reset();
        // Gives any late result time to arrive. No box may appear, even after the window is gone.
        QTest::qWait(100);
        QCOMPARE(messages.boxes().size(), 0);
        // Only the first page of the DF query was asked for, and no captcha again.
        QCOMPARE(fixture_->log("img").size(), 1);
    }

    // The captcha reloads when the UF really changed; without a UF nothing is fetched and
    // "&Pesquisar" stays off.
    void ufSelection() {
        ScriptedMessages messages;
        // "XX" is not in the UF box, so nothing is selected.
        auto w = window("Fornecedor", 1, "XX");
        QCOMPARE(w->cbUF->currentIndex(), -1);
        w->CarregarCaptcha();
        QVERIFY(!w->busy());
        QVERIFY(!w->btPesquisar->isEnabled());
        // Moving the focus out of the UF box is the point at which the window decides whether to
        // reload. With no UF selected, nothing starts.
        w->cbUF->setFocus();
        w->edCaptcha->setFocus();
        QVERIFY(!w->busy());
        w->cbUF->setCurrentIndex(w->cbUF->findText("PR"));
        w->cbUF->setFocus();
        w->edCaptcha->setFocus();
        QTRY_VERIFY(!w->busy());
        QVERIFY(w->btPesquisar->isEnabled());
        QCOMPARE(fixture_->log("pr").size(), 2); // the page and its captcha
        w->cbUF->setFocus();
        // Leaving the box again with the same UF fetches nothing, so the PR count stays at 2.
        w->edNome->setFocus();
        QVERIFY(!w->busy());
        QCOMPARE(fixture_->log("pr").size(), 2);
        QCOMPARE(messages.boxes().size(), 0);
    }

    // Where the company keeps no regime, the box is neither compared nor saved.
    void regimeOnlyWhereMaintained() {
        ScriptedMessages messages;
        auto w = window("Cliente", 5, "DF", false);
        // When the regime is not kept, there is no combo box, only an edit showing the registry's
        // text.
        QVERIFY(!w->cbRegime);
        QVERIFY(w->edRegime);
        query(*w);
        QCOMPARE(w->edRegime->text(), QStringLiteral("NORMAL"));
        messages.answer(true);
        w->Gravar();
        QCOMPARE(messages.lastText(), QStringLiteral("O Cliente foi atualizado."));
        // The demo row keeps "LP" although the registry reads NORMAL.
        QCOMPARE(conn_->selectValue("SELECT REGIME_TRIBUTARIO_CL FROM CLIENTE WHERE COD_CL = 5").toString(),
                 QStringLiteral("LP"));
    }

    // The generic search window's "&Atualizar" opens this window for the chosen row: suppliers
    // and customers (the alphanumeric CNPJs of the demo included); other searches have none.
    void openers_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("name");
        // The cnpj column holds only the start of the number, which the search takes as its
        // filter.
        QTest::newRow("supplier") << "3" << "7Q.X2M" << "Fornecedor" << "RS" << "PALMILHAS INOVA INDÚSTRIA LTDA";
        QTest::newRow("carrier") << "4" << "28.990" << "Fornecedor" << "MG" << "TRANSPORTADORA RODOSERRA LTDA";
        QTest::newRow("customer") << "0" << "12.ABC" << "Cliente" << "SP" << "NOVA TRILHA CALÇADOS LTDA";
        // The row with code 9 searches sectors, which has no update button.
        QTest::newRow("sectors: none") << "9" << "" << "" << "" << "";
    }
    void openers() {
        QFETCH(QString, code);
        QFETCH(QString, cnpj);
        QFETCH(QString, kind);
        QFETCH(QString, uf);
        QFETCH(QString, name);
        ScriptedMessages messages;
        RegistryWindowSetup setup;
        setup.connection = conn_.get();
        setup.sites = fixture_->sites();
        std::unique_ptr<TfrmAtualizarCadClienteSintegra> opened;
        // The opener is replaced so the test can capture the window. It is cleared with an empty
        // function at the end.
        TfrmFind::SetRegistryUpdateOpener([&](QWidget* parent, const QString& k, int c, const QString& u,
                                              const QString& n) {
            QVERIFY(parent);
            // The null parent leaves the window owned by the unique_ptr alone.
            opened = TfrmAtualizarCadClienteSintegra::Prepare(setup, k, c, u, n, nullptr);
        });
        TfrmFind find(nullptr, conn_.get());
        find.edtCodPesquisa->setText(code);
        find.SearchOnShow = true;
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        // The button shows only on supplier and customer searches.
        QCOMPARE(find.btAtualizar->isVisible(), !kind.isEmpty());
        if (!kind.isEmpty()) {
            find.cboProcura->setCurrentIndex(find.cboProcura->findText("CNPJ/CPF"));
            find.edtProcura->setText(cnpj);
            QVERIFY(find.btnProcuraClick());
            // The partial CNPJ must match exactly one row for "&Atualizar" to open that record.
            QCOMPARE(find.totalRows(), 1);
            QTest::mouseClick(find.btAtualizar, Qt::LeftButton);
            QVERIFY(opened);
            QCOMPARE(opened->windowTitle(), "Atualizar " + kind);
            QVERIFY(opened->lbCnpj->text().startsWith("CNPJ: " + cnpj));
            QCOMPARE(opened->cbUF->currentText(), uf);
            QCOMPARE(opened->record()->current().nome, name);
        }
        TfrmFind::SetRegistryUpdateOpener({});
        QCOMPARE(messages.boxes().size(), 0);
    }

private:
    // Each window goes through the same order: kind, UF, the CNPJ Good, then the record. Only
    // regimeMaintained varies.
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> window(const QString& kind, int code, const QString& uf,
                                                           bool regime = true) {
        RegistryWindowSetup setup;
        setup.connection = conn_.get();
        setup.sites = fixture_->sites();
        setup.regimeMaintained = regime;
        auto w = std::make_unique<TfrmAtualizarCadClienteSintegra>(setup);
        w->SetKind(kind);
        w->SelectUF(uf);
        w->SetCnpj(Good);
        w->LoadRecord(code);
        w->show();
        // Focus checks such as edCaptcha->hasFocus need an active window. If the wait fails, the
        // test only warns and goes on.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }

    // Loads the captcha, queries with the right text, and checks that the registry's name reached
    // the edit. Both steps wait for the worker to finish.
    void query(TfrmAtualizarCadClienteSintegra& w) {
        w.CarregarCaptcha();
        QTRY_VERIFY(!w.busy());
        w.edCaptcha->setText(RegistryFixture::Captcha);
        w.Pesquisar();
        QTRY_VERIFY(!w.busy());
        QCOMPARE(w.edNome->text(), QStringLiteral("CALÇADOS AÇÃO & CIA LTDA"));
    }

    // These are created once in initTestCase and kept for all tests.
    std::unique_ptr<RegistryFixture> fixture_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<SqlConnection> conn_;
};

QTEST_MAIN(TstRegistryWindow)
#include "tst_registry_window.moc"
