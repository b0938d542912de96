#pragma once

#include <QString>

// What one scan came to: the row it appended to the scan log, and whether the box was taken.
// An empty status means nothing was logged (no lot open).
struct ScanResult {
    QString
        status; // "A" accepted, "B" written off, "C" cancelled, "D" already in the lot, "E" invalid / unknown
    QString message;   // MSG of the log row; empty when accepted
    QString order;     // PEDIDO of the log row
    QString orderItem; // PEDIDO_ITEM of the log row
    bool accepted = false;
    qint64 code = 0; // the box code read from the text (0 when the text is not a code)
};
