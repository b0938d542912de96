#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// XLSX through libxlsxwriter, one sheet: numbers stay numbers (with the object's display
// format), dates stay dates, pictures are included. It stands for both spreadsheet exports
// of the suite (BIFF and "through the spreadsheet application").
class XlsxExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("Planilha Excel (XLSX)"); }
    QString fileExtension() const override { return QStringLiteral("xlsx"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
};

} // namespace qv::report
