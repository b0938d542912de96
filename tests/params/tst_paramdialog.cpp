// The screen-parameters dialog offscreen on a fresh database (db): rows, search, save.
#include "common/ScriptedMessages.h"
#include "common/SistemaFolder.h"
#include "common/TestDatabase.h"
#include "common/TestProgramFolder.h"
#include "core/UGlobal.h"
#include "data/SqlConnection.h"
#include "kit/SupportMenuRegistry.h"
#include "params/FParametrosFomulario.h"
#include "access/ChangeLog.h"
#include "data/DeltaRecord.h"
#include "params/UParametro.h"
#include "params/UParametroSistema.h"
#include "utils/QvError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Site sets up a fresh database, writes a program folder pointing at it, and builds and connects
// the system. other is a second, separate connection that sets up and inspects PARAM and
// LOG_ALTERACOES the way another station would. db is declared first, so its connection string
// exists before folder uses it.
struct Site {
    Site() {
        folder.writeStandard(db.connectionString());
        sistema = folder.build();
        sistema->CreateConnections();
        sistema->ConfigureConnections();
        other = db.connect();
    }
    // Both connections are closed here, before the members are destroyed in reverse order; db goes
    // last.
    ~Site() {
        other->close();
        sistema->CloseConnections();
    }
    // The upsert matches on GRUPO_PA and PARAM_PA, so calling it again for the same pair
    // overwrites the value instead of adding a row.
    void setParam(const QString& name, const QString& value, const QString& group = "LOTE_CXUNIT") {
        other->execute("update or insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values (:G, :P, :V) matching (GRUPO_PA, PARAM_PA)",
                       {{"G", group}, {"P", name}, {"V", value}});
    }
    // A missing row gives an invalid QVariant, while an existing empty value is valid. The tests
    // rely on this to tell "never written" from "written empty".
    QVariant param(const QString& name, const QString& group = "LOTE_CXUNIT") {
        return other->selectValue("select VALOR_PA from PARAM where GRUPO_PA = :G and PARAM_PA = :P",
                                  {{"G", group}, {"P", name}});
    }
    // The count covers the whole table; each test's Site starts from a fresh database, so it
    // begins at zero.
    int logCount() { return other->selectValue("select count(*) from LOG_ALTERACOES").toInt(); }

    TestDatabase db;
    SistemaFolder folder;
    std::unique_ptr<TSistema> sistema;
    std::unique_ptr<SqlConnection> other;
};

// Returns the first row whose definition has that Param, or nullptr when none does.
TParamItem* row(const TfrmParametrosFormulario& dialog, const QString& name) {
    for (TParamItem* item : dialog.ListaItens())
        if (item->definition()->Param == name)
            return item;
    return nullptr;
}

// Collects names in the dialog's item order and skips hidden rows; the search filters rows by
// hiding them.
QStringList visibleNames(const TfrmParametrosFormulario& dialog) {
    QStringList names;
    for (TParamItem* item : dialog.ListaItens())
        if (!item->isHidden())
            names << item->definition()->Param;
    return names;
}

} // namespace

