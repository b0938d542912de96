/*
 * Records row changes as audit entries by calling the GRAVALOG stored procedure: one entry for
 * each inserted or deleted row, or one entry for each changed field of a modified row. LogChanges
 * finds the key columns from the fixed table, then from the database primary key, then from the
 * caller's index fields. It joins their values with "|" into the row key and writes before/after
 * text produced by ValueText. CutLogFields shortens every field, and a process-wide predicate can
 * hide chosen values. Inside a transaction one prepared query is reused; outside, each entry runs
 * as its own statement.
 */
#include "access/ChangeLog.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/DeltaRecord.h"
#include "data/DisplayFormat.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"

#include <QMutex>

namespace changelog {

// Returns the first length characters when the text is longer, otherwise the text unchanged; for
// example Cut("ABCDEF", 4) gives "ABCD" and Cut("AB", 4) gives "AB".
QString Cut(const QString& text, int length) {
    return text.size() > length ? text.left(length) : text;
}

LogFields CutLogFields(const QString& key, const QString& table, const QString& column, const QString& user,
                       const QString& before, const QString& after) {
    // Limits in order are key 30, table 25, column 30, user 20, before 100 and after 100, so a
    // 120-character new value is logged as its first 100 characters.
    return {Cut(key, 30), Cut(table, 25), Cut(column, 30), Cut(user, 20), Cut(before, 100), Cut(after, 100)};
}

// Runs the procedure as a one-off statement with named parameters, and sends an invalid serverTime
// as a null DATA rather than as an invalid date.
void ExecuteGravaLog(SqlConnection& connection, const LogFields& fields, const QDateTime& serverTime) {
    connection.execute(QStringLiteral("execute procedure GRAVALOG (:CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, :VRATU)"),
                       {{QStringLiteral("CHAVE"), fields.key},
                        {QStringLiteral("ARQ"), fields.table},
                        {QStringLiteral("CAMPO"), fields.column},
                        {QStringLiteral("USUARIO"), fields.user},
                        {QStringLiteral("DATA"), serverTime.isValid() ? QVariant(serverTime) : QVariant()},
                        {QStringLiteral("VRANT"), fields.before},
                        {QStringLiteral("VRATU"), fields.after}});
}

// Built once on first call as a function-local static and shared by every caller afterwards.
// Lookups use the upper-cased table name, so keys must be upper case. The order of each list sets
// the order of the parts in the logged key.
const QHash<QString, QStringList>& KeyFieldTable() {
    static const QHash<QString, QStringList> table{
        {QStringLiteral("MPRIMA_COTACAO"), {QStringLiteral("ID_MC"), QStringLiteral("FORNEC_MC"), QStringLiteral("MPRIMA_MC"), QStringLiteral("COR_MC"), QStringLiteral("VALOR_MC"), QStringLiteral("TIPO_COTACAO_MC"), QStringLiteral("DATA_MC"), QStringLiteral("VALOR_INICIAL_MC")}},
        {QStringLiteral("PEDVENDA"), {QStringLiteral("NUM_PV")}},
        {QStringLiteral("FICHATEC_PRINC"), {QStringLiteral("CODIGO_FP"), QStringLiteral("TIPO_FP")}},
        {QStringLiteral("ITENSPV"), {QStringLiteral("PEDIDO_IT"), QStringLiteral("ITEM_IT")}},
        {QStringLiteral("FUNCIONARIO_OPERACAO"), {QStringLiteral("ID_FUNC_FO"), QStringLiteral("OPERACAO_FO")}},
        {QStringLiteral("CERTIFICACAO_PRODUCAO"), {QStringLiteral("CLITERC_CP"), QStringLiteral("COD_CLITERC_CP"), QStringLiteral("COD_CERTIF_PRODUCAO_CP")}},
        {QStringLiteral("LOTE_RECRIA"), {QStringLiteral("ID_LR")}},
        {QStringLiteral("ITENSPVGRADE"), {QStringLiteral("PEDIDO_IT"), QStringLiteral("ITEM_IT"), QStringLiteral("TAM_IT"), QStringLiteral("QTPED_IT")}},
        {QStringLiteral("ITENSPV_PAD_PERSONAL"), {QStringLiteral("PEDIDO_IP"), QStringLiteral("ITEM_PED_IP"), QStringLiteral("IDENTIF_IP")}},
        {QStringLiteral("COTAREPRES"), {QStringLiteral("COD_CT")}},
        {QStringLiteral("ITENSPV_EMBALAGEM"), {QStringLiteral("PEDIDO_IT"), QStringLiteral("ITEM_IT"), QStringLiteral("ORDEM_IT")}},
        {QStringLiteral("TABELA"), {QStringLiteral("NUM_TA"), QStringLiteral("COD_TA")}},
        {QStringLiteral("FICHATEC"), {QStringLiteral("TIPO_FT"), QStringLiteral("COD_FT"), QStringLiteral("MPRIMA_FT"), QStringLiteral("COR_FT"), QStringLiteral("TAM_FT"), QStringLiteral("IDENT_FT"), QStringLiteral("CONSUMO_FT")}},
        {QStringLiteral("FICHATEC_PROD"), {QStringLiteral("TIPO_FTP"), QStringLiteral("COD_FTP"), QStringLiteral("PROD_FTP")}},
        {QStringLiteral("DUPLICATAS"), {QStringLiteral("NUM_DP"), QStringLiteral("ORD_DP"), QStringLiteral("FILIAL_DP"), QStringLiteral("ID_DP")}},
        {QStringLiteral("PRAZOPAGTO"), {QStringLiteral("ID_PP")}},
        {QStringLiteral("PRAZOPAGTO_PARC"), {QStringLiteral("ID_PA")}},
        {QStringLiteral("TABELA_PRECOS"), {QStringLiteral("ID_TP")}},
        {QStringLiteral("TABELA_PRECOS_PRODS"), {QStringLiteral("ID_TABELA_PRECOS_TP"), QStringLiteral("ID_TP")}},
        {QStringLiteral("TABELA_PRECOS_PRAZOS"), {QStringLiteral("ID_TABELA_PRECOS_TP"), QStringLiteral("ID_TP"), QStringLiteral("ID_PRAZOPAGTO_TP")}},
        {QStringLiteral("TABELA_PRECOS_DESCTO"), {QStringLiteral("ID_TABELA_PRECOS_TD"), QStringLiteral("ID_TD")}},
        {QStringLiteral("TABELA_PRECOS_REPRES"), {QStringLiteral("ID_TABELA_PRECOS_TR"), QStringLiteral("ID_TR")}},
        {QStringLiteral("TABELA_PRECOS_CLIENTES"), {QStringLiteral("ID_TABELA_PRECOS_TC"), QStringLiteral("ID_TC")}},
        {QStringLiteral("TABELA_PRECOS_MPRIMAS"), {QStringLiteral("ID_TABELA_PRECOS_TM"), QStringLiteral("ID_TM")}},
        {QStringLiteral("TABELA_PRECOS_UFREG"), {QStringLiteral("ID_TABELA_PRECOS_UR"), QStringLiteral("ID_UR")}},
        {QStringLiteral("PEDVENDA_PARCELAS"), {QStringLiteral("ID_PP")}},
        {QStringLiteral("PEDVENDA_PARCELAS_PED"), {QStringLiteral("PEDVENDA_PP"), QStringLiteral("DIAS_PP"), QStringLiteral("ID_PP")}},
        {QStringLiteral("NOTAENT"), {QStringLiteral("FILIAL_NE"), QStringLiteral("FORNEC_NE"), QStringLiteral("DOCTO_NE"), QStringLiteral("SERIE_NE")}},
        {QStringLiteral("NOTASAI"), {QStringLiteral("FILIAL_NS"), QStringLiteral("DOCTO_NS"), QStringLiteral("SERIE_NS")}},
        {QStringLiteral("ITENSNS"), {QStringLiteral("FILIAL_SA"), QStringLiteral("DOCTO_SA"), QStringLiteral("SERIE_SA"), QStringLiteral("ITEM_SA")}},
        {QStringLiteral("ENTRADAPROD"), {QStringLiteral("FORNEC_EP"), QStringLiteral("DOCTO_EP"), QStringLiteral("SERIE_EP"), QStringLiteral("FILIAL_EP"), QStringLiteral("ITEM_EP"), QStringLiteral("ORDEM_EP")}},
        {QStringLiteral("TITULO"), {QStringLiteral("NUM_TI"), QStringLiteral("ORD_TI"), QStringLiteral("FILIAL_TI"), QStringLiteral("FORNEC_TI"), QStringLiteral("ID_TI")}},
        {QStringLiteral("CONTA"), {QStringLiteral("COD_CO")}},
        {QStringLiteral("MPRIMA"), {QStringLiteral("COD_MP")}},
        {QStringLiteral("MPRIMA_SUBPRODUTO"), {QStringLiteral("ID_MS"), QStringLiteral("MPRIMA_MS"), QStringLiteral("MPRIMA_SUBPROD_MS"), QStringLiteral("COR_MS"), QStringLiteral("PERC_PERDA_MS")}},
        {QStringLiteral("MPRIMA_ATIVO_IMOB"), {QStringLiteral("ID_MA"), QStringLiteral("MPRIMA_MA")}},
        {QStringLiteral("ATIVO_IMOB_OPERACOES"), {QStringLiteral("ID_AO"), QStringLiteral("MPRIMA_AO")}},
        {QStringLiteral("PRODUTO"), {QStringLiteral("COD_PR")}},
        {QStringLiteral("PRODUTO_FCI"), {QStringLiteral("ID_PF"), QStringLiteral("PROD_PF"), QStringLiteral("PADRON_PF"), QStringLiteral("TAM_PF")}},
        {QStringLiteral("PADRONIZ_PRODUTO_PERSONAL"), {QStringLiteral("ID_PP"), QStringLiteral("PROD_PP"), QStringLiteral("PADRON_PP"), QStringLiteral("IDENTIF_PP")}},
        {QStringLiteral("PADRONIZ_DEPENDENCIAS"), {QStringLiteral("ID_PD"), QStringLiteral("PROD_PD"), QStringLiteral("IDENTIF_DEP_PD"), QStringLiteral("IDENTIF_MASTER_PD")}},
        {QStringLiteral("PADRONIZ_PRODUTO"), {QStringLiteral("PROD_PP"), QStringLiteral("PADRONIZ_PP")}},
        {QStringLiteral("REPRESENTANTE"), {QStringLiteral("COD_RE")}},
        {QStringLiteral("FORNECEDOR"), {QStringLiteral("CODIGO")}},
        {QStringLiteral("PEDCOMPRA"), {QStringLiteral("NUM_PC")}},
        {QStringLiteral("ITENSPEDCOMPRA"), {QStringLiteral("NUM_PC"), QStringLiteral("ITEM_IPC")}},
        {QStringLiteral("ITEMGRADECOMPRA"), {QStringLiteral("NUM_PC"), QStringLiteral("ITEM_IPC"), QStringLiteral("ORDEM_IPCG")}},
        {QStringLiteral("PEDCOMPRA_TITULO"), {QStringLiteral("NUMPED_PT"), QStringLiteral("NUMTIT_PT"), QStringLiteral("ORDTIT_PT"), QStringLiteral("FILIALTIT_PT"), QStringLiteral("FORNECTIT_PT")}},
        {QStringLiteral("CCUSTO"), {QStringLiteral("NUMDUP_CC"), QStringLiteral("FILIAL_CC"), QStringLiteral("FORNEC_CC"), QStringLiteral("CODCONTAB_CC")}},
        {QStringLiteral("FILIAL"), {QStringLiteral("COD_FI")}},
        {QStringLiteral("CLIENTE"), {QStringLiteral("COD_CL")}},
        {QStringLiteral("PARAM"), {QStringLiteral("GRUPO_PA"), QStringLiteral("PARAM_PA")}},
        {QStringLiteral("LANCTO"), {QStringLiteral("CODLANCTO_LA"), QStringLiteral("DOCTO_LA"), QStringLiteral("FILIAL_LA"), QStringLiteral("CONTA_LA"), QStringLiteral("DEBCRED_LA")}},
        {QStringLiteral("CARGA_PED"), {QStringLiteral("CARGA_CP"), QStringLiteral("PEDIDO_CP")}},
        {QStringLiteral("ENDERCLI"), {QStringLiteral("CODCLI_EN"), QStringLiteral("TIPO_EN")}},
        {QStringLiteral("CHEQUES_REC"), {QStringLiteral("NUM_CH"), QStringLiteral("BANCO_CH"), QStringLiteral("AGENCIA_CH"), QStringLiteral("CONTA_CH")}},
        {QStringLiteral("NOTAENT_FRETE"), {QStringLiteral("FILIAL_NE"), QStringLiteral("FORNEC_NE"), QStringLiteral("DOCTO_NE"), QStringLiteral("SERIE_NE")}},
        {QStringLiteral("EXTERNO"), {QStringLiteral("PROG_EX"), QStringLiteral("FICHA_EX"), QStringLiteral("SUBFICHA_EX"), QStringLiteral("TP_SERV_EX")}},
        {QStringLiteral("PADRONIZ_PRODUTO_TAM_BLOQ"), {QStringLiteral("PADRONIZ_TB"), QStringLiteral("PROD_TB"), QStringLiteral("TAM_TB")}},
        {QStringLiteral("PADRONIZ_TAM"), {QStringLiteral("PROD_PT"), QStringLiteral("PADRON_PT"), QStringLiteral("IDENT_PT"), QStringLiteral("TAM_PT")}},
        {QStringLiteral("PROGRAMACAO"), {QStringLiteral("NUM_PO")}},
        {QStringLiteral("ITENSPV_EXTERNO"), {QStringLiteral("ID_IE"), QStringLiteral("PEDIDO_IE"), QStringLiteral("ITEM_IE")}},
        {QStringLiteral("ITENSPV_EXTERNO_QTDE"), {QStringLiteral("ID_IQ"), QStringLiteral("ID_ITENSPV_EXTERNO_IQ")}},
        {QStringLiteral("PROGRAMACAO_EXTERNO"), {QStringLiteral("ID_PE"), QStringLiteral("PROG_PE"), QStringLiteral("PROD_PE"), QStringLiteral("PADRON_PE"), QStringLiteral("TERCEIRIZADO_PE"), QStringLiteral("TPSERV_PE")}},
        {QStringLiteral("PRODUCAO_SETOR"), {QStringLiteral("PROG_PS"), QStringLiteral("FICHA_PS"), QStringLiteral("SUBFICHA_PS"), QStringLiteral("SETOR_PS")}},
        {QStringLiteral("PRODUCAO_SETOR_OPERACAO"), {QStringLiteral("PROG_SO"), QStringLiteral("FICHA_SO"), QStringLiteral("SUBFICHA_SO"), QStringLiteral("SETOR_SO"), QStringLiteral("OPERACAO_SO")}},
        {QStringLiteral("ENTRADAMP_ITEMGRADECOMPRA"), {QStringLiteral("ID_EI"), QStringLiteral("FILIAL_EMP_EI"), QStringLiteral("FORNEC_EMP_EI"), QStringLiteral("DOCTO_EMP_EI"), QStringLiteral("SERIE_EMP_EI"), QStringLiteral("ITEM_EMP_EI"), QStringLiteral("ORDEM_EMP_EI"), QStringLiteral("NUM_PC_EI"), QStringLiteral("ITEM_IPC_EI"), QStringLiteral("ORDEM_IPCG_EI")}},
        {QStringLiteral("PRODUTO_FORMA"), {QStringLiteral("PROD_PF"), QStringLiteral("TIPO_PF"), QStringLiteral("ITEM_PF"), QStringLiteral("ORDEM_PF"), QStringLiteral("TAMANHO_PF")}},
        {QStringLiteral("PRODUTO_TAM_PESO"), {QStringLiteral("PROD_TP"), QStringLiteral("TAM_TP")}},
        {QStringLiteral("FORMA"), {QStringLiteral("ID_FO")}},
        {QStringLiteral("SETOR"), {QStringLiteral("COD_SE")}},
        {QStringLiteral("FORMA_ITEM"), {QStringLiteral("ID_FI"), QStringLiteral("ID_FORMA_FI"), QStringLiteral("ITEM_FI"), QStringLiteral("ORDEM_FI")}},
        {QStringLiteral("FORMA_PRODUTO"), {QStringLiteral("FORMA_FP"), QStringLiteral("PROD_FP")}},
        {QStringLiteral("TITULO_NOTASAI"), {QStringLiteral("ID_TN"), QStringLiteral("ID_TITULO_TN"), QStringLiteral("FILIAL_NS_TN"), QStringLiteral("DOCTO_NS_TN"), QStringLiteral("SERIE_NS_TN")}},
        {QStringLiteral("ENTRADAMP"), {QStringLiteral("FILIAL_EMP"), QStringLiteral("FORNEC_EMP"), QStringLiteral("DOCTO_EMP"), QStringLiteral("SERIE_EMP"), QStringLiteral("ITEM_EMP"), QStringLiteral("ORDEM_EMP")}},
        {QStringLiteral("FACA"), {QStringLiteral("COD_FC")}},
        {QStringLiteral("DUPLIC_ABATIMENTO"), {QStringLiteral("NUM_DA"), QStringLiteral("ORD_DA"), QStringLiteral("FILIAL_DA")}},
        {QStringLiteral("TABELA_IBPT"), {QStringLiteral("ID_IB"), QStringLiteral("CODIGO_IB")}},
        {QStringLiteral("FICHA_AUXILIAR"), {QStringLiteral("PROD_FA"), QStringLiteral("IDENT_FA"), QStringLiteral("SETOR_FA")}},
        {QStringLiteral("COTA_PROG"), {QStringLiteral("ID_CP")}},
        {QStringLiteral("PROD_ITEM_ESTOQUE"), {QStringLiteral("ID_PI"), QStringLiteral("PROD_PI"), QStringLiteral("PADRON_PI"), QStringLiteral("TAMANHO_PI")}},
        {QStringLiteral("COTA_PROG_ITEM"), {QStringLiteral("ID_CI"), QStringLiteral("ID_COTA_PROG_CI")}},
        {QStringLiteral("CCREPRES"), {QStringLiteral("REPRES_CC"), QStringLiteral("DATA_CC"), QStringLiteral("DOCTO_CC"), QStringLiteral("TIPO_CC")}},
        {QStringLiteral("PRECOSER"), {QStringLiteral("TERCEIRIZADO_PS"), QStringLiteral("PROD_PS"), QStringLiteral("TP_SERV_PS")}},
        {QStringLiteral("MPRIMA_PRODUTO_ALTERACOES"), {QStringLiteral("MPRIMA_MA"), QStringLiteral("PROD_MA"), QStringLiteral("DATA_INICIAL_MA")}},
        {QStringLiteral("ESTOQUEMP"), {QStringLiteral("FILIAL_EP"), QStringLiteral("MPRIMA_EP"), QStringLiteral("COR_EP"), QStringLiteral("TAMANHO_EP"), QStringLiteral("MARCA_EP")}},
        {QStringLiteral("CFOP"), {QStringLiteral("FILIAL_CF"), QStringLiteral("CFOP_CF"), QStringLiteral("DESC_OPERACAO_CF")}},
        {QStringLiteral("CHEQUE"), {QStringLiteral("NUMERO_CH"), QStringLiteral("CONTA_CH")}},
        {QStringLiteral("CCCLIENTE"), {QStringLiteral("CLIENTE_CCC"), QStringLiteral("DATA_CCC"), QStringLiteral("TIPO_CCC"), QStringLiteral("DOCTO_CCC")}},
        {QStringLiteral("META_VENDAS"), {QStringLiteral("ID_MV"), QStringLiteral("ANO_MV"), QStringLiteral("MES_MV"), QStringLiteral("REPRES_MV")}},
        {QStringLiteral("ACERTO_COMISSAO_PARCELAS"), {QStringLiteral("ID_ACERTO_COMISSAO_AP"), QStringLiteral("ORDEM_AP"), QStringLiteral("TIPO_DOCTO_AP")}},
        {QStringLiteral("PADRONIZ_PRODUTO_CUSTOS"), {QStringLiteral("ID_PC"), QStringLiteral("PRODUTO_PC"), QStringLiteral("PADRONIZ_PC"), QStringLiteral("PADRONIZ_PC")}},
    };
    // Returns a reference to the static table, which lives for the rest of the program.
    return table;
}

// Reads the new or old image of one field and turns it into log text. An invalid or null value
// gives empty text, so a change from null to an empty string compares equal in LogChanges and is
// not logged.
QString ValueText(const DeltaRecord& record, int fieldIndex, bool newImage) {
    const QVariant& value = newImage ? record.newValue(fieldIndex) : record.oldValue(fieldIndex);
    if (!value.isValid() || value.isNull())
        return {};
    switch (record.fieldType(fieldIndex)) {
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Numeric:
        // The delta holds scaled numerics as integers (scale 0) or doubles.
        return DisplayFormat::format(value, value.typeId() == QMetaType::Double ? FieldType::Float : FieldType::LargeInt,
                                     0, QString());
    // Binary and nested data set fields have no text form, so they always give empty text.
    case FieldType::Blob:
    case FieldType::DataSet:
        return {};
    default:
        // Every other type is formatted by DisplayFormat with the record's own field type.
        return DisplayFormat::format(value, record.fieldType(fieldIndex), 0, QString());
    }
}

namespace {

// Holds the predicate used by IsSecretValue, created default-constructed on first use and shared
// by the whole process.
SecretValuePredicate& secretPredicate() {
    static SecretValuePredicate predicate;
    return predicate;
}

} // namespace

// Replaces the predicate for every writer from now on. Passing a default-constructed predicate
// turns hiding off again.
void SetSecretValuePredicate(SecretValuePredicate predicate) {
    secretPredicate() = std::move(predicate);
}

// An unset predicate yields false, so by default no value is hidden. The emptiness check runs
// before the call so an empty predicate is never invoked.
bool IsSecretValue(const QString& table, const DeltaRecord& record, const QString& column) {
    return secretPredicate() && secretPredicate()(table, record, column);
}

} // namespace changelog

