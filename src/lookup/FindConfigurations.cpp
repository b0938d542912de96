/*
 * Builds lookup search configurations from an integer code: a caption, a column descriptor, the
 * SQL lines of the query, optional named parameters, dataset names and the key fields among the
 * result columns. builtIn covers the numbered codes. standInOf covers the StandIn codes, some of
 * which are shaped by FindPresets. Both go through make, which derives the SELECT line from the
 * descriptor. ConfigurationByCode and StandInConfiguration are the entry points: they attach key
 * fields from KeyFields to a valid result. An unknown code gives an empty configuration with no
 * keys.
 */
#include "lookup/FindConfigurations.h"

#include "lookup/FindSearch.h"

namespace {

// The SELECT line lists the descriptor's fields, then any extra fields a caller must read
// (a key the grid does not show).
FindConfiguration make(const QString& caption, const QString& descriptor, QStringList from,
                       const QStringList& extraFields = {}, const QStringList& registerDataSets = {}) {
    // Fields come in descriptor order, as ParseFindDescriptor yields them, followed by the extras.
    // With "Código[COD_PA:INT]=Descrição[NOME_PA:STR]=" the line is "SELECT COD_PA, NOME_PA".
    QStringList fields;
    for (const FindColumn& c : ParseFindDescriptor(descriptor))
        fields.append(c.field);
    fields += extraFields;
    FindConfiguration cfg;
    cfg.caption = caption;
    cfg.descriptor = descriptor;
    // The SELECT line is always first, and the caller's FROM, WHERE and GROUP BY lines follow
    // unchanged. Later code can still append filter lines.
    cfg.sqlLines = QStringList{"SELECT " + fields.join(", ")} + from;
    // Dataset names are carried over unchanged; most codes pass none.
    cfg.registerDataSets = registerDataSets;
    return cfg;
}

// Keeps only entries that parse as whole numbers and rewrites them in canonical form, so branch
// values go into SQL text only as digits. {"1", " 02", "x"} gives "1, 2". An empty list, or one
// with no numbers, gives an empty string.
QString numericBranches(const QStringList& branches) {
    QStringList out;
    for (const QString& b : branches) {
        bool ok = false;
        const qlonglong n = b.trimmed().toLongLong(&ok);
        if (ok)
            out.append(QString::number(n));
    }
    return out.join(", ");
}

FindConfiguration twoColumns(const QString& caption, const QString& table, const QString& codeLabel,
                             const QString& codeField, const char* codeType, const QString& descField) {
    // Builds a code-and-description descriptor: ("Código", "COD_PA", "INT", "NOME_PA") gives
    // "Código[COD_PA:INT]=Descrição[NOME_PA:STR]=" over "FROM <table>".
    return make(caption, codeLabel + "[" + codeField + ":" + codeType + "]=Descrição[" + descField + ":STR]=",
                {"FROM " + table});
}

// Shared descriptors: codes 1, 2, 6 and StandInRepresPrepGerente reuse Representante, codes 3 and
// 4 reuse Fornecedor, and codes 7 and 39 reuse ContaContabil.
const QString Representante = "Nome[Nome_RE:STR]=CNPJ/CPF[cnpj_RE:STR]=Código[cod_RE:INT]=";
const QString Fornecedor = "Nome[nome:STR]=CNPJ/CPF[cnpj_FO:STR]=Fantasia[fantas_fo:STR]=Cidade[cidade:STR]="
                           "UF[UF:STR]=Rua[rua:STR]=Bairro[bairro:STR]=Código[codigo:INT]=";
const QString ContaContabil = "Código[cod_CC:STR]=Descrição[DESC_CC:STR]=";

// The key of each configuration among its result columns, after the primary keys of
// db/schema.sql: built-in codes, then stand-ins. Codes 11, 17, 18 and 23 select no key of their
// register (cities by name, CFOPs without their branch, list entries without their list, assets
// without their id) and are left out.
struct KeyOf {
    int code;
    // Field names are separated by commas without spaces, so a plain split yields them exactly.
    const char* fields; // comma-separated
};
// Looked up by code with a linear scan; a code may appear only once to be found reliably, since
// the first match wins.
const KeyOf KeyFields[] = {
    {0, "cod_CL"},
    {1, "cod_RE"},
    {2, "cod_RE"},
    {3, "codigo"},
    {4, "codigo"},
    {6, "cod_RE"},
    {7, "cod_CC"},
    {8, "lote_po"}, // one row per lot: the line groups by it
    {9, "cod_se"},
    {10, "cod_CL"},
    {12, "uf_uf"},
    {13, "NOME_US"},
    {14, "ID_MP"},
    {15, "cod_CO"}, // one bank per account: the bank's entry is unique within list 50
    {16, "cod_fc"},
    {19, "cod_td"},
    {20, "COD_FI"},
    {21, "COD_PB"},
    {22, "banco_OC,cod_OC"},
    {24, "ID_RE"},
    {25, "ID_MI"},
    {26, "ID_ME"},
    {27, "COD_AJ"},
    {28, "ID_PI"},
    {29, "ID_MT"},
    {30, "CODIGO_AE"},
    {31, "COD_PA"},
    {32, "COD_OR"},
    {33, "ID_IN"},
    {34, "ID_EP"},
    {35, "ID_LP"},
    {36, "ID_FF"},
    {37, "COD_TP"},
    {38, "COD_DE"},
    {39, "cod_CC"},
    {StandInRepresPrepGerente, "cod_RE"},
    {StandInProduto, "COD_PR"},
    {StandInMateriaPrima, "COD_MP"},
    {StandInPadronizacao, "PROD_PA,CODIGO_PA"},
    {StandInTabelas, "NUM_TA,COD_TA"},
    {StandInFornecedorSinc, "FORNECEDOR_SF"},
    {StandInNcm, "CODIGO_TT"},
    {StandInAcerto, "ID_AC"},
    {StandInAgenciaBancaria, "ID_AB"},
    {StandInPrazoPagto, "COD_PP"},
    {StandInPedVenda, "NUM_PV"}, // the customer joined by its key adds no rows
    {StandInBanca, "COD_BA"},
    {StandInTabelaPreco, "COD_TP"},
    {StandInPedCompra, "NUM_PC"},
    {StandInMunicipioIbge, "CODIGO_MU"},
    {StandInProdCli, "CLIENTE_PR,PRODUTO_PR"},
};

// A code with no entry, such as 5, 11, 17, 18 or 23, gives an empty key list. "banco_OC,cod_OC"
// gives the two fields banco_OC and cod_OC.
QStringList keyFieldsOf(int code) {
    for (const KeyOf& k : KeyFields) {
        if (k.code == code)
            return QString::fromLatin1(k.fields).split(',');
    }
    return {};
}

FindConfiguration builtIn(int code, const QStringList& branches) {
    // The branch list is computed once, but only codes 15 and 20 use it.
    const QString filiais = numericBranches(branches);
    switch (code) {
    case 0:
        // The client search passes both cdsCliente and cdsFornecedor as its datasets, as codes 3
        // and 4 do.
        return make(
            "Procura por cliente",
            "Nome[nome_CL:STR]=CNPJ/CPF[cgc_CL:STR]=Cidade[cidade_CL:STR]=UF[UF_CL:STR]=Rua[rua_CL:STR]="
            "Código[cod_CL:INT]=",
            {"FROM CLIENTE"}, {}, {"cdsCliente", "cdsFornecedor"});
    case 1:
        // Representatives and managers share a register: code 1 takes types R and G, code 2 takes
        // P and code 6 takes G alone.
        return make("Procura por representante", Representante,
                    {"FROM REPRESENTANTE", "WHERE IDENTIFIC_RE IN ('R', 'G')"}, {}, {"cdsRepresentante"});
    case 2:
        return make("Procura por preposto", Representante, {"FROM REPRESENTANTE", "WHERE IDENTIFIC_RE = 'P'"},
                    {}, {"cdsRepresentante"});
    case 3:
        return make("Pesquisa por Fornecedor", Fornecedor, {"FROM FORNECEDOR"}, {},
                    {"cdsCliente", "cdsFornecedor"});
    case 4:
        return make("Pesquisa por Transportadora", Fornecedor, {"FROM FORNECEDOR", "WHERE TIPO_FO = 'TR'"},
                    {}, {"cdsCliente", "cdsFornecedor"});
    case 6:
        return make("Procura por Gerente", Representante, {"FROM REPRESENTANTE", "WHERE IDENTIFIC_RE = 'G'"},
                    {}, {"cdsRepresentante"});
    case 7:
        return make("Pesquisa por Conta Contabil", ContaContabil, {"from contacontabil"}, {},
                    {"cdsContaContabil"});
    case 8:
        // One row per lot: the GROUP BY makes lote_po, the only selected field, unique and usable
        // as the key.
        return make("Pesquisa por Lote", "Lote[lote_po:STR]=", {"from programacao p", "group by p.lote_po"},
                    {}, {"cdsProgramacao"});
    // 9 to 13, 16, 17, 19, 21 to 23: the FROM lines follow the registers of db/schema.sql.
    case 9:
        return make("Pesquisa por Setor", "Código[cod_se:INT]=Nome[nome_se:STR]=", {"FROM SETOR"});
    case 10:
        return make("Pesquisa por Identificador",
                    "Nome[nome_cl:STR]=Código[cod_cl:INT]=Identificador[identificador_cl:STR]=",
                    {"FROM CLIENTE"}, {}, {"cdsCliente"});
    case 11:
        return make("Pesquisa por Cidades", "Cidade[nome_ci:STR]=UF[uf_ci:STR]=", {"FROM CIDADES"}, {},
                    {"cdsCidades"});
    case 12:
        return make("Pesquisa por UFs", "UF[uf_uf:STR]=Descrição[desc_uf:STR]=", {"FROM UF"}, {}, {"cdsUF"});
    case 13:
        return make("Pesquisa por Usuários", "Usuário[NOME_US:STR]=", {"FROM USUARIOS"});
    case 14:
        return make("Pesquisa por Ação de Manutenção Preventiva.",
                    "Código[ID_MP:INT]=Descrição[DESCRICAO_MP:STR]=",
                    {"FROM MANUTENCAO_PREVENTIVA_TABELA", "WHERE TIPO_MP = 'A'"});
    case 15: {
        // The FROM line already holds the join's WHERE, so the list filter and the optional branch
        // filter start with AND.
        FindConfiguration cfg =
            make("Pesquisa por Contas",
                 "Código[cod_CO:INT]=Banco[desc_TA:STR]=Agência[agencia_CO:STR]=Dígito Ag.[digito_Ag_CO:STR]="
                 "Conta[conta_CO:STR]=Dígito Conta[digito_CO_CO:STR]=Descrição[descricao_CO:STR]=",
                 {"FROM Conta c, Tabela t WHERE c.banco_CO = t.cod_TA", "AND t.num_TA = '50'"});
        // Without numeric branches, accounts of every branch are listed. With {"1", "2"} the line
        // is "AND FILIAL_CO IN (1, 2) ".
        if (!filiais.isEmpty())
            cfg.sqlLines.append("AND FILIAL_CO IN (" + filiais + ") ");
        return cfg;
    }
    case 16:
        return make("Pesquisa por Facas", "Código[cod_fc:INT]=Descrição[descricao_fc:STR]=", {"FROM FACA"});
    case 17:
        return make("Pesquisa por Cfop", "CFOP[cfop_cf:STR]=Natureza[natoper_cf:STR]=", {"FROM CFOP"});
    case 18:
        return make("Pesquisa por Formas", "Descrição[DESC_TA:STR]=", {"FROM TABELA where NUM_TA = '10'"});
    case 19:
        return make("Pesquisa por Tipo de Documento Fiscal",
                    "Código[cod_td:STR]=Descrição[desc_td:STR]=", {"FROM TIPO_DOCTO_FISCAL"});
    case 20: {
        // Branches limit the branch list to themselves; without numeric branches every branch is
        // offered.
        FindConfiguration cfg =
            make("Pesquisa por Filial", "Código[COD_FI:INT]=Nome[NOME_FI:STR]=", {"from  FILIAL"});
        // Without branches the suite adds an empty line here; the statement builder drops empty lines.
        cfg.sqlLines.append(filiais.isEmpty() ? QString() : "WHERE COD_FI IN (" + filiais + ") ");
        return cfg;
    }
    case 21:
        return make("Pesquisa por Bloqueio de Pedido de Venda",
                    "Código[COD_PB:INT]=Descrição[DESC_PB:STR]=", {"FROM PEDVENDA_BLOQUEIO"});
    case 22:
        return make(
            "Procura por Ocorrência Bancária",
            "Código[cod_OC:STR]=Banco[banco_OC:STR]=Descrição[descr_OC:STR]=", {"FROM OCORRENCIA_BANCARIA"});
    case 23:
        return make("Pesquisa Ativo Imobilizado",
                    "Material[MPRIMA_MA:STR]=Identificação[COD_IDENTIF_MA:STR]=Descrição[DESC_MP:STR]=",
                    {"FROM MPRIMA_ATIVO_IMOB a JOIN MPRIMA m ON m.COD_MP = a.MPRIMA_MA"});
    // 24 to 26 show the description only; the key the registry reads rides along unseen.
    case 24:
        // The extra field puts ID_RE after the description: "SELECT DESCRICAO_RE, ID_RE", so the
        // key is read without becoming a visible column.
        return make("Pesquisa Região - IPC", "Descrição[DESCRICAO_RE:STR]=", {"FROM TABELA_IPC_REGIAO"},
                    {"ID_RE"});
    case 25:
        return make("Pesquisa Microregião - IPC",
                    "Descrição[DESCRICAO_MI:STR]=", {"FROM TABELA_IPC_MICROREGIAO"}, {"ID_MI"});
    case 26:
        return make("Pesquisa Mesoregião - IPC",
                    "Descrição[DESCRICAO_ME:STR]=", {"FROM TABELA_IPC_MESOREGIAO"}, {"ID_ME"});
    // 27 to 38: code and description columns as db/schema.sql names them.
    case 27:
        // Only this code-and-description search types its code as STR; codes 28 to 38 use INT.
        return twoColumns("Pesquisa Ajustes - C197", "SPED_EFD_TAB_AJUSTE", "Código", "COD_AJ", "STR",
                          "DESCRICAO_AJ");
    case 28:
        return twoColumns("Pesquisa Pictograma", "PICTOGRAMA", "Código", "ID_PI", "INT", "DESCRICAO_PI");
    case 29:
        return twoColumns("Pesquisa Motorista", "MOTORISTA", "Código", "ID_MT", "INT", "NOME_MT");
    case 30:
        return twoColumns("Pesquisa Ativ. Econ. Cont. Prev.", "ATIV_ECON_CONTPREV", "Código", "CODIGO_AE",
                          "STR", "DESCRICAO_AE");
    case 31:
        return twoColumns("Pesquisa País", "PAIS", "Código", "COD_PA", "INT", "NOME_PA");
    case 32:
        return twoColumns("Pesquisa Origem Pedido de Venda", "PEDVENDA_ORIGEM", "Código", "COD_OR", "INT",
                          "DESCRICAO_OR");
    case 33:
        return twoColumns("Pesquisa Integrador Ecommerce", "E_INTEGRACAO", "Código", "ID_IN", "INT",
                          "DESCRICAO_IN");
    case 34:
        return twoColumns("Pesquisa Equipamento Produção", "EQUIPAMENTO_PROD", "Código", "ID_EP", "INT",
                          "DESCRICAO_EP");
    case 35:
        return twoColumns("Pesquisa Parâmetros de Faturamento em Lote", "NOTASAI_LOTE_PARAMETROS", "Código",
                          "ID_LP", "INT", "DESCRICAO_LP");
    case 36:
        return twoColumns("Pesquisa Série de Faturamento das Filiais", "FILIAL_SERIE_FAT", "Código", "ID_FF",
                          "INT", "DESCRICAO_FF");
    case 37:
        return twoColumns("Pesquisa Tipo Docto Título", "TIPO_TITULO_CRED", "Código", "COD_TP", "INT",
                          "DESCRICAO_TP");
    case 38:
        return twoColumns("Pesquisa Defeitos", "DEFEITOS", "Código", "COD_DE", "INT", "DESCRICAO_DE");
    case 39:
        // Same descriptor and datasets as code 7, limited to rows whose as_cc is 'A'.
        return make("Pesquisa por Conta Contabil Analitica", ContaContabil,
                    {"from contacontabil", "where as_cc = 'A'"}, {}, {"cdsContaContabil"});
    // Codes without a case, such as 5, give an empty configuration, which callers treat as
    // invalid.
    default:
        return {};
    }
}

// Covers only the StandIn codes, with presets used just by StandInPadronizacao and StandInTabelas.
// No StandIn query is limited by branch.
FindConfiguration standInOf(int standIn, const FindPresets& presets) {
    switch (standIn) {
    case StandInRepresPrepGerente:
        // Unlike codes 1, 2 and 6 there is no WHERE, so every kind of entry in the register is
        // listed.
        return make("Procura por representante, preposto ou gerente", Representante, {"FROM REPRESENTANTE"});
    case StandInProduto:
        return make("Pesquisa por Produto", "Código[COD_PR:STR]=Descrição[DESC_PR:STR]=", {"FROM PRODUTO"});
    case StandInMateriaPrima:
        return make("Pesquisa por Matéria-Prima",
                    "Código[COD_MP:STR]=Descrição[DESC_MP:STR]=", {"FROM MPRIMA"});
    case StandInPadronizacao: {
        FindConfiguration cfg =
            make("Pesquisa por Padronização",
                 "Código[CODIGO_PA:STR]=Descrição[DESC_PA:STR]=Produto[PROD_PA:STR]=", {"FROM PADRONIZ"});
        // The product code is trimmed and bound as a named parameter rather than spliced into the
        // SQL. A blank preset lists the standards of every product.
        if (!presets.codigoProdutos.trimmed().isEmpty()) {
            cfg.sqlLines.append("WHERE PROD_PA = :QV_PRODUTO");
            cfg.sqlParams.insert("QV_PRODUTO", presets.codigoProdutos.trimmed());
        }
        return cfg;
    }
    case StandInTabelas: {
        FindConfiguration cfg = make(
            "Pesquisa em Tabelas", "Código[COD_TA:STR]=Descrição[DESC_TA:STR]=", {"FROM TABELA"}, {"NUM_TA"});
        // Without a list code every list is offered, as the lookup edit restricts nothing then.
        if (!presets.codTabela.trimmed().isEmpty()) {
            // The list code is trimmed and bound as QV_NUM_TA.
            cfg.sqlLines.append("WHERE NUM_TA = :QV_NUM_TA");
            cfg.sqlParams.insert("QV_NUM_TA", presets.codTabela.trimmed());
        }
        return cfg;
    }
    case StandInFornecedorSinc:
        // Only suppliers present in SINC_FORNECEDORES are listed, with the name taken from
        // FORNECEDOR.
        return make("Fornecedores Sincronizados", "Código[FORNECEDOR_SF:INT]=Nome[NOME:STR]=",
                    {"FROM SINC_FORNECEDORES s JOIN FORNECEDOR f ON f.CODIGO = s.FORNECEDOR_SF"});
    case StandInNcm:
        return make("Pesquisa NCM", "NCM[CODIGO_TT:STR]=Descrição[DESC_TT:STR]=", {"FROM TABELA_TIPI"});
    // The registers below were added to db/schema.sql for these stand-ins (block "Registers of
    // the dedicated search windows").
    case StandInAcerto:
        return make(
            "Pesquisa Acerto de Comissão",
            "Código[ID_AC:INT]=Descrição[DESCRICAO_AC:STR]=Data[DATA_AC:TIM]=", {"FROM ACERTO_COMISSAO"});
    case StandInAgenciaBancaria:
        return make("Pesquisa Agência Bancária",
                    "Código[ID_AB:INT]=Banco[BANCO_AB:STR]=Agência[AGENCIA_AB:STR]=Nome[NOME_AB:STR]=",
                    {"FROM AGENCIA_BANCARIA"});
    case StandInPrazoPagto:
        return make("Pesquisa Condição de Pagamento",
                    "Código[COD_PP:INT]=Descrição[DESC_PP:STR]=", {"FROM PRAZO_PAGTO"});
    case StandInPedVenda:
        // The LEFT JOIN keeps orders whose customer is missing; their customer column is empty.
        return make("Consulta Pedidos de Venda", "Pedido[NUM_PV:INT]=Cliente[NOME_CL:STR]=Data[DATA_PV:TIM]=",
                    {"FROM PEDVENDA p LEFT JOIN CLIENTE c ON c.COD_CL = p.CLIENTE_PV"});
    case StandInBanca:
        return make("Pesquisa Terceirizado", "Código[COD_BA:INT]=Nome[NOME_BA:STR]=", {"FROM BANCA"});
    case StandInTabelaPreco:
        return make("Pesquisa Tabela de Preços",
                    "Código[COD_TP:INT]=Descrição[DESC_TP:STR]=", {"FROM TABELA_PRECO"});
    case StandInPedCompra:
        // As with sales orders, the LEFT JOIN keeps purchase orders without a matching supplier.
        return make("Pesquisa Pedido de Compra", "Pedido[NUM_PC:INT]=Fornecedor[NOME:STR]=Data[DATA_PC:TIM]=",
                    {"FROM PEDCOMPRA p LEFT JOIN FORNECEDOR f ON f.CODIGO = p.FORNECEDOR_PC"});
    case StandInMunicipioIbge:
        return make("Municípios IBGE",
                    "Código[CODIGO_MU:INT]=Município[NOME_MU:STR]=UF[UF_MU:STR]=", {"FROM MUNICIPIO_IBGE"});
    case StandInProdCli:
        return make("Pesquisa Produto do Cliente",
                    "Código do Cliente[PRODCLI_PR:STR]=Produto[PRODUTO_PR:STR]=Cliente[CLIENTE_PR:INT]=",
                    {"FROM PRODUTO_CLIENTE"});
    default:
        // Any code that is not a StandIn code gives an empty configuration.
        return {};
    }
}

} // namespace

// Key fields are attached only to a valid configuration, so an unknown code stays empty in every
// part.
FindConfiguration ConfigurationByCode(int code, const QStringList& branches) {
    FindConfiguration cfg = builtIn(code, branches);
    if (cfg.isValid())
        cfg.keyFields = keyFieldsOf(code);
    return cfg;
}

FindConfiguration StandInConfiguration(int standIn, const FindPresets& presets, const QStringList& branches) {
    // Codes below the first StandIn code are the built-in ones and take the branch filter. For
    // example, 15 passed here gives the same result as ConfigurationByCode(15, branches).
    if (standIn < StandInRepresPrepGerente)
        return ConfigurationByCode(standIn, branches);
    // The branches play no part in StandIn configurations.
    FindConfiguration cfg = standInOf(standIn, presets);
    if (cfg.isValid())
        cfg.keyFields = keyFieldsOf(standIn);
    return cfg;
}
