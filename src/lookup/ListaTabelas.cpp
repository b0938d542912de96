/*
 * Maps each TMDListaTabelas value to its enumerator name and register code through one array
 * indexed by the enumeration, and maps a code back to a list. The data-aware variants give an
 * empty code to every list after LastListaOfDataAwareEdit, so the reverse lookup depends on the
 * mode. Any value outside the array gives an empty name and code.
 */
#include "lookup/ListaTabelas.h"

#include <array>

namespace {

// `name` is the enumerator's spelling. `code` is the table code, two characters here, and empty
// only for the first entry.
struct Lista {
    const char* name;
    const char* code;
};

// Order is the enumeration's order; a test checks the names against it.
constexpr std::array<Lista, ListaTabelasCount> Listas{{
    {"ltNenhumaTabela", ""},
    {"ltAliqPorEstado", "25"},
    {"ltBanco", "50"},
    {"ltCadastroDeFacas", "FC"},
    {"ltCentroDeCusto", "57"},
    {"ltClassificacaoFiscal", "26"},
    {"ltColecao", "03"},
    {"ltComponenteFichaTecnica", "39"},
    {"ltCondicoesPagamento", "18"},
    {"ltCodBralto", "47"},
    {"ltCores", "23"},
    {"ltDefeito", "49"},
    {"ltDefinicaoTamanho", "40"},
    {"ltDepartamentos", "53"},
    {"ltEmbalagem", "CX"},
    {"ltFavorecidos", "42"},
    {"ltFuncionarios", "38"},
    {"ltGradePadrao", "28"},
    {"ltGrauDificuldade", "55"},
    {"ltGrupoDeCliente", "31"},
    {"ltGrupoMPrimaInventario", "73"},
    {"ltGrupoMPrima", "30"},
    {"ltGrupoProduto", "06"},
    {"lbHistoricoDespesas", "36"},
    {"ltIndice", "01"},
    {"ltLinhaDeProduto", "05"},
    {"ltMarca", "70"},
    {"ltMotivoCancelamentoPedido", "45"},
    {"ltMotivoAbatimento", "MA"},
    {"ltMotivoDevolucaoAutorizados", "37"},
    {"ltNaturezaDeOperacao", "17"},
    {"ltNumeroTamanho", "22"},
    {"ltOcorrenciasDoRetorno", "54"},
    {"ltPais", "33"},
    {"ltPlanoDeContaContabilAuxiliar", "PA"},
    {"ltPrevisaoEntregaPedido", "PL"},
    {"ltPrioridadePedido", "32"},
    {"ltRegiao", "16"},
    {"ltSetores", "56"},
    {"ltSetoresFicha", "SF"},
    {"ltSituacaoDocto", "12"},
    {"ltSolucaoConcertosDev", "48"},
    {"ltSubRegiao", "76"},
    {"ltSubGrupoMPrima", "72"},
    {"ltTabelaDeOperacoesProducao", "OP"},
    {"ltTabelaDePrazos", "98"},
    {"ltTamanhoExportacao", "44"},
    {"ltTamanhoCaixas", "34"},
    {"ltTipoCCCliente", "62"},
    {"ltTipoCCFornecedor", "61"},
    {"ltTipoCCRepresentante", "60"},
    {"ltTipoContaCorrenteRepres", "29"},
    {"ltTipoDeBaixaIntegrada", "TP"},
    {"ltTipoCliente", "14"},
    {"ltTipoCobranca", "52"},
    {"ltTipoDeContato", "CR"},
    {"ltTipoDeDobra", "TD"},
    {"ltTipoDeDuplicata", "20"},
    {"ltTipoDeEmbalagemDeCaixaColetiva", "EC"},
    {"ltTipoDeEmbalagemDeCaixaUnit", "EU"},
    {"ltTipoDeEndereco", "41"},
    {"ltTipoDeFornecedor", "15"},
    {"ltTipoDeFrete", "87"},
    {"ltTipoDeMateriaPrima", "04"},
    {"ltTipoDeMoeda", "08"},
    {"ltTipoDeOcorrenciaCartaCorrecao", "02"},
    {"ltTipoDePadronizacao", "PD"},
    {"ltTipoDePedidoVenda", "86"},
    {"ltTipoDeRepresentante", "19"},
    {"ltTipoDeServicoExterno", "35"},
    {"ltTipoEspecieDocto", "11"},
    {"ltTipoFiscalItem", "TF"},
    {"ltTipoLancamentoBancario", "13"},
    {"ltTipoMovtoEstoque", "09"},
    {"ltTipoPedCompra", "85"},
    {"ltTipoTabelaDePrecos", "46"},
    {"ltTributacaoIcms", "24"},
    {"ltUnidadeMedida", "07"},
    {"ltVarianteLogisticaDun14", "VL"},
    {"ltEquipamentoFaca", "EF"},
    {"ltTipoRetrabalho", "TR"},
    {"ltMotivoEntSaiMp", "74"},
    {"ltFranqueadoCli", "FQ"},
    {"ltTipoClassifTitulo", "TT"},
    {"ltTipoSola", "SO"},
    {"ltMotivoDevolCheque", "MC"},
    {"ltClassificacaoCliente", "CC"},
    {"ltRedeSocial", "RS"},
    {"ltCategoria", "CA"},
    {"ltSubGrupoProduto", "6B"},
    {"ltGrupoCodContabil", "GC"},
}};

// Guards the array index for both lookups, so a value cast from an out-of-range integer reads
// nothing.
bool inRange(int v) {
    return v >= 0 && v < ListaTabelasCount;
}

} // namespace

QString CodigoDaLista(TMDListaTabelas lista) {
    // The first entry (no table) and an out-of-range value both give an empty code.
    return inRange(lista) ? QString::fromLatin1(Listas[size_t(lista)].code) : QString();
}

QString CodigoDaListaDataAware(TMDListaTabelas lista) {
    // A negative value passes this test, but the range check in CodigoDaLista still returns an
    // empty code.
    return lista <= LastListaOfDataAwareEdit ? CodigoDaLista(lista) : QString();
}

TMDListaTabelas ListaDoCodigo(const QString& codigo, TMDListaTabelas unchanged, bool dataAware) {
    // The data-aware edit sees the later lists with an empty code, so an empty code there finds
    // the last of them, as it always has.
    TMDListaTabelas found = unchanged;
    // Every list is checked and the last match is kept, so a code held by two lists resolves to
    // the later one. When nothing matches, `unchanged` is returned.
    for (int i = 0; i < ListaTabelasCount; ++i) {
        const TMDListaTabelas lista = TMDListaTabelas(i);
        // With dataAware false, an empty code matches only ltNenhumaTabela.
        if ((dataAware ? CodigoDaListaDataAware(lista) : CodigoDaLista(lista)) == codigo)
            found = lista;
    }
    return found;
}

QString NomeDaLista(TMDListaTabelas lista) {
    // Returns the enumerator's spelling, which the array keeps in the enumeration's order.
    return inRange(lista) ? QString::fromLatin1(Listas[size_t(lista)].name) : QString();
}
