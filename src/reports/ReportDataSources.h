#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
class QObject;

// The screen's data sources (the DataSetModel of every grid it owns) cut from their datasets
// while the report engine walks the data, so grids and fields do not follow the walk, and put
// back afterwards. Detach records, per data source, its name, its dataset's name and the
// dataset owner's name (cdsListaDataSource of the suite); reattach connects each data source
// again to the same dataset when both still exist.
class TReportDataSources {
public:
    struct Entry {
        QString dataSourceName;    // NOME_DATASOURCE
        QString clientDataSetName; // NOME_CLIENTDATASET
        QString ownerName;         // NOME_OWNER
        QPointer<DataSetModel> dataSource;
        QPointer<ClientDataSet> dataSet;
    };

    // Every data source among the screen's descendants that shows a dataset, except those
    // showing one of `masters` (they stay attached) or a dataset without an owner.
    void Detach(QObject* screen, const QList<ClientDataSet*>& masters = {});
    // Connects every recorded data source again; a dataset left at its end is rewound to its
    // first row. The list is emptied.
    void Reattach();

    const std::vector<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};
