#pragma once

#include "reports/engine/ReportDocument.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QVariant>
#include <functional>
#include <memory>

namespace qv::report {

class DataCursor;
class FunctionRegistry;

// What one layout pass reads.
struct LayoutInput {
    std::shared_ptr<const ReportTemplate> report;
    QHash<QString, DataCursor*> dataSets; // by upper-case user name
    QHash<QString, QVariant> variables;   // by upper-case name; win over the template's defaults
    const FunctionRegistry* functions = nullptr;
    QLocale locale;
    QDateTime now; // Date, Time and Now; the clock when invalid
    // Called for every finished page, in order (index from 0); false cancels the report.
    std::function<bool(const Page& page, int index)> pageReady;
};

// The layout pass: walks the bands of the report pages over their datasets and produces pages
// of positioned primitives. Bands never split; a band that does not fit goes to the next page,
// keep-together data bands move with their detail rows, group headers and data headers marked
// repeatOnNewPage are printed again under the page header. When an expression uses TotalPages
// the pass runs twice (the first one only counts pages).
class LayoutEngine {
public:
    static ReportDocument run(const LayoutInput& input);
};

// The text margin inside a text object, in mm, shared by layout and renderers.
constexpr double kTextPadding = 0.5;

} // namespace qv::report