using namespace changelog;

namespace {

// For inserts and deletes these markers are written in the column field, and for most tables also
// as both values.
const QString kInserted = QStringLiteral("INSERIDO");
const QString kDeleted = QStringLiteral("EXCLUIDO");

// A column the record does not have gives empty text. For example, a key of three columns whose
// middle one is missing logs as "12||3".
QString imageText(const DeltaRecord& record, const QString& column, bool newImage) {
    const int index = record.indexOf(column);
    return index < 0 ? QString() : ValueText(record, index, newImage);
}

} // namespace

// Keeps a reference to the connection, so the connection must outlive the writer. The user name is
// stored and written with every entry.
TChangeLogWriter::TChangeLogWriter(SqlConnection& connection, const QString& userName)
    : connection_(connection), userName_(userName) {}

// Destroys the prepared GRAVALOG query if one was created.
TChangeLogWriter::~TChangeLogWriter() = default;

void TChangeLogWriter::execute(const LogFields& fields, const QDateTime& serverTime) {
    // Outside a transaction each record is a statement of its own, committed at once.
    if (!connection_.inTransaction()) {
        ExecuteGravaLog(connection_, fields, serverTime);
        return;
    }
    // The prepared query is created on the first write made inside a transaction and reused for
    // all later ones. Only its parameters change between entries.
    if (!gravaLog_)
        gravaLog_ = std::make_unique<SqlQuery>(
            &connection_, QStringLiteral("execute procedure GRAVALOG (:CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, :VRATU)"));
    // The parameters match those ExecuteGravaLog sends, so both paths store the same entry.
    gravaLog_->setParam(QStringLiteral("CHAVE"), fields.key);
    gravaLog_->setParam(QStringLiteral("ARQ"), fields.table);
    gravaLog_->setParam(QStringLiteral("CAMPO"), fields.column);
    gravaLog_->setParam(QStringLiteral("USUARIO"), fields.user);
    gravaLog_->setParam(QStringLiteral("DATA"), serverTime.isValid() ? QVariant(serverTime) : QVariant());
    gravaLog_->setParam(QStringLiteral("VRANT"), fields.before);
    gravaLog_->setParam(QStringLiteral("VRATU"), fields.after);
    gravaLog_->execSql();
}

