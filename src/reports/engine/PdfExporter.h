#pragma once

#include "reports/engine/ReportExporter.h"

namespace qv::report {

// PDF through QPdfWriter: one PDF page per page, all permissions (no encryption).
// Qt embeds subsets of the fonts it uses in every case; the flag the manager sets from
// EMBUTIR_FONTES_PDF is kept for the report's settings but cannot turn embedding off.
class PdfExporter : public ReportExporter {
public:
    QString formatName() const override { return QStringLiteral("PDF"); }
    QString fileExtension() const override { return QStringLiteral("pdf"); }
    void exportDocument(const ReportDocument& document, const QString& fileName,
                        const Progress& progress = {}) override;
    void setEmbedFonts(bool on) { embedFonts_ = on; }
    bool embedFonts() const { return embedFonts_; }
    void setTitle(const QString& title) { title_ = title; }

private:
    bool embedFonts_ = false;
    QString title_;
};

} // namespace qv::report
