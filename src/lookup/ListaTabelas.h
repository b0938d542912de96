#pragma once

#include <QString>

// The general code lists of table TABELA, one per value of NUM_TA, in the suite's order.
enum TMDListaTabelas : int {
    ltNenhumaTabela, ltAliqPorEstado, ltBanco, ltCadastroDeFacas, ltCentroDeCusto, ltClassificacaoFiscal,
    ltColecao, ltComponenteFichaTecnica, ltCondicoesPagamento, ltCodBralto, ltCores, ltDefeito,
    ltDefinicaoTamanho, ltDepartamentos, ltEmbalagem, ltFavorecidos, ltFuncionarios, ltGradePadrao,
    ltGrauDificuldade, ltGrupoDeCliente, ltGrupoMPrimaInventario, ltGrupoMPrima, ltGrupoProduto,
    lbHistoricoDespesas, ltIndice, ltLinhaDeProduto, ltMarca, ltMotivoCancelamentoPedido, ltMotivoAbatimento,
    ltMotivoDevolucaoAutorizados, ltNaturezaDeOperacao, ltNumeroTamanho, ltOcorrenciasDoRetorno, ltPais,
    ltPlanoDeContaContabilAuxiliar, ltPrevisaoEntregaPedido, ltPrioridadePedido, ltRegiao, ltSetores,
    ltSetoresFicha, ltSituacaoDocto, ltSolucaoConcertosDev, ltSubRegiao, ltSubGrupoMPrima,
    ltTabelaDeOperacoesProducao, ltTabelaDePrazos, ltTamanhoExportacao, ltTamanhoCaixas, ltTipoCCCliente,
    ltTipoCCFornecedor, ltTipoCCRepresentante, ltTipoContaCorrenteRepres, ltTipoDeBaixaIntegrada,
    ltTipoCliente, ltTipoCobranca, ltTipoDeContato, ltTipoDeDobra, ltTipoDeDuplicata,
    ltTipoDeEmbalagemDeCaixaColetiva, ltTipoDeEmbalagemDeCaixaUnit, ltTipoDeEndereco, ltTipoDeFornecedor,
    ltTipoDeFrete, ltTipoDeMateriaPrima, ltTipoDeMoeda, ltTipoDeOcorrenciaCartaCorrecao, ltTipoDePadronizacao,
    ltTipoDePedidoVenda, ltTipoDeRepresentante, ltTipoDeServicoExterno, ltTipoEspecieDocto, ltTipoFiscalItem,
    ltTipoLancamentoBancario, ltTipoMovtoEstoque, ltTipoPedCompra, ltTipoTabelaDePrecos, ltTributacaoIcms,
    ltUnidadeMedida, ltVarianteLogisticaDun14, ltEquipamentoFaca, ltTipoRetrabalho, ltMotivoEntSaiMp,
    ltFranqueadoCli, ltTipoClassifTitulo, ltTipoSola, ltMotivoDevolCheque, ltClassificacaoCliente,
    ltRedeSocial, ltCategoria, ltSubGrupoProduto, ltGrupoCodContabil
};

constexpr int ListaTabelasCount = ltGrupoCodContabil + 1;
// The data-aware edit was never taught the lists after this one.
constexpr TMDListaTabelas LastListaOfDataAwareEdit = ltTipoClassifTitulo;

// NUM_TA of a list ("" for ltNenhumaTabela and for a value out of range).
QString CodigoDaLista(TMDListaTabelas lista);
// The same as the data-aware edit knows it: empty past LastListaOfDataAwareEdit.
QString CodigoDaListaDataAware(TMDListaTabelas lista);
// The last list whose code equals the text, or `unchanged` when none does.
TMDListaTabelas ListaDoCodigo(const QString& codigo, TMDListaTabelas unchanged, bool dataAware = false);
// The enumerator's name ("ltMarca"), for tests and messages.
QString NomeDaLista(TMDListaTabelas lista);