// Asks the database server for its current timestamp through the single-row RDB$DATABASE table.
// This costs one query on each call.
QDateTime TChangeLogWriter::serverTime() {
    return connection_.selectValue(QStringLiteral("select cast('now' as timestamp) from RDB$DATABASE")).toDateTime();
}

// Writes one entry with the writer's user name and a fresh server time.
void TChangeLogWriter::WriteLogRecord(const QString& key, const QString& table, const QString& column,
                                      const QString& before, const QString& after) {
    execute(CutLogFields(key, table, column, userName_, before, after), serverTime());
}

// Returns the primary key columns of a table in key order. The result is cached across all writers
// in the process.
QStringList TChangeLogWriter::PrimaryKeyColumns(const QString& table) {
    // The schema does not change while the program runs: one query per table and database.
    static QMutex mutex;
    static QHash<QString, QStringList> known;
    // The cache key joins the database address and the upper-cased table name with a newline, so
    // equal table names in different databases are cached apart.
    const QString cacheKey = connection_.databaseAddress() + QLatin1Char('\n') + table.toUpper();
    {
        // The lock is scoped to the lookup and released before the query runs. Two threads asking
        // for the same uncached table may both query it; the later insert stores the same list
        // again.
        QMutexLocker lock(&mutex);
        if (const auto found = known.constFind(cacheKey); found != known.constEnd())
            return *found;
    }
    SqlQuery query(&connection_, QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO\n"
                                                "from RDB$RELATION_CONSTRAINTS tc\n"
                                                "join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = tc.RDB$INDEX_NAME)\n"
                                                "where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\n"
                                                "and tc.RDB$RELATION_NAME = :NOME_TABELA\n"
                                                "order by idx.RDB$FIELD_POSITION"));
    // System tables keep names in upper case, so the table name is upper-cased to match.
    query.setParam(QStringLiteral("NOME_TABELA"), table.toUpper());
    query.open();
    QStringList columns;
    // Field names are trimmed because the system table returns them padded with trailing spaces.
    for (; !query.eof(); query.next())
        columns << query.value(QStringLiteral("NOME_CAMPO")).toString().trimmed();
    query.close();
    QMutexLocker lock(&mutex);
    // An empty list is cached too, so a table without a primary key is not queried again.
    known.insert(cacheKey, columns);
    return columns;
}

