/*
 * Declares the exporter for SpreadsheetML 2003 XML workbooks, offered under the name "Planilha
 * XML" with the extension xml.
 */
#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// SpreadsheetML 2003 (XML spreadsheet), one sheet, typed cells.
class SpreadsheetMlExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("Planilha XML"); }
    QString fileExtension() const override { return QStringLiteral("xml"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
};

} // namespace qv::report
