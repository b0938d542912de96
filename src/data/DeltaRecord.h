#pragma once

#include "data/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// One entry of a dataset's change log as a provider writes it: the row's image before the
// change (old values) and after it (new values), and the provider flags of every field for
// this record. A before-update hook may change the flags (SetProviderFlags does) and the
// new values; the dataset itself is not touched. Values are in the Field::value() form, except
// NUMERIC ones, which are their exact decimal text ("-1234.50"): a double would lose digits.
class DeltaRecord {
public:
    enum class Kind { Insert, Modify, Delete };

    DeltaRecord(Kind kind, quint64 rowId, QStringList names, std::vector<FieldType> types,
                std::vector<ProviderFlags> flags, std::vector<QVariant> oldValues, std::vector<QVariant> newValues);

    Kind kind() const { return kind_; }
    // Identifies the row inside its dataset (ClientDataSet::mergeChanges).
    quint64 rowId() const { return rowId_; }

    int fieldCount() const { return int(names_.size()); }
    int indexOf(const QString& fieldName) const; // -1 when absent (case-insensitive)
    const QString& fieldName(int i) const { return names_.at(i); }
    FieldType fieldType(int i) const { return types_.at(i); }
    ProviderFlags providerFlags(int i) const { return flags_.at(i); }
    void setProviderFlags(int i, ProviderFlags flags) { flags_.at(i) = flags; }

    // Null for an insert's old values and a delete's new values.
    const QVariant& oldValue(int i) const { return oldValues_.at(i); }
    const QVariant& newValue(int i) const { return newValues_.at(i); }
    void setNewValue(int i, const QVariant& value) { newValues_.at(i) = value; }
    // The value that identifies the row now: new for inserts, old otherwise.
    QVariant value(const QString& fieldName) const;
    // For a modification: whether the field's value differs from its old one (NULL-aware).
    bool isChanged(int i) const;

private:
    Kind kind_;
    quint64 rowId_;
    QStringList names_;
    std::vector<FieldType> types_;
    std::vector<ProviderFlags> flags_;
    std::vector<QVariant> oldValues_;
    std::vector<QVariant> newValues_;
};
