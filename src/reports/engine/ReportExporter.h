#pragma once

#include "reports/engine/ReportDocument.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qv::report {

// One export format. An export writes one file (overwriting it without asking), reports its
// progress per page and throws QvError when the file cannot be written. Progress returning
// false cancels (the file is then incomplete and removed).
class ReportExporter {
public:
    using Progress = std::function<bool(int done, int total)>;

    virtual ~ReportExporter() = default;
    virtual QString formatName() const = 0;    // shown in the export menu
    virtual QString fileExtension() const = 0; // without the dot
    virtual void exportDocument(const ReportDocument& document, const QString& fileName,
                                const Progress& progress = {}) = 0;
};

// Every format, in the order of the preview's export menu.
std::vector<std::unique_ptr<ReportExporter>> standardExporters();
// The exporter for a file extension ("pdf", "xlsx" ...), or nullptr.
std::unique_ptr<ReportExporter> exporterForExtension(const QString& extension);

} // namespace qv::report
