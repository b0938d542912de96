// The search registry and the general code lists, checked as data: every kind registered once in
// DmGlobal's order, the windows and keys, the search codes handed to the generic window and the
// NUM_TA code of every list.

#include "lookup/ListaTabelas.h"
#include "lookup/uMDConfigPesq.h"

#include <QSet>
#include <QtTest>

namespace {

// One expected list: its enum value, its identifier as text and the code that CodigoDaLista must
// return for it.
struct ListaEsperada {
    TMDListaTabelas lista;
    const char* name;
    const char* code;
};

// #value stringizes the enumerator, so LT(ltCores, "23") becomes {ltCores, "ltCores", "23"} and
// the name check compares NomeDaLista against the identifier itself.
#define LT(value, code)                                                                                      \
    { value, #value, code }
// The suite's lists in their order with their codes.
const ListaEsperada Listas[] = {
    LT(ltNenhumaTabela, ""),
    LT(ltAliqPorEstado, "25"),
    LT(ltBanco, "50"),
    LT(ltCadastroDeFacas, "FC"),
    LT(ltCentroDeCusto, "57"),
    LT(ltClassificacaoFiscal, "26"),
    LT(ltColecao, "03"),
    LT(ltComponenteFichaTecnica, "39"),
    LT(ltCondicoesPagamento, "18"),
    LT(ltCodBralto, "47"),
    LT(ltCores, "23"),
    LT(ltDefeito, "49"),
    LT(ltDefinicaoTamanho, "40"),
    LT(ltDepartamentos, "53"),
    LT(ltEmbalagem, "CX"),
    LT(ltFavorecidos, "42"),
    LT(ltFuncionarios, "38"),
    LT(ltGradePadrao, "28"),
    LT(ltGrauDificuldade, "55"),
    LT(ltGrupoDeCliente, "31"),
    LT(ltGrupoMPrimaInventario, "73"),
    LT(ltGrupoMPrima, "30"),
    LT(ltGrupoProduto, "06"),
    LT(lbHistoricoDespesas, "36"),
    LT(ltIndice, "01"),
    LT(ltLinhaDeProduto, "05"),
    LT(ltMarca, "70"),
    LT(ltMotivoCancelamentoPedido, "45"),
    LT(ltMotivoAbatimento, "MA"),
    LT(ltMotivoDevolucaoAutorizados, "37"),
    LT(ltNaturezaDeOperacao, "17"),
    LT(ltNumeroTamanho, "22"),
    LT(ltOcorrenciasDoRetorno, "54"),
    LT(ltPais, "33"),
    LT(ltPlanoDeContaContabilAuxiliar, "PA"),
    LT(ltPrevisaoEntregaPedido, "PL"),
    LT(ltPrioridadePedido, "32"),
    LT(ltRegiao, "16"),
    LT(ltSetores, "56"),
    LT(ltSetoresFicha, "SF"),
    LT(ltSituacaoDocto, "12"),
    LT(ltSolucaoConcertosDev, "48"),
    LT(ltSubRegiao, "76"),
    LT(ltSubGrupoMPrima, "72"),
    LT(ltTabelaDeOperacoesProducao, "OP"),
    LT(ltTabelaDePrazos, "98"),
    LT(ltTamanhoExportacao, "44"),
    LT(ltTamanhoCaixas, "34"),
    LT(ltTipoCCCliente, "62"),
    LT(ltTipoCCFornecedor, "61"),
    LT(ltTipoCCRepresentante, "60"),
    LT(ltTipoContaCorrenteRepres, "29"),
    LT(ltTipoDeBaixaIntegrada, "TP"),
    LT(ltTipoCliente, "14"),
    LT(ltTipoCobranca, "52"),
    LT(ltTipoDeContato, "CR"),
    LT(ltTipoDeDobra, "TD"),
    LT(ltTipoDeDuplicata, "20"),
    LT(ltTipoDeEmbalagemDeCaixaColetiva, "EC"),
    LT(ltTipoDeEmbalagemDeCaixaUnit, "EU"),
    LT(ltTipoDeEndereco, "41"),
    LT(ltTipoDeFornecedor, "15"),
    LT(ltTipoDeFrete, "87"),
    LT(ltTipoDeMateriaPrima, "04"),
    LT(ltTipoDeMoeda, "08"),
    LT(ltTipoDeOcorrenciaCartaCorrecao, "02"),
    LT(ltTipoDePadronizacao, "PD"),
    LT(ltTipoDePedidoVenda, "86"),
    LT(ltTipoDeRepresentante, "19"),
    LT(ltTipoDeServicoExterno, "35"),
    LT(ltTipoEspecieDocto, "11"),
    LT(ltTipoFiscalItem, "TF"),
    LT(ltTipoLancamentoBancario, "13"),
    LT(ltTipoMovtoEstoque, "09"),
    LT(ltTipoPedCompra, "85"),
    LT(ltTipoTabelaDePrecos, "46"),
    LT(ltTributacaoIcms, "24"),
    LT(ltUnidadeMedida, "07"),
    LT(ltVarianteLogisticaDun14, "VL"),
    LT(ltEquipamentoFaca, "EF"),
    LT(ltTipoRetrabalho, "TR"),
    LT(ltMotivoEntSaiMp, "74"),
    LT(ltFranqueadoCli, "FQ"),
    LT(ltTipoClassifTitulo, "TT"),
    LT(ltTipoSola, "SO"),
    LT(ltMotivoDevolCheque, "MC"),
    LT(ltClassificacaoCliente, "CC"),
    LT(ltRedeSocial, "RS"),
    LT(ltCategoria, "CA"),
    LT(ltSubGrupoProduto, "6B"),
    LT(ltGrupoCodContabil, "GC"),
};
#undef LT

// Kinds in the order DmGlobal registers them.
const int RegistrationOrder[] = {0,  3,  4,  5,  6,  9,  10, 13, 15, 16, 22, 27, 28, 31, 32, 33, 34, 38, 39,
                                 40, 41, 42, 43, 44, 46, 47, 48, 49, 50, 51, 52, 53, 55, 12, 19, 21, 37, 11,
                                 26, 54, 20, 29, 1,  2,  7,  8,  14, 17, 18, 23, 24, 25, 30, 35, 36, 45};

} // namespace

// Every slot builds its own TMDConfigPesq except programRegistryIsFilledOnce, which inspects the
// program-wide one.
class TstLookupRegistry : public QObject {
    Q_OBJECT

private slots:
    // Entry i of the registrations must carry kind RegistrationOrder[i], so reordering
    // RegisterSearchWindows fails here even when the set of kinds stays the same.
    void everyKindRegisteredOnceInOrder() {
        TMDConfigPesq registry;
        RegisterSearchWindows(registry);
        // One registration per kind: the kind count and the registration count must both be 56.
        QCOMPARE(TabelaPesquisaCount, 56);
        QCOMPARE(registry.registrations().size(), 56);
        QSet<int> kinds;
        int generic = 0;
        for (int i = 0; i < registry.registrations().size(); ++i) {
            const TFormPesquisa& r = registry.registrations().at(i);
            QCOMPARE(int(r.kind), RegistrationOrder[i]);
            kinds.insert(r.kind);
            // Every registration must have a creator function set.
            QVERIFY(bool(r.create));
            if (r.windowClass == QLatin1String("TfrmFind")) {
                ++generic;
                // A registration that opens TfrmFind itself carries -1 as its standIn.
                QCOMPARE(r.standIn, -1);
            } else {
                // A dedicated window this program does not carry opens the generic one in its place.
                QVERIFY2(r.standIn >= 0, qPrintable(r.windowClass));
            }
        }
        // 56 registrations with 56 distinct kinds means that no kind is registered twice.
        QCOMPARE(kinds.size(), 56);
        // Of the 56 registrations, 33 open TfrmFind and the other 23 open a dedicated window.
        QCOMPARE(generic, 33);
        // Kinds run from 0 to 55, so 56 and -1 fall outside and Find returns null for both.
        QVERIFY(!registry.Find(56));
        QVERIFY(!registry.Find(-1));
    }

