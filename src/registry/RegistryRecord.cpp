/*
 * Reads and writes the address and tax data of one CLIENTE or FORNECEDOR row. The two tables name
 * the same data differently, so load uses queries that alias both to common names. save and
 * validate instead walk Columns, which maps each RegistryValues member to its column in either
 * table, its width and its label. save edits the row of the code given to the last load. It fills
 * a dataset through a Provider that updates by key and logs each written record, then reloads so
 * that current() reflects the stored row.
 */
#include "registry/RegistryRecord.h"

#include "access/ChangeLog.h"
#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/Provider.h"
#include "data/SqlQuery.h"

namespace {

// Aliases the customer columns to the names load reads (NOME, IE, RUA, ...). SupplierCurrent uses
// the same aliases, so one read path serves both tables.
const QStringList CustomerCurrent = {
    "SELECT NOME_CL AS NOME, INSC_CL AS IE, RUA_CL AS RUA, BAIRRO_CL AS BAIRRO, CEP_CL AS CEP, CIDADE_CL AS CIDADE, "
    "UF_CL AS UF, ",
    "FONE_CL AS FONE, ENDER_NUMERO_CL AS NUMERO, ENDER_COMPL_CL AS COMPL, REGIME_TRIBUTARIO_CL AS RTRIB, EMAIL_CL as "
    "EMAIL ",
    "FROM CLIENTE ", "WHERE COD_CL = :CODIGO "};
const QStringList SupplierCurrent = {
    "SELECT NOME, INSCRESTADUAL AS IE, RUA, BAIRRO, CEP, CIDADE, UF, FONE, ENDER_NUMERO_FO AS NUMERO, ENDER_COMPL_FO "
    "AS COMPL, REGIME_TRIBUTARIO_FO AS RTRIB, E_MAIL as EMAIL ",
    "FROM FORNECEDOR ", "WHERE CODIGO = :CODIGO "};

// The edit queries select the real column names, not aliases, because save sets dataset fields by
// the customer or supplier names in Columns. Each query also includes the key column that
// MarkKeyFields marks.
const QStringList CustomerEdit = {
    "select C.NOME_CL, C.RUA_CL, C.BAIRRO_CL, C.CEP_CL, C.CIDADE_CL, C.UF_CL, C.FONE_CL, C.ENDER_NUMERO_CL, "
    "C.ENDER_COMPL_CL,",
    "       C.INSC_CL, C.REGIME_TRIBUTARIO_CL, C.COD_CL, C.EMAIL_CL", "from CLIENTE C", "where C.COD_CL = :CODIGO  "};
const QStringList SupplierEdit = {
    "select F.NOME, F.RUA, F.BAIRRO, F.CEP, F.CIDADE, F.UF, F.FONE, F.ENDER_NUMERO_FO, F.ENDER_COMPL_FO, "
    "F.INSCRESTADUAL,",
    "       F.REGIME_TRIBUTARIO_FO, F.CODIGO, f.E_MAIL", "from FORNECEDOR F", "where F.CODIGO = :CODIGO   "};

// The columns of each edit, with the width both registers give them and the label shown.
struct Column {
    // The RegistryValues member this row reads and writes, through v.*value.
    QString RegistryValues::*value;
    const char* customer;
    const char* supplier;
    // The greatest length, in characters, that validate allows for this value.
    int width;
    const char* label;
};
const Column Columns[] = {
    {&RegistryValues::nome, "NOME_CL", "NOME", 60, "Nome"},
    {&RegistryValues::rua, "RUA_CL", "RUA", 40, "Rua"},
    {&RegistryValues::bairro, "BAIRRO_CL", "BAIRRO", 20, "Bairro"},
    {&RegistryValues::cep, "CEP_CL", "CEP", 9, "CEP"},
    {&RegistryValues::cidade, "CIDADE_CL", "CIDADE", 30, "Cidade"},
    {&RegistryValues::uf, "UF_CL", "UF", 2, "UF"},
    {&RegistryValues::fone, "FONE_CL", "FONE", 30, "Fone"},
    {&RegistryValues::numero, "ENDER_NUMERO_CL", "ENDER_NUMERO_FO", 10, "Número"},
    {&RegistryValues::complemento, "ENDER_COMPL_CL", "ENDER_COMPL_FO", 30, "Compl"},
    {&RegistryValues::email, "EMAIL_CL", "E_MAIL", 200, "Email"},
    {&RegistryValues::ie, "INSC_CL", "INSCRESTADUAL", 15, "IE"},
    {&RegistryValues::rtrib, "REGIME_TRIBUTARIO_CL", "REGIME_TRIBUTARIO_FO", 2, "R. Trib."},
};

// Reads a field by the alias used in the select.
QString text(const SqlQuery& q, const char* field) {
    return q.value(QString::fromLatin1(field)).toString();
}

} // namespace

