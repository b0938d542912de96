#pragma once

#include "lot/LotSearchFilter.h"

#include <QObject>

class ClientDataSet;
class Provider;
class SqlQuery;

// The lot search (F2): the lots that match the filters, in cdsPesq. Every filter is a bound
// parameter, so nothing typed or pasted becomes statement text.
class LotSearch : public QObject {
    Q_OBJECT

public:
    explicit LotSearch(QObject* parent = nullptr);

    SqlQuery* sqlPesq() const { return sqlPesq_; }
    Provider* dspPesq() const { return dspPesq_; }
    ClientDataSet* cdsPesq() const { return cdsPesq_; }

    // Empties the results (each time the search dialog opens).
    void Reset();
    // Fills cdsPesq. False (results emptied) when the lot number holds anything but digits.
    bool Search(const LotSearchFilter& filter);
    // ID_CL of that row (0-based), or of the current row; 0 with no such row.
    int LotAt(int row);
    int CurrentLot() const;

private:
    SqlQuery* sqlPesq_ = nullptr;
    Provider* dspPesq_ = nullptr;
    ClientDataSet* cdsPesq_ = nullptr;
};
