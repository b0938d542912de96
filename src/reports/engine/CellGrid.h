#pragma once

#include "reports/engine/ReportDocument.h"

#include <vector>

namespace qv::report {

// The text objects of laid-out pages as rows and columns, for the tabular exports. A row is
// the text objects whose tops lie within half a millimetre; the columns are the distinct left
// edges (within a millimetre) across all pages, so a column holds the same data everywhere.
struct GridCell {
    int column = 0;
    const Primitive* primitive = nullptr;
    QString text;
    QVariant value; // a number, date or date-time when the cell is typed; else invalid
};

struct GridRow {
    int page = 0;
    double top = 0; // mm
    double height = 0;
    std::vector<GridCell> cells; // by column, ascending
};

struct CellGrid {
    std::vector<double> columns; // left edges, mm
    std::vector<GridRow> rows;
    static CellGrid build(const ReportDocument& document);
    // Column widths in mm (to the next column; the last to the widest object).
    std::vector<double> columnWidths() const;
};

} // namespace qv::report