class TestParamDialog : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so QUORVEL_DB_PASSWORD_1 is unset for every Site created
    // afterwards.
    void initTestCase() { qunsetenv("QUORVEL_DB_PASSWORD_1"); }

    // The form name is stored uppercased. The rows appear in ascending Param order, the reverse of
    // the catalogue's order. A stored lowercase "s" shows as "S" in the combo, and a missing row
    // shows as empty text.
    void rowsOfTheLotScreen() {
        Site site;
        site.setParam("ATU_BAIXA_CXUNIT", "s");
        site.setParam("ATU_BAIXA_CXUNIT_SETOR", "12");
        TfrmParametrosFormulario dialog(nullptr, "frmLoteCxUnit", *site.sistema);
        QCOMPARE(dialog.NomeFormulario(), QStringLiteral("FRMLOTECXUNIT"));
        QCOMPARE(dialog.CaminhoTela(), QStringLiteral("/Parametros"));
        QCOMPARE(visibleNames(dialog), QStringList({"ATU_BAIXA_CXUNIT", "ATU_BAIXA_CXUNIT_ESTEIRA",
                                                    "ATU_BAIXA_CXUNIT_FUNC", "ATU_BAIXA_CXUNIT_SETOR",
                                                    "VALIDAR_DESCRICAO_LOTE"}));
        TParamItem* flag = row(dialog, "ATU_BAIXA_CXUNIT");
        QCOMPARE(flag->comboEditor()->currentText(), QStringLiteral("S"));
        QCOMPARE(flag->definition()->Valor, QStringLiteral("s")); // kept as stored until chosen
        QCOMPARE(row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->textEditor()->text(), QStringLiteral("12"));
        QCOMPARE(row(dialog, "ATU_BAIXA_CXUNIT_FUNC")->textEditor()->text(), QString());
        QCOMPARE(flag->nameLabel()->toolTip(), QStringLiteral("Grupo: LOTE_CXUNIT"));
        // Nothing changed: saving writes nothing, not even the missing rows, and logs nothing.
        dialog.btnGravarClick();
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT").toString(), QStringLiteral("s"));
        QVERIFY(!site.param("ATU_BAIXA_CXUNIT_FUNC").isValid());
        QCOMPARE(site.logCount(), 0);
    }

    // Typing updates the definition's Valor at once. The search box uppercases what is typed. A
    // second search replaces the first filter instead of narrowing it. The setor editor pointer
    // stays valid and keeps "7 " across searches, so filtering hides rows rather than rebuilding
    // them. Clearing the search ends the filter and shows all five rows again.
    void searchKeepsUnsavedEdits() {
        Site site;
        TfrmParametrosFormulario dialog(nullptr, "FRMLOTECXUNIT", *site.sistema);
        QLineEdit* setor = row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->textEditor();
        QTest::keyClicks(setor, "7 ");
        QCOMPARE(row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->definition()->Valor, QStringLiteral("7 "));
        dialog.cbTipoPesq()->setCurrentIndex(TfrmParametrosFormulario::NameOnly);
        QTest::keyClicks(dialog.edPesq(), "func");
        QCOMPARE(dialog.edPesq()->text(), QStringLiteral("FUNC"));
        dialog.btPesquisarClick();
        QVERIFY(dialog.FiltroAtivo());
        QCOMPARE(visibleNames(dialog), QStringList({"ATU_BAIXA_CXUNIT_FUNC"}));
        dialog.edPesq()->setText("ESTEIRA");
        dialog.btPesquisarClick(); // a second search
        QCOMPARE(visibleNames(dialog), QStringList({"ATU_BAIXA_CXUNIT_ESTEIRA"}));
        QCOMPARE(setor->text(), QStringLiteral("7 "));
        dialog.edPesq()->clear();
        dialog.btPesquisarClick();
        QVERIFY(!dialog.FiltroAtivo());
        QCOMPARE(visibleNames(dialog).size(), 5);
        QCOMPARE(row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->definition()->Valor, QStringLiteral("7 "));
        dialog.btnGravarClick();
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT_SETOR").toString(), QStringLiteral("7 ")); // not trimmed
    }

    // The search ignores accents and case: "FUNCIONÁRIO" finds the FUNC row's description, and
    // "ção" matches "AÇÃO".
    void searchFoldsAccentedLetters() {
        Site site;
        TfrmParametrosFormulario dialog(nullptr, "FRMLOTECXUNIT", *site.sistema);
        dialog.cbTipoPesq()->setCurrentIndex(TfrmParametrosFormulario::DescriptionOnly);
        dialog.edPesq()->setText("FUNCIONÁRIO");
        dialog.btPesquisarClick();
        QCOMPARE(visibleNames(dialog), QStringList({"ATU_BAIXA_CXUNIT_FUNC"}));
        TParametro action;
        action.Param = "X";
        action.Descricao = "AÇÃO DO SISTEMA";
        QVERIFY(TfrmParametrosFormulario::MatchesSearch(action, "ção", TfrmParametrosFormulario::DescriptionOnly));
        // Across the joint of name and description under the first kind only.
        QVERIFY(TfrmParametrosFormulario::MatchesSearch(action, "xação", TfrmParametrosFormulario::NameAndDescription));
        QVERIFY(!TfrmParametrosFormulario::MatchesSearch(action, "xação", TfrmParametrosFormulario::DescriptionOnly));
        QVERIFY(!TfrmParametrosFormulario::MatchesSearch(action, "xação", TfrmParametrosFormulario::NameOnly));
    }

    // Only rows whose value differs from the value read at open are written.
    // VALIDAR_DESCRICAO_LOTE was changed to N by other after the dialog opened, and it keeps that
    // N because its row was not edited. Combo index 0 yields "S" and creates the ATU_BAIXA_CXUNIT
    // row. Each changed row gets one log entry: CHAVE_LA holds the group, ARQ_LA the table,
    // CAMPO_LA the parameter, and VRANT_LA/VRATU_LA the old and new values (10>20).
    void saveWritesOnlyChangedRowsWithTheirLog() {
        Site site;
        site.setParam("ATU_BAIXA_CXUNIT_SETOR", "10");
        site.setParam("VALIDAR_DESCRICAO_LOTE", "S");
        TfrmParametrosFormulario dialog(nullptr, "FRMLOTECXUNIT", *site.sistema);
        site.setParam("VALIDAR_DESCRICAO_LOTE", "N"); // another station, after the dialog read it
        row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->textEditor()->setText("20");
        row(dialog, "ATU_BAIXA_CXUNIT")->comboEditor()->setCurrentIndex(0);
        dialog.btnGravarClick();
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT_SETOR").toString(), QStringLiteral("20"));
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT").toString(), QStringLiteral("S"));
        QCOMPARE(site.param("VALIDAR_DESCRICAO_LOTE").toString(), QStringLiteral("N"));
        QVERIFY(!site.param("ATU_BAIXA_CXUNIT_FUNC").isValid());
        QCOMPARE(site.logCount(), 2);
        QCOMPARE(site.other->selectValue("select VRANT_LA || '>' || VRATU_LA from LOG_ALTERACOES where CAMPO_LA = "
                                         "'ATU_BAIXA_CXUNIT_SETOR' and ARQ_LA = 'PARAM' and CHAVE_LA = 'LOTE_CXUNIT'")
                     .toString(),
                 QStringLiteral("10>20"));
    }

    // When one write fails, the whole save is undone: the FUNC write that came first is gone, no
    // log rows remain and the main connection has left its transaction.
    void failedSaveLeavesNothing() {
        Site site;
        site.setParam("ATU_BAIXA_CXUNIT_FUNC", "1");
        TfrmParametrosFormulario dialog(nullptr, "FRMLOTECXUNIT", *site.sistema);
        ScriptedMessages boxes;
        row(dialog, "ATU_BAIXA_CXUNIT_FUNC")->textEditor()->setText("9");
        // Longer than VALOR_PA: the database refuses the second write of the save.
        row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->textEditor()->setText(QString(1001, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(std::exception, dialog.btnGravarClick());
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT_FUNC").toString(), QStringLiteral("1"));
        QVERIFY(!site.param("ATU_BAIXA_CXUNIT_SETOR").isValid());
        QCOMPARE(site.logCount(), 0);
        QVERIFY(!site.sistema->MainConnection()->inTransaction());
        // The edits stay; a corrected save writes both.
        QCOMPARE(row(dialog, "ATU_BAIXA_CXUNIT_FUNC")->definition()->Valor, QStringLiteral("9"));
        row(dialog, "ATU_BAIXA_CXUNIT_SETOR")->textEditor()->setText("5");
        dialog.btnGravarClick();
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT_FUNC").toString(), QStringLiteral("9"));
        QCOMPARE(site.logCount(), 2);
    }

    // The save compares each edited row with the value read at open. Here the stored value went
    // from 1 to 2 in between, so saving 3 throws a QvError that names the parameter, and it leaves
    // 2 and an empty log behind.
    void anotherStationsChangeOfTheSameRowIsNotOverwritten() {
        Site site;
        site.setParam("ATU_BAIXA_CXUNIT_ESTEIRA", "1");
        TfrmParametrosFormulario dialog(nullptr, "FRMLOTECXUNIT", *site.sistema);
        site.setParam("ATU_BAIXA_CXUNIT_ESTEIRA", "2");
        row(dialog, "ATU_BAIXA_CXUNIT_ESTEIRA")->textEditor()->setText("3");
        try {
            dialog.btnGravarClick();
            QFAIL("no error");
        } catch (const QvError& error) {
            QVERIFY(error.text().contains("ATU_BAIXA_CXUNIT_ESTEIRA"));
        }
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT_ESTEIRA").toString(), QStringLiteral("2"));
        QCOMPARE(site.logCount(), 0);
    }

    // ZVK_EMISSAO_CHEQUES has COD_BANCO registered twice, but the dialog shows it only once.
    void pairRegisteredTwiceShowsOnce() {
        Site site;
        TfrmParametrosFormulario dialog(nullptr, "ZVK_EMISSAO_CHEQUES", *site.sistema);
        int codBanco = 0;
        for (TParamItem* item : dialog.ListaItens())
            codBanco += item->definition()->Param == "COD_BANCO" ? 1 : 0;
        QCOMPARE(codBanco, 1);
        QVERIFY(row(dialog, "COD_BANCO")->comboEditor() != nullptr); // the first registration (yes/no)
    }

    // A secret row gets a password editor and a reveal box that switches the echo mode both ways;
    // non-secret USUARIO stays in normal mode. The new value is stored as typed, but the log
    // records "alterado" for both the old and the new value.
    void secretsMaskedAndLoggedAsChanged() {
        Site site;
        site.setParam("SENHA", "antiga", "SMTP");
        TfrmParametrosFormulario dialog(nullptr, "frmEnviarEmailPadrao", *site.sistema);
        TParamItem* senha = row(dialog, "SENHA");
        QVERIFY(senha);
        QCOMPARE(senha->textEditor()->echoMode(), QLineEdit::Password);
        QVERIFY(senha->revealBox());
        senha->revealBox()->setChecked(true);
        QCOMPARE(senha->textEditor()->echoMode(), QLineEdit::Normal);
        senha->revealBox()->setChecked(false);
        QCOMPARE(row(dialog, "USUARIO")->textEditor()->echoMode(), QLineEdit::Normal);
        senha->textEditor()->setText("nova");
        dialog.btnGravarClick();
        QCOMPARE(site.param("SENHA", "SMTP").toString(), QStringLiteral("nova"));
        QCOMPARE(site.other->selectValue("select VRANT_LA || '/' || VRATU_LA from LOG_ALTERACOES").toString(),
                 QStringLiteral("alterado/alterado"));
    }

    // Secret masking also applies to changes logged through TChangeLogWriter once
    // RegisterParameterSecrets has run. PROXY_PASS is masked and PROXY_USER is logged as is. Here
    // CHAVE_LA holds group and parameter joined by '|', unlike the dialog's save.
    void secretParametersChangedThroughADataSetAreLoggedAsChanged() {
        Site site;
        RegisterParameterSecrets();
        const auto paramRow = [](const QString& group, const QString& name, const QString& before, const QString& after) {
            return DeltaRecord(DeltaRecord::Kind::Modify, 1, {"GRUPO_PA", "PARAM_PA", "VALOR_PA"},
                               {FieldType::String, FieldType::String, FieldType::String},
                               {ProviderFlags(InUpdate), ProviderFlags(InUpdate), ProviderFlags(InUpdate)},
                               {group, name, before}, {group, name, after});
        };
        TChangeLogWriter writer(*site.other, "");
        writer.LogChanges("PARAM", paramRow("WEBSERVICES_ZVK", "PROXY_PASS", "velha", "nova"));
        writer.LogChanges("PARAM", paramRow("WEBSERVICES_ZVK", "PROXY_USER", "ana", "bia"));
        QCOMPARE(site.other->selectValue("select list(T, ' ') from (select CHAVE_LA || ':' || VRANT_LA || '>' || VRATU_LA as T "
                                         "from LOG_ALTERACOES order by ID_LA)").toString(),
                 QStringLiteral("WEBSERVICES_ZVK|PROXY_PASS:alterado>alterado WEBSERVICES_ZVK|PROXY_USER:ana>bia"));
        // Resets the predicate to an empty one, so tests that run later start without the masking
        // set up above.
        changelog::SetSecretValuePredicate({});
    }

    // LoadValue returns an empty string when no row exists. SaveValue writes the row even when
    // Valor equals ValorOriginal, but it logs only a real difference, and the comparison is
    // case-sensitive, so s to S is logged.
    void saveValueLogsAChangeAndAlwaysWritesTheRow() {
        Site site;
        TParametro p;
        p.Grupo = "LOTE_CXUNIT";
        p.Param = "ATU_BAIXA_CXUNIT";
        p.Valor = p.ValorOriginal = p.LoadValue(*site.sistema);
        QCOMPARE(p.Valor, QString());
        p.SaveValue(*site.sistema); // unchanged: no record, but the row is created (empty)
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT").toString(), QString());
        QVERIFY(site.param("ATU_BAIXA_CXUNIT").isValid());
        QCOMPARE(site.logCount(), 0);
        site.setParam("ATU_BAIXA_CXUNIT", "s");
        p.ValorOriginal = p.LoadValue(*site.sistema);
        p.Valor = "S"; // case-sensitive: a change
        p.SaveValue(*site.sistema);
        QCOMPARE(site.param("ATU_BAIXA_CXUNIT").toString(), QStringLiteral("S"));
        QCOMPARE(site.other->selectValue("select CHAVE_LA || ' ' || ARQ_LA || ' ' || CAMPO_LA || ' ' || VRANT_LA || '>' || "
                                         "VRATU_LA from LOG_ALTERACOES").toString(),
                 QStringLiteral("LOTE_CXUNIT PARAM ATU_BAIXA_CXUNIT s>S"));
    }

    // Double-clicking the name label marks the item as copied. The reference text combines group,
    // parameter and description.
    void copyReference() {
        Site site;
        TfrmParametrosFormulario dialog(nullptr, "FRMLOTECXUNIT", *site.sistema);
        TParamItem* item = row(dialog, "ATU_BAIXA_CXUNIT");
        QTest::mouseDClick(item->nameLabel(), Qt::LeftButton);
        QVERIFY(item->copied());
        QCOMPARE(item->referenceText(),
                 QStringLiteral("Parâmetro Grupo: LOTE_CXUNIT Param: ATU_BAIXA_CXUNIT que Atualiza a Data de Baixa "
                                "dos Códigos de Caixa Unitária do Lote."));
    }

    // Uses the global Sistema() and the support menu registry instead of a Site. After
    // registration the window is created by its id, with the form name as argument. It is
    // destroyed before the registry is cleared and the connections are closed.
    void reachedThroughTheSupportMenu() {
        TestDatabase db;
        TestProgramFolder folder(db.connectionString());
        Sistema().CreateConnections();
        Sistema().ConfigureConnections();
        RegisterScreenParametersWindow();
        QVERIFY(SupportMenuRegistry::isRegistered(SupportWindow::ScreenParameters));
        std::unique_ptr<QWidget> window =
            SupportMenuRegistry::create(SupportWindow::ScreenParameters, nullptr, {"FRMLOTECXUNIT"});
        auto* dialog = qobject_cast<TfrmParametrosFormulario*>(window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->ListaItens().size(), 5);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Parametros do Fomulário"));
        window.reset();
        SupportMenuRegistry::clear();
        Sistema().CloseConnections();
    }
};

// QTEST_MAIN is used because the dialog tests create widgets.
QTEST_MAIN(TestParamDialog)
#include "tst_paramdialog.moc"
