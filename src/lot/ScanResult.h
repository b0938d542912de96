#pragma once

#include <QString>

// What a scan came to. The suite stores one letter per outcome in the scan log; ScanStatusLetter
// is the one place that knows the letters.
enum class ScanStatus {
    NotLogged,    // nothing was logged: no lot open
    Accepted,     // "A": added to the lot
    WrittenOff,   // "B": refused, already written off (with the write-off switched on)
    Cancelled,    // "C": refused, box cancelled
    AlreadyInLot, // "D": refused, the open lot holds it already
    Invalid,      // "E": refused, not a box code
    NotFound,     // "E": refused, no such box in the register
};

// "A".."E"; empty for NotLogged.
QString ScanStatusLetter(ScanStatus status);

// What one scan came to: the row it appended to the scan log, and whether the box was taken.
struct ScanResult {
    ScanStatus status = ScanStatus::NotLogged;
    QString message;   // MSG of the log row; empty when accepted
    QString order;     // PEDIDO of the log row
    QString orderItem; // PEDIDO_ITEM of the log row
    qint64 code = 0;   // the box code read from the text (0 when the text is not a code)

    bool accepted() const { return status == ScanStatus::Accepted; }
    bool logged() const { return status != ScanStatus::NotLogged; }
    QString letter() const { return ScanStatusLetter(status); }
};
