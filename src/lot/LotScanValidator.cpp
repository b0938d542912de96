/*
 * Turns a scanned text into a scan outcome. ScanCode parses the number, LookupBox reads that box
 * from CODCXUNIT through one parameterised statement owned by the validator, and Decide applies a
 * fixed order of checks to the code, the record and whether the lot already holds it.
 * ScanStatusLetter gives each outcome a one-letter code. Decide and ScanCode touch no database, so
 * they work without the statement.
 */
#include "lot/LotScanValidator.h"

#include "data/SqlQuery.h"

#include <limits>

// Invalid and NotFound share "E"; NotLogged falls out of the switch and gets an empty string.
QString ScanStatusLetter(ScanStatus status) {
    switch (status) {
    case ScanStatus::Accepted:
        return QStringLiteral("A");
    case ScanStatus::WrittenOff:
        return QStringLiteral("B");
    case ScanStatus::Cancelled:
        return QStringLiteral("C");
    case ScanStatus::AlreadyInLot:
        return QStringLiteral("D");
    case ScanStatus::Invalid:
    case ScanStatus::NotFound:
        return QStringLiteral("E");
    case ScanStatus::NotLogged:
        break;
    }
    return {};
}

LotScanValidator::LotScanValidator(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LotScanValidator"));
    // One box, read directly: every scan must see write-offs committed since the last one.
    sqlCodCxUnit_ = new SqlQuery(nullptr, QString(), this);
    sqlCodCxUnit_->setObjectName(QStringLiteral("sqlCodCxUnit"));
    // Scalar subselects bring the product and variant descriptions, which come back NULL when no
    // matching row exists rather than dropping the box.
    sqlCodCxUnit_->setSqlLines({
        QStringLiteral(
            "SELECT CX.*, (SELECT PR.DESC_PR FROM PRODUTO PR WHERE PR.COD_PR = CX.PROD_CX) DESC_PROD,"),
        QStringLiteral("(SELECT PP.DESC_PP FROM PADRONIZ_PRODUTO PP WHERE PP.PROD_PP = CX.PROD_CX AND "
                       "PP.PADRONIZ_PP = CX.PADRON_CX) DESC_PADRON"),
        QStringLiteral("FROM CODCXUNIT CX"),
        QStringLiteral("WHERE CODIGO_CX = :CODCXUNIT"),
    });
}

qint64 LotScanValidator::ScanCode(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Empty text, only blanks, or a lone sign ends here as 0.
    if (i == text.size())
        return 0;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Any other character, trailing blanks included, makes the whole text invalid: "12 " gives
        // 0.
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        // Stopping one past the 32-bit maximum keeps the accumulator from overflowing on long
        // texts while still letting "-2147483648" through; "2147483648" passes this check but
        // fails the range test below.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return 0;
    return value;
}

ScanResult LotScanValidator::Decide(qint64 code, const std::optional<BoxRecord>& box, bool inLot,
                                    bool writeOffEnabled) {
    ScanResult result;
    result.code = code;
    auto decide = [&](ScanStatus status, const QString& message, const QString& order, const QString& item) {
        result.status = status;
        result.message = message;
        result.order = order;
        result.orderItem = item;
        return result;
    };
    // The steps run in this order, so a box already in the lot reports AlreadyInLot even when
    // cancelled, and a box both cancelled and written off reports Cancelled. A "-0" scan also
    // lands here, since ScanCode gives 0.
    if (code == 0)
        return decide(ScanStatus::Invalid, QStringLiteral("Código de Barras Inválido"), {}, {});
    if (!box)
        return decide(ScanStatus::NotFound, QStringLiteral("Código de Caixa Unitária não localizado."), {}, {});
    const QString dateFormat = QStringLiteral("dd/MM/yyyy HH:mm");
    if (inLot)
        return decide(ScanStatus::AlreadyInLot, QStringLiteral("Código de Caixa Unitária Já foi Atualizado"),
                      box->order, box->orderItem);
    if (box->cancelled.isValid())
        return decide(ScanStatus::Cancelled,
                      QStringLiteral("Código de Caixa Unitária Cancelado no dia \"%1\"")
                          .arg(box->cancelled.toString(dateFormat)),
                      box->cancelOrder, box->orderItem);
    // With the write-off off, a box carrying a write-off date falls through to Accepted.
    if (writeOffEnabled && box->writtenOff.isValid())
        return decide(ScanStatus::WrittenOff,
                      QStringLiteral("Código de Caixa Unitária Já foi Baixado no dia \"%1\"")
                          .arg(box->writtenOff.toString(dateFormat)),
                      box->order, box->orderItem);
    return decide(ScanStatus::Accepted, QString(), box->order, box->orderItem);
}

std::optional<BoxRecord> LotScanValidator::LookupBox(qint64 code) {
    sqlCodCxUnit_->setParam(QStringLiteral("CODCXUNIT"), code);
    sqlCodCxUnit_->open();
    struct Close {
        SqlQuery* query;
        ~Close() { query->close(); }
    } close{sqlCodCxUnit_};
    if (sqlCodCxUnit_->eof())
        return std::nullopt;
    auto column = [&](const char* name) { return sqlCodCxUnit_->value(QLatin1String(name)); };
    BoxRecord box;
    box.code = code;
    box.prod = column("PROD_CX");
    box.descProd = column("DESC_PROD");
    box.padron = column("PADRON_CX");
    box.descPadron = column("DESC_PADRON");
    box.marca = column("MARCA_CX");
    box.tam = column("TAM_CX");
    box.order = column("PEDIDO_CX").toString();
    box.orderItem = column("ITEM_CX").toString();
    box.cancelOrder = column("PEDIDO_CANC_CX").toString();
    const QVariant cancelled = column("DATA_CANC_CX");
    // A NULL column leaves the QDateTime null, which Decide reads as not cancelled.
    if (!cancelled.isNull())
        box.cancelled = cancelled.toDateTime();
    const QVariant writtenOff = column("DTBAIXA_CX");
    if (!writtenOff.isNull())
        box.writtenOff = writtenOff.toDateTime();
    return box;
}
