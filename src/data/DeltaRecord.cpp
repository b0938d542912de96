/*
 * Holds one change-log entry as parallel vectors of field names, types, flags, old values and new
 * values, all indexed by field position. Fields are looked up by case-insensitive name. value()
 * picks the side that identifies the row, and isChanged() compares the two sides of one field.
 */
#include "data/DeltaRecord.h"

#include "utils/QvError.h"

DeltaRecord::DeltaRecord(Kind kind, quint64 rowId, QStringList names, std::vector<FieldType> types,
                         std::vector<ProviderFlags> flags, std::vector<QVariant> oldValues, std::vector<QVariant> newValues)
    : kind_(kind), rowId_(rowId), names_(std::move(names)), types_(std::move(types)), flags_(std::move(flags)),
      oldValues_(std::move(oldValues)), newValues_(std::move(newValues)) {}

int DeltaRecord::indexOf(const QString& fieldName) const {
    for (int i = 0; i < names_.size(); ++i) {
        if (names_.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DeltaRecord::value(const QString& fieldName) const {
    const int i = indexOf(fieldName);
    if (i < 0)
        throw QvError(QStringLiteral("Campo '%1' não encontrado.").arg(fieldName));
    // An insert has no old image, so its new values identify the row; modifies and deletes use
    // their old values.
    return kind_ == Kind::Insert ? newValues_.at(std::size_t(i)) : oldValues_.at(std::size_t(i));
}

bool DeltaRecord::isChanged(int i) const {
    const QVariant& a = oldValues_.at(std::size_t(i));
    const QVariant& b = newValues_.at(std::size_t(i));
    // NULL against a value counts as a change; two NULLs do not.
    if (a.isValid() != b.isValid())
        return true;
    return a.isValid() && !(a == b);
}
