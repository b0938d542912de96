#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// HTML (UTF-8): fixed-width pages with absolutely placed objects, no background, pictures and
// barcodes as PNG inside the file (data: addresses), so the file travels alone.
class HtmlExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("HTML"); }
    QString fileExtension() const override { return QStringLiteral("html"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
};

} // namespace qv::report