    // The accessor returns the same object on every call, and that object already holds exactly 56
    // registrations without this test registering anything.
    void programRegistryIsFilledOnce() {
        TMDConfigPesq& registry = mdConfigPesquisa();
        QCOMPARE(&registry, &mdConfigPesquisa());
        QCOMPARE(registry.objectName(), QStringLiteral("mdConfigPesquisa"));
        QCOMPARE(registry.registrations().size(), 56);
    }

    // Sample kinds, both generic TfrmFind ones and dedicated windows, each with the window class,
    // grid name and key field its registration must carry.
    void registrations_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("key");
        QTest::newRow("tpAcaoManut") << int(tpAcaoManut) << "TfrmFind"
                                     << "dbgProcura"
                                     << "ID_MP";
        QTest::newRow("tpCidades") << int(tpCidades) << "TfrmFind"
                                   << "dbgProcura"
                                   << "NOME_CI";
        QTest::newRow("tpContaContabAnalitica") << int(tpContaContabAnalitica) << "TfrmFind"
                                                << "dbgProcura"
                                                << "COD_CC";
        QTest::newRow("tpGerente") << int(tpGerente) << "TfrmPesquisaRepresentante"
                                   << "dbgConsulta"
                                   << "COD_RE";
        QTest::newRow("tpFornecTransp") << int(tpFornecTransp) << "TfrmPesqFornec"
                                        << "dbgConsulta"
                                        << "CODIGO";
        QTest::newRow("tpProdCli") << int(tpProdCli) << "TfrmFindProd"
                                   << "dbgProcura"
                                   << "PRODCLI_PR";
        QTest::newRow("tpAcerto") << int(tpAcerto) << "TfrmAcertoComissaoPesq"
                                  << "dbgAcerto"
                                  << "ID_AC";
        QTest::newRow("tpTabelas") << int(tpTabelas) << "TfrmPesquisa"
                                   << "dbgPesq"
                                   << "COD_TA";
        QTest::newRow("tpFornecedorSinc") << int(tpFornecedorSinc) << "TfrmAltFornec"
                                          << "dbgSincFornec"
                                          << "FORNECEDOR_SF";
        QTest::newRow("tpNCM") << int(tpNCM) << "TfrmCadTabelaTIPI"
                               << "dbgTabTipi"
                               << "CODIGO_TT";
        QTest::newRow("tpMunicipioIBGE") << int(tpMunicipioIBGE) << "TfrmConMunicipiosIBGE"
                                         << "dbgMunicipios"
                                         << "CODIGO_MU";
    }

