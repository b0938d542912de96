/*
 * Cuts the screen's grid data sources from their datasets and connects them again later; Detach
 * fills the entry list and Reattach uses and empties it, so the two calls come in pairs.
 */
#include "reports/ReportDataSources.h"

#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"

void TReportDataSources::Detach(QObject* screen, const QList<ClientDataSet*>& masters) {
    entries_.clear();
    if (!screen)
        return;
    for (DataSetModel* source : screen->findChildren<DataSetModel*>()) {
        ClientDataSet* ds = source->dataSet();
        if (!ds || masters.contains(ds) || !ds->parent())
            continue;
        entries_.push_back({source->objectName(), ds->objectName(), ds->parent()->objectName(), source, ds});
        source->detach();
    }
}

void TReportDataSources::Reattach() {
    for (const Entry& e : entries_) {
        if (!e.dataSource || !e.dataSet)
            continue;
        // A walk left at the end is rewound first, so the grid opens on the first row.
        if (e.dataSet->isActive() && e.dataSet->eof())
            e.dataSet->first();
        e.dataSource->setDataSet(e.dataSet);
    }
    entries_.clear();
}
