#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// OpenDocument spreadsheet (zip + XML through libzip), one sheet per page, typed cells.
class OdsExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("OpenDocument (ODS)"); }
    QString fileExtension() const override { return QStringLiteral("ods"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
};

} // namespace qv::report