    // Each row's kind is looked up in a fresh registry; QTEST compares each field against the data
    // column with the given name.
    void registrations() {
        QFETCH(int, kind);
        TMDConfigPesq registry;
        RegisterSearchWindows(registry);
        const TFormPesquisa* r = registry.Find(kind);
        QVERIFY(r);
        QTEST(r->windowClass, "windowClass");
        QTEST(r->gridName, "grid");
        QTEST(r->keyField, "key");
    }

    // Register accepts a duplicate kind, and Find returns the registration that came first; a kind
    // with nothing registered gives null.
    void findGivesTheFirstRegistration() {
        TMDConfigPesq registry;
        registry.Register(7, "TfrmA", "dbgA", "A");
        registry.Register(7, "TfrmB", "dbgB", "B");
        QCOMPARE(registry.Find(7)->windowClass, QStringLiteral("TfrmA"));
        QVERIFY(!registry.Find(8));
    }

    // Collects the non-empty codes over kinds 0 to TabelaPesquisaCount - 1. Together with the
    // check below that exactly the 33 generic kinds have a code, 33 distinct codes means no two
    // kinds share one.
    void genericSearchCodes() {
        // 33 kinds hand the generic window a code.
        QSet<QString> codes;
        for (int kind = 0; kind < TabelaPesquisaCount; ++kind) {
            const QString code = GenericSearchCode(kind);
            if (!code.isEmpty())
                codes.insert(code);
        }
        QCOMPARE(codes.size(), 33);
        QCOMPARE(GenericSearchCode(tpAcaoManut), QStringLiteral("14"));
        // Codes are compared exactly as given, with no padding: tpContaContabil expects "7", not
        // "07".
        QCOMPARE(GenericSearchCode(tpContaContabil), QStringLiteral("7"));
        QCOMPARE(GenericSearchCode(tpAtivEconContPrev), QStringLiteral("30"));
        QCOMPARE(GenericSearchCode(tpContaContabAnalitica), QStringLiteral("39"));
        // A kind served by a dedicated window gives an empty QString.
        QCOMPARE(GenericSearchCode(tpCliente), QString());
        // Every kind the generic window serves directly has a code, and only those.
        TMDConfigPesq registry;
        RegisterSearchWindows(registry);
        // Ties the code table to the registry: a code is empty exactly when the registration opens
        // something other than TfrmFind.
        for (const TFormPesquisa& r : registry.registrations())
            QCOMPARE(GenericSearchCode(r.kind).isEmpty(), r.windowClass != QLatin1String("TfrmFind"));
    }

