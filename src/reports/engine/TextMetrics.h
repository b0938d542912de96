#pragma once

#include "reports/engine/ReportTemplate.h"

#include <QFont>
#include <QString>

namespace qv::report {

// The font of an object's style (size in points, so every device scales it by its own dpi).
QFont reportFont(const ObjectStyle& style);

// Qt text flags of an object's style.
int textFlags(const ObjectStyle& style);

// The height in mm that `text` needs in an object `width` mm wide with this style, padding
// included. Measured at a fixed 600 dpi, so layouts do not depend on the screen.
double measureTextHeight(const ObjectStyle& style, const QFont& font, const QString& text, double width);

} // namespace qv::report
