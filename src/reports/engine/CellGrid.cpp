/*
 * Turns the text primitives of a laid-out document into a table. Columns come from the left edges
 * of every text on every page. Each page's texts are then ordered top to bottom and left to right,
 * and grouped into rows whose cells are keyed by column. A text that lands in a column already
 * used in its row is merged into that cell. columnWidths derives the widths from the column edges
 * and from the widest text in the last column.
 */
#include "reports/engine/CellGrid.h"

#include "reports/engine/Expression.h"

#include <algorithm>
#include <cmath>

namespace qv::report {

CellGrid CellGrid::build(const ReportDocument& document) {
    CellGrid grid;
    std::vector<double> lefts;
    double maxRight = 0;
    for (const Page& page : document.pages)
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Kind::Text) {
                lefts.push_back(p.rect.left());
                maxRight = std::max(maxRight, p.rect.right());
            }
    std::sort(lefts.begin(), lefts.end());
    // An edge within 1 mm of the last kept column is dropped. Example: edges 10.0, 10.6, 11.2 and
    // 30 give columns 10.0, 11.2 and 30, because each edge is compared only with the last column
    // kept.
    for (double x : lefts)
        if (grid.columns.empty() || x - grid.columns.back() > 1.0)
            grid.columns.push_back(x);
    // Picks the last column whose edge is at most x + 1 mm. Example: with columns 10 and 20, x =
    // 11.5 maps to column 0 and x = 19.2 maps to column 1. A text left of the first column still
    // maps to column 0.
    auto columnOf = [&](double x) {
        const auto it = std::upper_bound(grid.columns.begin(), grid.columns.end(), x + 1.0);
        return std::max(0, int(it - grid.columns.begin()) - 1);
    };
    for (int pi = 0; pi < int(document.pages.size()); ++pi) {
        std::vector<const Primitive*> texts;
        for (const Primitive& p : document.pages[pi].items)
            if (p.kind == Primitive::Kind::Text)
                texts.push_back(&p);
        // Tops within 0.5 mm are compared by their left edge, so texts on one visual line read
        // left to right. stable_sort keeps the layout order when both coordinates tie.
        std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
            if (std::fabs(a->rect.top() - b->rect.top()) > 0.5)
                return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        });
        for (const Primitive* p : texts) {
            // A new row starts on a new page, or when a text's top is more than 0.5 mm below the
            // row's first top. The row keeps that first top.
            if (grid.rows.empty() || grid.rows.back().page != pi ||
                p->rect.top() - grid.rows.back().top > 0.5) {
                GridRow row;
                row.page = pi;
                row.top = p->rect.top();
                grid.rows.push_back(row);
            }
            GridRow& row = grid.rows.back();
            row.height = std::max(row.height, p->rect.height());
            const int col = columnOf(p->rect.left());
            auto it = std::find_if(row.cells.begin(), row.cells.end(),
                                   [&](const GridCell& c) { return c.column == col; });
            // A second text in the same column is appended after a space. The typed value is
            // dropped, since the joined text is no longer a single number or date.
            if (it != row.cells.end()) {
                if (!p->text.isEmpty())
                    it->text += (it->text.isEmpty() ? QString() : QStringLiteral(" ")) + p->text;
                it->value = QVariant();
                continue;
            }
            GridCell cell;
            cell.column = col;
            cell.primitive = p;
            cell.text = p->text;
            // Only cells that are non-empty, free of errors and hold a numeric or date-like value
            // keep it as the cell's typed value.
            if (!p->text.isEmpty() && !p->error &&
                (Expression::isNumber(p->value) || Expression::isDateLike(p->value)))
                cell.value = p->value;
            row.cells.push_back(cell);
        }
        for (GridRow& r : grid.rows)
            if (r.page == pi)
                std::sort(r.cells.begin(), r.cells.end(),
                          [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
    }
    Q_UNUSED(maxRight)
    return grid;
}

std::vector<double> CellGrid::columnWidths() const {
    // Each column defaults to 20 mm and otherwise reaches to the next column's edge. The last
    // column takes the width of its widest text, but never less than 20. Example: columns 10 and
    // 40 with a widest last text of 55 give 30 and 55.
    std::vector<double> widths(columns.size(), 20.0);
    for (std::size_t i = 0; i + 1 < columns.size(); ++i)
        widths[i] = columns[i + 1] - columns[i];
    if (!columns.empty()) {
        double w = 20;
        for (const GridRow& r : rows)
            for (const GridCell& c : r.cells)
                if (c.column == int(columns.size()) - 1)
                    w = std::max(w, c.primitive->rect.width());
        widths.back() = w;
    }
    return widths;
}

} // namespace qv::report