    // Position i of Listas must hold enum value i, so each row's place matters. Name and code are
    // checked for all 91 lists, and the data-aware code for indices 0 to 83 only.
    void listsInOrderWithTheirCodes() {
        QCOMPARE(ListaTabelasCount, 91);
        QCOMPARE(int(std::size(Listas)), 91);
        for (int i = 0; i < ListaTabelasCount; ++i) {
            const ListaEsperada& e = Listas[i];
            QCOMPARE(int(e.lista), i);
            QCOMPARE(NomeDaLista(e.lista), QString::fromLatin1(e.name));
            QCOMPARE(CodigoDaLista(e.lista), QString::fromLatin1(e.code));
            // The data-aware edit knows the first 84 lists only.
            QCOMPARE(CodigoDaListaDataAware(e.lista), i < 84 ? QString::fromLatin1(e.code) : QString());
        }
        // 83 is ltTipoClassifTitulo, the last list for which the loop above expects a data-aware
        // code.
        QCOMPARE(int(LastListaOfDataAwareEdit), 83);
    }

    // ltTipoSola is passed as the fallback, so any code that matches nothing shows up as
    // ltTipoSola.
    void listOfCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("dataAware");
        QTest::addColumn<int>("expected");
        QTest::newRow("cores") << "23" << false << int(ltCores);
        QTest::newRow("marca") << "70" << false << int(ltMarca);
        QTest::newRow("no such list keeps the value") << "ZZ" << false << int(ltTipoSola);
        // Lowercase "fc" does not match ltCadastroDeFacas's "FC", so the fallback comes back.
        QTest::newRow("case matters") << "fc" << false << int(ltTipoSola);
        QTest::newRow("late list") << "6B" << false << int(ltSubGrupoProduto);
        // "6B" belongs to ltSubGrupoProduto (index 89), which lies past 83, so the data-aware
        // lookup finds nothing and returns the fallback.
        QTest::newRow("late list, data-aware") << "6B" << true << int(ltTipoSola);
        // Only ltNenhumaTabela (index 0) has an empty plain code.
        QTest::newRow("empty") << "" << false << int(ltNenhumaTabela);
        // In data-aware mode lists 0 and 84 to 90 all have an empty code, and the expected result
        // is the last of them, index 90.
        QTest::newRow("empty, data-aware: the last list without a code")
            << "" << true << int(ltGrupoCodContabil);
    }

    void listOfCode() {
        QFETCH(QString, code);
        QFETCH(bool, dataAware);
        // ListaDoCodigo is called with the fallback, and the result is compared with the row's
        // expected value.
        QTEST(int(ListaDoCodigo(code, ltTipoSola, dataAware)), "expected");
    }
};

// Builds main on a QCoreApplication, with no GUI; the .moc include supplies the meta-object code
// for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TstLookupRegistry)
#include "tst_lookup_registry.moc"
