/*
 * Provides the fixture behind the lot tests. The constructor writes the standard settings for the
 * test database into the folder, builds the station, opens a second connection of the test's own,
 * and seeds products P1 and P2, each with variant V1. All arranging and checking (run, value,
 * setParam, addBox, addLot, serverNow) goes through that second connection, apart from the
 * station's own connections. TestBox's defaults (P1, V1) match these seed rows.
 */
#include "lot/LotSite.h"

LotSite::LotSite() {
    // The folder is written first because makeStation builds the station from it on the next line.
    folder.writeStandard(db.connectionString());
    sistema = makeStation();
    // The name carries this object's address, so two fixtures alive at the same time open
    // connections with distinct names.
    other = db.connect(QStringLiteral("lot-test-%1").arg(quintptr(this)));
    run(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('P1', 'Sapato Social')"));
    run(QStringLiteral("insert into PRODUTO (COD_PR, DESC_PR) values ('P2', 'Bota')"));
    run(QStringLiteral(
        "insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('P1', 'V1', 'Preto')"));
    run(QStringLiteral(
        "insert into PADRONIZ_PRODUTO (PROD_PP, PADRONIZ_PP, DESC_PP) values ('P2', 'V1', 'Marrom')"));
}

LotSite::~LotSite() = default;

// Each call builds a new station and creates its connections before configuring them.
std::unique_ptr<TSistema> LotSite::makeStation() const {
    auto station = folder.build();
    station->CreateConnections();
    station->ConfigureConnections();
    return station;
}

std::unique_ptr<TLoteCxUnitData> LotSite::makeData() {
    return std::make_unique<TLoteCxUnitData>(*sistema);
}

void LotSite::setParam(const QString& name, const QString& value) {
    run(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('LOTE_CXUNIT', :P, :V)"),
        {{QStringLiteral("P"), name}, {QStringLiteral("V"), value}});
}

void LotSite::addBox(const TestBox& box) {
    // An invalid (default) QDateTime becomes a null QVariant, so a TestBox date left unset is
    // stored as NULL; an empty cancelOrder is handled the same way below.
    auto date = [](const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    run(QStringLiteral(
            "insert into CODCXUNIT (CODIGO_CX, PROD_CX, PADRON_CX, MARCA_CX, TAM_CX, DTBAIXA_CX, "
            "DATA_CANC_CX, PEDIDO_CX, ITEM_CX, PEDIDO_CANC_CX) values (:COD, :PROD, :PADRON, :MARCA, "
            ":TAM, :BAIXA, :CANC, :PEDIDO, :ITEM, :PEDCANC)"),
        {{QStringLiteral("COD"), box.code},
         {QStringLiteral("PROD"), box.prod},
         {QStringLiteral("PADRON"), box.padron},
         {QStringLiteral("MARCA"), box.marca},
         {QStringLiteral("TAM"), box.tam},
         {QStringLiteral("BAIXA"), date(box.writtenOff)},
         {QStringLiteral("CANC"), date(box.cancelled)},
         {QStringLiteral("PEDIDO"), box.order},
         {QStringLiteral("ITEM"), box.orderItem},
         {QStringLiteral("PEDCANC"), box.cancelOrder.isEmpty() ? QVariant() : QVariant(box.cancelOrder)}});
}

// Inserts the lot row with an empty user, then one item row per code with the same date and ID_LI
// 0; an empty code list leaves the lot without items.
void LotSite::addLot(int id, const QString& description, const QDateTime& date, const QList<qint64>& codes) {
    run(QStringLiteral("insert into CODCXUNIT_LOTE (ID_CL, DESCRICAO_CL, DATA_CL, USUARIO_CL) values (:ID, "
                       ":D, :DT, '')"),
        {{QStringLiteral("ID"), id}, {QStringLiteral("D"), description}, {QStringLiteral("DT"), date}});
    for (qint64 code : codes)
        run(QStringLiteral("insert into CODCXUNIT_LOTE_ITENS (ID_LI, ID_LOTE_CODCXUNIT_LI, CODIGO_CXUNIT_LI, "
                           "USUARIO_LI, "
                           "DATA_LI) values (0, :ID, :COD, '', :DT)"),
            {{QStringLiteral("ID"), id}, {QStringLiteral("COD"), code}, {QStringLiteral("DT"), date}});
}

// Returns the integer that the second connection's execute gives back.
int LotSite::run(const QString& sql, const QVariantMap& params) {
    return other->execute(sql, params);
}

QVariant LotSite::value(const QString& sql, const QVariantMap& params) {
    return other->selectValue(sql, params);
}

// Reads the current time from the database server through a one-row select on rdb$database, so
// tests can compare stored times against the server's clock rather than the local one.
QDateTime LotSite::serverNow() {
    return value(QStringLiteral("select cast('now' as timestamp) from rdb$database")).toDateTime();
}
