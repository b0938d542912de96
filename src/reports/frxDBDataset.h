#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "data/ClientDataSet.h"

// A screen's report dataset: the name under which templates see one of its client datasets
// ("frxLoteCxUnitItens" over cdsLoteCxUnitItens). The screen owns it; the report manager finds
// the screen's report datasets among its children, in creation order. It never closes its
// dataset after a report.
class TfrxDBDataset : public QObject {
    Q_OBJECT

public:
    TfrxDBDataset(const QString& userName, ClientDataSet* dataSet, QObject* owner);

    // The name templates use; also the component name.
    QString UserName() const { return objectName(); }
    ClientDataSet* DataSet() const { return dataSet_; }
    void setDataSet(ClientDataSet* dataSet);

private:
    QPointer<ClientDataSet> dataSet_;
};