// Chooses key columns in priority order. For example, PEDVENDA gives NUM_PV without any query. A
// table not in the fixed list with primary key (A, B) gives A, B. A table with neither gives
// indexFields, which may be empty, and then the key is empty.
QStringList TChangeLogWriter::KeyFieldsOf(const QString& table, const QStringList& indexFields) {
    if (const auto found = KeyFieldTable().constFind(table.toUpper()); found != KeyFieldTable().constEnd())
        return *found;
    const QStringList primary = PrimaryKeyColumns(table);
    if (!primary.isEmpty())
        return primary;
    return indexFields;
}

void TChangeLogWriter::LogChanges(const QString& table, const DeltaRecord& record, const QStringList& indexFields) {
    // Fetches the server time once and passes it on, so this single-record call costs one extra
    // query.
    LogChanges(table, record, indexFields, serverTime());
}

// Writes the entries for one delta record, all stamped with when.
void TChangeLogWriter::LogChanges(const QString& table, const DeltaRecord& record, const QStringList& indexFields,
                                  const QDateTime& when) {
    const QStringList keyFields = KeyFieldsOf(table, indexFields);
    // Deleted rows only have an old image, so their values come from it; inserted and modified
    // rows use the new image.
    const bool newImage = record.kind() != DeltaRecord::Kind::Delete;
    // A modified row is logged under the row it was: a changed key must not move its history.
    const bool keyFromNewImage = record.kind() == DeltaRecord::Kind::Insert;
    QStringList keyParts;
    for (const QString& column : keyFields)
        keyParts << imageText(record, column, keyFromNewImage);
    // For example, an ITENSPV row with PEDIDO_IT 100 and ITEM_IT 2 gets the key "100|2".
    QString key = keyParts.join(QLatin1Char('|'));
    const QString upperTable = table.toUpper();
    // The site's GRAVALOG stores DATA as it is given: a record must never go without its time.
    const auto write = [&](const QString& column, const QString& before, const QString& after) {
        execute(CutLogFields(key, table, column, userName_, before, after), when);
    };

    // Inserts and deletes produce exactly one entry, whose column field holds the marker.
    if (record.kind() != DeltaRecord::Kind::Modify) {
        const QString& marker = record.kind() == DeltaRecord::Kind::Insert ? kInserted : kDeleted;
        // For this table the entry carries NUMERACAO_IT as the before text and QTPARES_IT as the
        // after text instead of the marker.
        if (upperTable == QLatin1String("ITENSPV_EMBALAGEM")) {
            write(marker, imageText(record, QStringLiteral("NUMERACAO_IT"), newImage),
                  imageText(record, QStringLiteral("QTPARES_IT"), newImage));
        } else if (upperTable == QLatin1String("LANCTO")) {
            const int valueIndex = record.indexOf(QStringLiteral("VALOR_LA"));
            const QVariant value = valueIndex < 0 ? QVariant()
                                                  : (newImage ? record.newValue(valueIndex) : record.oldValue(valueIndex));
            const QString text = QStringLiteral("Data: ") + imageText(record, QStringLiteral("DATA_LA"), newImage)
                                 + QStringLiteral(" - Valor: ")
                                 + DisplayFormat::formatNumber(value.toDouble(), QStringLiteral("#,###,##0.00"));
            write(marker, text, QString());
        } else {
            // Every other table logs the marker in all three places, and the row itself is
            // identified only by the key.
            write(marker, marker, marker);
        }
        return;
    }

    // Modified LANCTO rows are keyed by CODLANCTO_LA alone, taken from the old image, instead of
    // by the columns in the fixed table.
    if (upperTable == QLatin1String("LANCTO"))
        key = imageText(record, QStringLiteral("CODLANCTO_LA"), false);
    // Walks every field of the record and writes one entry for each field whose text differs
    // between the old and new images.
    for (int i = 0; i < record.fieldCount(); ++i) {
        if (record.fieldType(i) == FieldType::DataSet || record.fieldType(i) == FieldType::Blob)
            continue;
        const QString before = ValueText(record, i, false);
        const QString after = ValueText(record, i, true);
        // Compares formatted text, not raw values, so values that format the same are treated as
        // unchanged.
        if (before == after)
            continue;
        // For a hidden value the field name is still logged, but both images are replaced by the
        // same secret text.
        if (IsSecretValue(table, record, record.fieldName(i)))
            write(record.fieldName(i), QLatin1String(kSecretLogText), QLatin1String(kSecretLogText));
        else
            write(record.fieldName(i), before, after);
    }
}

// Logs every pending change of a data set. When there are no changes it returns before asking the
// server for the time.
void TChangeLogWriter::LogChanges(const QString& table, const ClientDataSet& dataSet) {
    if (dataSet.changeCount() == 0)
        return;
    // Index field names are separated by semicolons and empty parts are dropped, so "A;;B" gives A
    // and B.
    const QStringList indexFields = dataSet.indexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // One server time is fetched for the whole data set, so all its entries share a single
    // timestamp.
    const QDateTime when = serverTime();
    for (const DeltaRecord& record : dataSet.delta())
        LogChanges(table, record, indexFields, when);
}

// Builds a temporary writer for a single record, so no prepared query carries over between calls.
// When SistemaIfCreated returns null the entries are logged with an empty user name.
void LogChanges(SqlConnection& connection, const QString& table, const DeltaRecord& record) {
    const TSistema* sistema = SistemaIfCreated();
    TChangeLogWriter(connection, sistema ? sistema->UserName() : QString()).LogChanges(table, record);
}
