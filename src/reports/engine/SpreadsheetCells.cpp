/*
 * Turns grid-cell values into what spreadsheet writers need: a QDateTime for any date or time
 * value, whether a time part is present, and the number or date format string for a cell.
 */
#include "reports/engine/SpreadsheetCells.h"

#include "reports/engine/Expression.h"

namespace qv::report::exportsupport {

QDateTime asDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // A bare time is placed on 30 Dec 1899, the spreadsheet day zero, so only its time fraction
    // remains.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

bool hasTime(const QVariant& v) {
    return v.typeId() == QMetaType::QTime ||
           (v.typeId() == QMetaType::QDateTime && v.toDateTime().time() != QTime(0, 0));
}

QString numberFormatOf(const GridCell& c) {
    const QString mask = c.primitive->object ? c.primitive->object->displayFormat : QString();
    if (!mask.isEmpty() && Expression::isNumber(c.value))
        return mask;
    return {};
}

QString dateFormatOf(const GridCell& c) {
    return hasTime(c.value) ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy");
}

} // namespace qv::report::exportsupport
