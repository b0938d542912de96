#pragma once

#include "data/Field.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace qv::report {

// What the layout pass needs of a data source: walk its rows in their current order and read
// the current row's values. ClientDataSetCursor feeds a ClientDataSet (with its index order and
// its nested details), ModelCursor any QAbstractItemModel.
class DataCursor {
public:
    virtual ~DataCursor() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // Case-insensitive; -1 when absent. The default searches fieldName().
    virtual int fieldIndex(const QString& name) const;
    // In the Field::value() representation; invalid = NULL. Past the end: the last row's
    // values when the source keeps them (a ClientDataSet does), else NULL.
    virtual QVariant value(int index) const = 0;
    virtual FieldType fieldType(int index) const {
        Q_UNUSED(index);
        return FieldType::String;
    }
    // A value of this field as a grid shows it (the field's display format). The default uses
    // DisplayFormat with fieldType() and no mask.
    virtual QString formatValue(int index, const QVariant& value, const QLocale& locale) const;

    // Called around a report's walk. A dataset with views stops notifying them in between.
    virtual void beginWalk() {}
    virtual void endWalk() {}
};

} // namespace qv::report
