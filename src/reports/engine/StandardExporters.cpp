/*
 * Builds the fixed list of eight built-in exporters, PDF first, and finds one by file extension
 * without regard to case.
 */
#include "reports/engine/CsvExporter.h"
#include "reports/engine/HtmlExporter.h"
#include "reports/engine/OdsExporter.h"
#include "reports/engine/PdfExporter.h"
#include "reports/engine/RtfExporter.h"
#include "reports/engine/SpreadsheetMlExporter.h"
#include "reports/engine/TextExporter.h"
#include "reports/engine/XlsxExporter.h"

namespace qv::report {

std::vector<std::unique_ptr<ReportExporter>> standardExporters() {
    std::vector<std::unique_ptr<ReportExporter>> out;
    out.push_back(std::make_unique<PdfExporter>());
    out.push_back(std::make_unique<XlsxExporter>());
    out.push_back(std::make_unique<SpreadsheetMlExporter>());
    out.push_back(std::make_unique<OdsExporter>());
    out.push_back(std::make_unique<HtmlExporter>());
    out.push_back(std::make_unique<RtfExporter>());
    out.push_back(std::make_unique<CsvExporter>());
    out.push_back(std::make_unique<TextExporter>());
    return out;
}

std::unique_ptr<ReportExporter> exporterForExtension(const QString& extension) {
    // Each lookup builds a fresh set and moves out the first match, so the caller owns the result
    // and the rest are destroyed.
    for (auto& e : standardExporters())
        if (e->fileExtension().compare(extension, Qt::CaseInsensitive) == 0)
            return std::move(e);
    // "htm" also maps to HtmlExporter, checked only after no listed extension matched.
    if (extension.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0)
        return std::make_unique<HtmlExporter>();
    // Unknown extensions give a null pointer, which callers must check.
    return nullptr;
}

} // namespace qv::report
