#pragma once

#include <QObject>

class ClientDataSet;

// The box summary (F6): one cdsResEtiq row per product, variant and brand, each with its count
// per size in the nested cdsResEtiqGrade. Derived data, rebuilt from the items on request.
class LotSummary : public QObject {
    Q_OBJECT

public:
    explicit LotSummary(QObject* parent = nullptr);

    ClientDataSet* cdsResEtiq() const { return cdsResEtiq_; }
    ClientDataSet* cdsResEtiqGrade() const { return cdsResEtiqGrade_; }

    // Rebuilds both datasets from the lot's items; the first group is current afterwards.
    void Build(const ClientDataSet& items);

private:
    ClientDataSet* cdsResEtiq_ = nullptr;
    ClientDataSet* cdsResEtiqGrade_ = nullptr;
};
