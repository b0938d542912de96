#pragma once

#include "lot/ScanResult.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <optional>

class SqlQuery;

// One box of the register (CODCXUNIT with its product and variant descriptions), as a scan
// reads it.
struct BoxRecord {
    qint64 code = 0;
    QVariant prod, descProd, padron, descPadron, marca, tam;
    QString order, orderItem, cancelOrder;
    QDateTime cancelled;  // null unless cancelled
    QDateTime writtenOff; // null unless written off
};

// The scan decision table: what a scanned text comes to, given the box register and the open
// lot. The table itself (Decide) is a pure function; the validator adds the register look-up.
//
//   LotScanValidator validator(this);                    // owns sqlCodCxUnit
//   std::optional<BoxRecord> box;
//   ScanResult r = validator.Validate(text, writeOffEnabled, [&](qint64 c) { return lot.ContainsBox(c); }, &box);
class LotScanValidator : public QObject {
    Q_OBJECT

public:
    explicit LotScanValidator(QObject* parent = nullptr);

    SqlQuery* sqlCodCxUnit() const { return sqlCodCxUnit_; }

    // The number a scanned text stands for: a whole number in the 32-bit signed range
    // (leading blanks and a sign allowed), not 0; 0 for anything else.
    static qint64 ScanCode(const QString& text);

    // The table, first matching step decides: not a code, no such box, already in the lot,
    // cancelled, written off (only when the write-off is on), accepted.
    static ScanResult Decide(qint64 code, const std::optional<BoxRecord>& box, bool inLot, bool writeOffEnabled);

    // Reads the box from the register; nullopt when there is none. The statement is closed again.
    std::optional<BoxRecord> LookupBox(qint64 code);

    // ScanCode, LookupBox (for a code), Decide. `box` receives what the register holds.
    template <typename InLot>
    ScanResult Validate(const QString& text, bool writeOffEnabled, InLot inLot, std::optional<BoxRecord>* box) {
        const qint64 code = ScanCode(text);
        std::optional<BoxRecord> found = code == 0 ? std::nullopt : LookupBox(code);
        ScanResult result = Decide(code, found, found && inLot(code), writeOffEnabled);
        if (box)
            *box = std::move(found);
        return result;
    }

private:
    SqlQuery* sqlCodCxUnit_ = nullptr;
};
