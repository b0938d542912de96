/*
 * Keeps the dataset pointer and stores the template-visible user name as the object name.
 */
#include "reports/frxDBDataset.h"

TfrxDBDataset::TfrxDBDataset(const QString& userName, ClientDataSet* dataSet, QObject* owner)
    : QObject(owner), dataSet_(dataSet) {
    setObjectName(userName);
}

void TfrxDBDataset::setDataSet(ClientDataSet* dataSet) {
    dataSet_ = dataSet;
}
