#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// RTF: each row of text objects a paragraph with tab stops at the columns, PNG pictures,
// a page break between pages.
class RtfExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("RTF"); }
    QString fileExtension() const override { return QStringLiteral("rtf"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
};

} // namespace qv::report
