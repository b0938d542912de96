#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// Plain text, Windows-1252, CRLF: the text objects on a character grid, pages one after the
// other without page breaks, empty lines kept, runs of empty columns reduced to one.
class TextExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("Texto"); }
    QString fileExtension() const override { return QStringLiteral("txt"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
    static QString toText(const ReportDocument& document);
};

} // namespace qv::report
