#pragma once

#include "reports/engine/DataCursor.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>

class QAbstractItemModel;

namespace qv::report {

// The rows of a plain Qt model (top level, under `parent`) as report data. Field names are the
// horizontal header texts; values are the Qt::EditRole data, texts formatted from Qt::DisplayRole.
class ModelCursor : public DataCursor {
public:
    explicit ModelCursor(const QAbstractItemModel* model, const QModelIndex& parent = {});

    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    QVariant value(int index) const override;
    FieldType fieldType(int index) const override;
    QString formatValue(int index, const QVariant& value, const QLocale& locale) const override;

private:
    QPointer<const QAbstractItemModel> model_;
    QPersistentModelIndex parent_;
    int row_ = 0;
};

} // namespace qv::report
