#pragma once

#include "lot/ScanResult.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class TLoteCxUnitData;

// A batch data collector's file read into the open lot: one code per line, each through the
// same decision table and into the same scan log as a code read by the scanner.
//
//   QStringList codes;
//   if (!CollectorImport::ReadCodes(path, codes, &error)) ...
//   CollectorImport::Summary s = CollectorImport::Run(data, codes, [&](int done) { return !cancelled; });
class CollectorImport {
public:
    struct Summary {
        int total = 0;     // codes in the file
        int processed = 0; // codes read before the end or a cancel
        bool cancelled = false;
        QMap<ScanStatus, int> byStatus;
        int count(ScanStatus status) const { return byStatus.value(status); }
    };

    // The codes of the file: lines trimmed, blank lines left out. False when it cannot be read.
    static bool ReadCodes(const QString& path, QStringList& codes, QString* error);
    // Reads the codes in order. `progress` is asked after each one (with the number done) and
    // stops the import by returning false. Needs an open lot.
    static Summary Run(TLoteCxUnitData& data, const QStringList& codes, const std::function<bool(int)>& progress);
    // "12 código(s) lidos: 8 aceito(s); recusados: ..." for the operator.
    static QString Describe(const Summary& summary);
};
