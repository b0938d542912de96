/*
 * Default field lookup and value formatting for cursors that only provide field names and types.
 */
#include "reports/engine/DataCursor.h"

#include "data/DisplayFormat.h"

namespace qv::report {

int DataCursor::fieldIndex(const QString& name) const {
    // A linear scan in which the first match wins when names repeat, ignoring case, so "valor"
    // finds a field named VALOR.
    for (int i = 0, n = fieldCount(); i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DataCursor::formatValue(int index, const QVariant& value, const QLocale& locale) const {
    return DisplayFormat::format(value, fieldType(index), 0, {}, locale);
}

} // namespace qv::report
