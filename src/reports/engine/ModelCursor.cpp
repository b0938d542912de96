/*
 * Exposes the rows of a Qt item model under one parent index as a forward-only DataCursor. first
 * and next only move a row counter, and eof compares it with the model's current row count. Values
 * come from the current row, read from EditRole with DisplayRole as a fallback. The field type is
 * inferred from the value in the current row, so the type and the formatting can change from row
 * to row.
 */
#include "reports/engine/ModelCursor.h"

#include "data/DisplayFormat.h"

#include <QAbstractItemModel>

namespace qv::report {

ModelCursor::ModelCursor(const QAbstractItemModel* model, const QModelIndex& parent)
    : model_(model), parent_(parent) {}

bool ModelCursor::eof() const {
    // A model that has been destroyed turns the QPointer null, and the cursor then reports eof.
    // The row count is read on every call, so rows added or removed during a walk are seen.
    return !model_ || row_ >= model_->rowCount(parent_);
}

int ModelCursor::fieldCount() const {
    return model_ ? model_->columnCount(parent_) : 0;
}

QString ModelCursor::fieldName(int index) const {
    return model_->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant ModelCursor::value(int index) const {
    if (eof())
        return {};
    // EditRole keeps the raw typed value for number and date detection; models that only answer
    // DisplayRole still yield a value.
    QVariant v = model_->index(row_, index, parent_).data(Qt::EditRole);
    if (!v.isValid())
        v = model_->index(row_, index, parent_).data(Qt::DisplayRole);
    return v;
}

FieldType ModelCursor::fieldType(int index) const {
    // The type is judged from the current row only. At eof, or on a row whose cell is invalid,
    // this falls to String.
    switch (value(index).typeId()) {
    case QMetaType::Int:
        return FieldType::Integer;
    case QMetaType::LongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

QString ModelCursor::formatValue(int index, const QVariant& value, const QLocale& locale) const {
    if (!value.isValid())
        return {};
    const FieldType t = fieldType(index);
    // Strings skip DisplayFormat and are shown exactly as the model gives them.
    if (t == FieldType::String)
        return value.toString();
    return DisplayFormat::format(value, t, 0, {}, locale);
}

} // namespace qv::report
