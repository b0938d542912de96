#pragma once

// What the spreadsheet exports share: typed cell values and their formats.

#include "reports/engine/CellGrid.h"

#include <QDateTime>
#include <QString>

namespace qv::report::exportsupport {

QDateTime asDateTime(const QVariant& v);
bool hasTime(const QVariant& v);
// The object's DisplayFormat mask for a number cell (the common masks read the same in
// spreadsheets: 0 # , . and quoted text), or empty.
QString numberFormatOf(const GridCell& c);
QString dateFormatOf(const GridCell& c);

} // namespace qv::report::exportsupport
