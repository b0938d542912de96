/*
 * Builds the report manager's queries, providers and client datasets over REPORTS and
 * REPORTS_ORDENACAO, each created with this object as owner, and runs them on demand. Every read
 * closes its statement, sets its parameters and opens it again, so each call sees rows for its own
 * argument. sqlReport_ and sqlNovoCod_ are read directly and closed before returning. cdsRepForm_,
 * cdsRepUpd_ and cdsRepOrd_ stay open for the caller to browse, or to edit and write through their
 * providers. connection() looks only at sqlRepForm_ and throws when that query has no connection
 * yet.
 */
#include "reports/ReportStore.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/Provider.h"
#include "data/SqlQuery.h"
#include "utils/QvError.h"

#include <QFileInfo>

namespace {

// Joins the SQL lines with newlines into one statement and names the query so it can be told apart
// from the others.
SqlQuery* query(const char* name, const QStringList& lines, QObject* owner) {
    auto* q = new SqlQuery(nullptr, lines.join(u'\n'), owner);
    q->setObjectName(QString::fromLatin1(name));
    return q;
}

Provider* provider(const char* name, SqlQuery* q, QObject* owner) {
    auto* p = new Provider(q, owner);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

ClientDataSet* dataSet(const char* name, Provider* p, QObject* owner) {
    auto* cds = new ClientDataSet(owner);
    cds->setObjectName(QString::fromLatin1(name));
    cds->setProvider(p);
    return cds;
}

} // namespace

TReportStore::TReportStore(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ReportStore"));
    sqlRepForm_ = query("sqlRepForm",
                        {QStringLiteral("select CODIGO_RP, DESCRICAO_RP, PADRAO_RP, ORDEM_RP, USUARIO_RP"),
                         QStringLiteral("from REPORTS"), QStringLiteral("where FORMULARIO_RP=:FORM"),
                         QStringLiteral("order by DESCRICAO_RP")},
                        this);
    dspRepForm_ = provider("dspRepForm", sqlRepForm_, this);
    cdsRepForm_ = dataSet("cdsRepForm", dspRepForm_, this);
    // The fields are declared before the first open, so their display labels and the left
    // alignment of PADRAO_RP are already in place when the rows arrive.
    cdsRepForm_->addField(QStringLiteral("CODIGO_RP"), FieldType::Integer, 0, true)
        ->setDisplayLabel(QStringLiteral("Código"));
    cdsRepForm_->addField(QStringLiteral("DESCRICAO_RP"), FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Descrição"));
    Field* padrao = cdsRepForm_->addField(QStringLiteral("PADRAO_RP"), FieldType::Integer);
    padrao->setDisplayLabel(QStringLiteral("Padrão"));
    padrao->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cdsRepForm_->addField(QStringLiteral("ORDEM_RP"), FieldType::String, 255);
    cdsRepForm_->addField(QStringLiteral("USUARIO_RP"), FieldType::String, 50);

    // sqlReport_ starts without SQL. LoadContent sets its text on each call, because the where
    // clause depends on whether a code or a file name is given.
    sqlReport_ = query("sqlReport", {}, this);

    sqlRepUpd_ =
        query("sqlRepUpd",
              {QStringLiteral("select CODIGO_RP, DESCRICAO_RP, NOMEARQUIVO_RP, ARQUIVO_RP, FORMULARIO_RP, "
                              "PADRAO_RP, DTALTER_RP, ORDEM_RP, SISTEMA_RP, USUARIO_RP"),
               QStringLiteral("from REPORTS"), QStringLiteral("where CODIGO_RP=:COD")},
              this);
    dspRepUpd_ = provider("dspRepUpd", sqlRepUpd_, this);
    // In WhereKey mode the row to write is located by its key. Before each delta record is
    // written, the hook passes it to SetProviderFlags together with CODIGO_RP.
    dspRepUpd_->setUpdateMode(Provider::UpdateMode::WhereKey);
    dspRepUpd_->setTableName(QStringLiteral("REPORTS"));
    dspRepUpd_->setBeforeUpdateRecord(
        [](DeltaRecord& d) { SetProviderFlags(d, QStringLiteral("CODIGO_RP"), {}); });
    cdsRepUpd_ = dataSet("cdsRepUpd", dspRepUpd_, this);

    sqlNovoCod_ =
        query("sqlNovoCod", {QStringLiteral("select gen_id(COD_REPORTS, 1) as COD from RDB$DATABASE")}, this);

    sqlRepOrd_ = query("sqlRepOrd",
                       {QStringLiteral("select *"), QStringLiteral("from REPORTS_ORDENACAO"),
                        QStringLiteral("where COD_REPORTS_RO = :COD_REPORTS"),
                        QStringLiteral("order by FRX_USER_NAME_RO")},
                       this);
    dspRepOrd_ = provider("dspRepOrd", sqlRepOrd_, this);
    dspRepOrd_->setUpdateMode(Provider::UpdateMode::WhereKey);
    dspRepOrd_->setTableName(QStringLiteral("REPORTS_ORDENACAO"));
    // ORDEM_ORIG lives in memory only; the row is found by its identifier.
    dspRepOrd_->setBeforeUpdateRecord(
        [](DeltaRecord& d) { SetProviderFlags(d, QStringLiteral("ID_RO"), QStringLiteral("_RO")); });
    cdsRepOrd_ = dataSet("cdsRepOrd", dspRepOrd_, this);
    cdsRepOrd_->addField(QStringLiteral("ID_RO"), FieldType::Integer, 0, true);
    cdsRepOrd_->addField(QStringLiteral("COD_REPORTS_RO"), FieldType::Integer, 0, true);
    cdsRepOrd_->addField(QStringLiteral("FRX_USER_NAME_RO"), FieldType::String, 50, true);
    cdsRepOrd_->addField(QStringLiteral("ORDENACAO_RO"), FieldType::String, 255);
    cdsRepOrd_->addField(QStringLiteral("ORDEM_ORIG"), FieldType::String, 255);
}

TReportStore::~TReportStore() = default;

// Throws QvError instead of dereferencing a null connection when the queries have not been bound
// yet.
SqlConnection& TReportStore::connection() const {
    if (!sqlRepForm_->connection())
        throw QvError(QStringLiteral("DMFastReport: sem conexão com o banco de dados."));
    return *sqlRepForm_->connection();
}

int TReportStore::OpenTemplates(const QString& formName) {
    // The dataset is closed first so that open runs the select again with the new FORM value. The
    // count returned is the number of templates for formName.
    cdsRepForm_->close();
    sqlRepForm_->setParam(QStringLiteral("FORM"), formName);
    cdsRepForm_->open();
    return cdsRepForm_->recordCount();
}

std::optional<TReportStore::Content> TReportStore::LoadContent(int code, const QString& fileName) {
    sqlReport_->close();
    sqlReport_->clearParams();
    QStringList lines{QStringLiteral("select ARQUIVO_RP, ORDEM_RP, DESCRICAO_RP from REPORTS")};
    // Example: LoadContent(12) selects WHERE CODIGO_RP=12. LoadContent(0, "/rel/vendas.fr3")
    // selects WHERE NOMEARQUIVO_RP='vendas.fr3', because QFileInfo::fileName drops the folder.
    if (code > 0) {
        lines << QStringLiteral("where CODIGO_RP=:CODIGO");
        sqlReport_->setSqlLines(lines);
        sqlReport_->setParam(QStringLiteral("CODIGO"), code);
    } else {
        lines << QStringLiteral("where NOMEARQUIVO_RP=:NOME");
        sqlReport_->setSqlLines(lines);
        sqlReport_->setParam(QStringLiteral("NOME"), QFileInfo(fileName).fileName());
    }
    sqlReport_->open();
    std::optional<Content> content;
    // Only the first matching row is read, and with no match the optional stays empty. The query
    // is closed on both paths.
    if (!sqlReport_->eof())
        content = Content{sqlReport_->value(QStringLiteral("ARQUIVO_RP")).toByteArray(),
                          sqlReport_->value(QStringLiteral("ORDEM_RP")).toString(),
                          sqlReport_->value(QStringLiteral("DESCRICAO_RP")).toString()};
    sqlReport_->close();
    return content;
}

void TReportStore::OpenOrders(int code) {
    cdsRepOrd_->close();
    sqlRepOrd_->setParam(QStringLiteral("COD_REPORTS"), code);
    cdsRepOrd_->open();
    // The index is set after opening, so the rows are ordered by FRX_USER_NAME_RO, the name each
    // order belongs to.
    cdsRepOrd_->setIndexFieldNames(QStringLiteral("FRX_USER_NAME_RO"));
}

void TReportStore::OpenForUpdate(int code) {
    cdsRepUpd_->close();
    sqlRepUpd_->setParam(QStringLiteral("COD"), code);
    cdsRepUpd_->open();
}

int TReportStore::NextCode() {
    // Closing before opening makes the select run again, so each call returns a freshly drawn
    // generator value.
    sqlNovoCod_->close();
    sqlNovoCod_->open();
    const int code = sqlNovoCod_->value(QStringLiteral("COD")).toInt();
    sqlNovoCod_->close();
    return code;
}

// Null or invalid values give an empty text. The value must convert to an int: 1 or "1" gives "1 -
// Sim", 0 gives "0 - Não", and 2 or "x" gives an empty text.
QString TReportStore::PadraoText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    bool ok = false;
    const int v = value.toInt(&ok);
    if (ok && v == 1)
        return QStringLiteral("1 - Sim");
    if (ok && v == 0)
        return QStringLiteral("0 - Não");
    return {};
}
