#pragma once

#include <QString>
#include <QVariant>

class ClientDataSet;
struct DataSetRow;

// A read-only view of one row of a ClientDataSet, handed to filter predicates and to the
// grid's colour callback. Valid only while the row exists; do not keep it.
class DataRow {
public:
    DataRow() = default;
    DataRow(const ClientDataSet* dataSet, const DataSetRow* row) : dataSet_(dataSet), row_(row) {}

    bool isValid() const { return dataSet_ && row_; }
    const ClientDataSet* dataSet() const { return dataSet_; }

    // Values in the Field::value() representation; an unknown name throws QvError.
    QVariant value(int fieldIndex) const;
    QVariant value(const QString& fieldName) const;
    bool isNull(const QString& fieldName) const { return !value(fieldName).isValid(); }
    QString displayText(int fieldIndex) const;

private:
    const ClientDataSet* dataSet_ = nullptr;
    const DataSetRow* row_ = nullptr;
};
