#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// CSV: ";" between cells, Windows-1252, CRLF, quotes only around cells holding ";", quotes or
// line breaks. One line per row of text objects, columns shared by the whole document.
class CsvExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("CSV"); }
    QString fileExtension() const override { return QStringLiteral("csv"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
    static QString toCsv(const ReportDocument& document);
};

} // namespace qv::report
