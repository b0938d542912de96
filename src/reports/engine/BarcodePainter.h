#pragma once

#include "reports/engine/ReportTemplate.h"

#include <QImage>
#include <QString>

namespace qv::report {

// Barcodes through libzint: Code 128, EAN-13, Code 39 and QR.
class BarcodePainter {
public:
    // A black-on-white picture of the symbol (one pixel per module, text under linear codes
    // when showText), or a null image with the reason in *error.
    static QImage render(BarcodeKind kind, const QString& data, bool showText, QString* error);
};

} // namespace qv::report
