/*
 * Parses and builds sort-order strings, classifies a template's sort page, and applies an order as
 * a temporary index with the report prefix. Snapshot records each dataset's index and current row
 * before a report and puts them back afterwards, masters before nested datasets.
 */
#include "reports/ReportSortOrder.h"

#include "data/ClientDataSet.h"
#include "reports/engine/ReportTemplate.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace ReportSortOrder {

namespace {

const QString reportIndexPrefix = QStringLiteral("idxRelatorio_");
const QString descMark = QStringLiteral("@DESC");

} // namespace

QString KindOf(const qv::report::ReportTemplate& report) {
    const qv::report::DialogPage* page = report.dialogPage(QStringLiteral("dpOrdenacao"));
    if (!page)
        return QStringLiteral("SO");
    return report.findDialogControl(QStringLiteral("cbListaDB")) ? QStringLiteral("TD")
                                                                 : QStringLiteral("OP");
}

bool IsDescending(const QString& order) {
    return order.contains(descMark);
}

QStringList FieldsOf(const QString& order) {
    QString fields = order;
    // Removes the mark and the blanks around it wherever it appears. For example, "NOME; CIDADE
    // @DESC" becomes "NOME; CIDADE", which splits into NOME and CIDADE.
    fields.remove(QRegularExpression(QStringLiteral("\\s*@DESC\\s*")));
    QStringList list;
    for (const QString& part : fields.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

QString Build(const QStringList& fields, bool descending) {
    // No fields means no order, even when descending was asked for.
    if (fields.isEmpty())
        return {};
    QString order = fields.join(u';');
    if (descending)
        order += QStringLiteral(" ") + descMark;
    return order;
}

bool IsPlainClientDataSet(const ClientDataSet* dataSet) {
    // An exact metaObject match rejects every subclass, even one that adds nothing.
    return dataSet && dataSet->metaObject() == &ClientDataSet::staticMetaObject;
}

void DropReportIndexes(ClientDataSet& dataSet) {
    for (const QString& name : dataSet.indexNames())
        if (name.startsWith(reportIndexPrefix))
            dataSet.deleteIndex(name);
}

void Apply(ClientDataSet& dataSet, const QString& order) {
    DropReportIndexes(dataSet);
    // Even an empty order drops the report indexes and clears the named index, leaving the dataset
    // unsorted.
    if (!dataSet.indexName().isEmpty())
        dataSet.setIndexName({});
    const QStringList fields = FieldsOf(order);
    if (fields.isEmpty())
        return;
    // Earlier report indexes were dropped above, so only the screen's own index names sit beside
    // this one.
    const QString name = reportIndexPrefix + QString::number(QRandomGenerator::global()->bounded(10000));
    try {
        dataSet.addIndex(name, fields.join(u';'),
                         IsDescending(order) ? ClientDataSet::IndexOptions(ClientDataSet::Descending)
                                             : ClientDataSet::IndexOptions());
        dataSet.setIndexName(name);
    } catch (...) {
        DropReportIndexes(dataSet);
        dataSet.setIndexFieldNames({});
        throw;
    }
}

void Snapshot::capture(ClientDataSet* dataSet) {
    // Only the first capture counts, so the state from before any report sorting is the one
    // restored.
    if (!dataSet || holds(dataSet))
        return;
    entries_.push_back({dataSet, dataSet->indexName(), dataSet->indexFieldNames(), dataSet->currentRow()});
}

bool Snapshot::holds(const ClientDataSet* dataSet) const {
    for (const Entry& e : entries_)
        if (e.dataSet == dataSet)
            return true;
    return false;
}

void Snapshot::restoreOne(const Entry& e) {
    ClientDataSet* ds = e.dataSet;
    if (!ds || !ds->isActive())
        return;
    try {
        DropReportIndexes(*ds);
        if (!e.indexName.isEmpty())
            ds->setIndexName(e.indexName);
        else
            ds->setIndexFieldNames(e.indexFieldNames);
    } catch (...) {
    }
    // A saved row is returned to when the dataset has rows; a snapshot without a row rewinds to
    // the first one instead.
    if (e.row >= 0 && ds->recordCount() > 0)
        ds->moveTo(e.row);
    else if (ds->recordCount() > 0)
        ds->first();
}

void Snapshot::restore() {
    // A nested dataset's rows follow its master's current row: masters first.
    for (const Entry& e : entries_)
        if (e.dataSet && !e.dataSet->isNested())
            restoreOne(e);
    for (const Entry& e : entries_)
        if (e.dataSet && e.dataSet->isNested())
            restoreOne(e);
}

} // namespace ReportSortOrder
