#pragma once

#include "reports/engine/DataCursor.h"

#include "data/ClientDataSet.h"

#include <QPointer>

namespace qv::report {

// A ClientDataSet as report data: its visible rows in its current index order and filter; a
// nested dataset shows the rows of its master's current row, so a detail band over it follows
// its master band. The walk moves the dataset's current row (views are told once, at the end);
// putting the screen's datasets back is the report manager's work.
class ClientDataSetCursor : public DataCursor {
public:
    explicit ClientDataSetCursor(ClientDataSet* dataSet);

    ClientDataSet* dataSet() const { return dataSet_; }

    void first() override;
    void next() override;
    bool eof() const override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int index) const override;
    FieldType fieldType(int index) const override;
    QString formatValue(int index, const QVariant& value, const QLocale& locale) const override;
    void beginWalk() override;
    void endWalk() override;

private:
    QPointer<ClientDataSet> dataSet_;
    bool disabled_ = false;
};

} // namespace qv::report