RegistryRecord::RegistryRecord(SqlConnection* connection, const QString& kind)
    : connection_(connection), kind_(kind) {}

QString RegistryRecord::table() const {
    return isCustomer() ? QStringLiteral("CLIENTE") : QStringLiteral("FORNECEDOR");
}

// State is reset first, so a failed load leaves loaded() false, current() empty and code() set to
// the code that has no row.
bool RegistryRecord::load(int code) {
    loaded_ = false;
    current_ = {};
    code_ = code;
    SqlQuery q(connection_);
    q.setSqlLines(isCustomer() ? CustomerCurrent : SupplierCurrent);
    q.setParam("CODIGO", code);
    q.open();
    if (q.eof())
        return false;
    current_.nome = text(q, "NOME");
    current_.ie = text(q, "IE");
    current_.rua = text(q, "RUA");
    current_.bairro = text(q, "BAIRRO");
    current_.cep = text(q, "CEP");
    current_.cidade = text(q, "CIDADE");
    current_.uf = text(q, "UF");
    current_.fone = text(q, "FONE");
    current_.numero = text(q, "NUMERO");
    current_.complemento = text(q, "COMPL");
    current_.rtrib = text(q, "RTRIB");
    current_.email = text(q, "EMAIL");
    q.close();
    loaded_ = true;
    return true;
}

QString RegistryRecord::regimeDescription(const QString& code) {
    if (code == QLatin1String("LR"))
        return QStringLiteral("Lucro Real");
    if (code == QLatin1String("LP"))
        return QStringLiteral("Lucro Presumido");
    if (code == QLatin1String("SI"))
        return QStringLiteral("Simples");
    if (code == QLatin1String("ME"))
        return QStringLiteral("MEI - Micro Empreendedor Individual");
    return {};
}

QString RegistryRecord::validate(const RegistryValues& v) {
    // Name and street need at least 4 characters; a 3-character name is refused.
    if (v.nome.size() <= 3)
        return QStringLiteral("O nome esta inválido");
    if (v.rua.size() <= 3)
        return QStringLiteral("A rua esta inválida");
    if (v.numero.isEmpty())
        return QStringLiteral("O número deve ser informado.");
    if (v.bairro.isEmpty())
        return QStringLiteral("O bairro deve ser informado.");
    if (v.cep.isEmpty())
        return QStringLiteral("O CEP deve ser informado.");
    if (v.cidade.isEmpty())
        return QStringLiteral("A cidade deve ser informada.");
    if (v.uf.isEmpty())
        return QStringLiteral("O estado deve ser informado.");
    // Widths are checked only after every required field passes, and the first column over its
    // width in Columns order is reported. For example, a 3-letter UF gives "O campo UF aceita no
    // máximo 2 caracteres (informados: 3)."
    for (const Column& c : Columns) {
        const QString& value = v.*c.value;
        if (value.size() > c.width)
            return QStringLiteral("O campo %1 aceita no máximo %2 caracteres (informados: %3).")
                .arg(QString::fromUtf8(c.label))
                .arg(c.width)
                .arg(value.size());
    }
    return {};
}

void RegistryRecord::save(const RegistryValues& values, bool withRegime) {
    const bool customer = isCustomer();
    SqlQuery query(connection_);
    query.setSqlLines(customer ? CustomerEdit : SupplierEdit);
    query.setParam("CODIGO", code_);
    Provider provider(&query);
    provider.setUpdateMode(Provider::UpdateMode::WhereKey);
    provider.setTableName(table());
    const QString logTable = table();
    // Each record the provider writes is passed to LogChanges with the table name, so the change
    // log is written together with the update.
    provider.setAfterWriteRecord(
        [logTable](SqlConnection& connection, const DeltaRecord& record) { LogChanges(connection, logTable, record); });
    ClientDataSet cds;
    provider.fill(cds);
    // No row for code_: nothing is written and nothing is reloaded.
    if (cds.eof())
        return;
    // The update is located by COD_CL or CODIGO, matching the WhereKey update mode.
    MarkKeyFields(cds, customer ? QStringLiteral("COD_CL") : QStringLiteral("CODIGO"));
    cds.edit();
    for (const Column& c : Columns) {
        const QString& value = values.*c.value;
        // An empty state registration leaves the stored one as it is instead of clearing it.
        if (c.value == &RegistryValues::ie && value.isEmpty())
            continue;
        // The regime is written only when the caller asks for it and gives a value.
        if (c.value == &RegistryValues::rtrib && (!withRegime || value.isEmpty()))
            continue;
        cds.setValue(QString::fromLatin1(customer ? c.customer : c.supplier), value);
    }
    cds.post();
    provider.applyUpdates(cds, 0);
    // Reads the row again so that current() shows what was stored; the result of load is not
    // checked.
    load(code_);
}
