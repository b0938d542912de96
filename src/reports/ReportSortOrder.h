#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/ClientDataSet.h"

namespace qv::report {
struct ReportTemplate;
}

// Sort orders as templates store them: field names separated by ";" (blanks around a name
// ignored), optionally followed by " @DESC" for the whole key in descending order.
namespace ReportSortOrder {

// "SO" (no page "dpOrdenacao"), "TD" (the page and a combo box "cbListaDB" in the template),
// "OP" (the page without "cbListaDB").
QString KindOf(const qv::report::ReportTemplate& report);

bool IsDescending(const QString& order);
// The field names of an order, without "@DESC".
QStringList FieldsOf(const QString& order);
// The order a list of fields stands for ("" for none).
QString Build(const QStringList& fields, bool descending);

// Whether a dataset is one the manager may sort: a plain ClientDataSet, not a subclass.
bool IsPlainClientDataSet(const ClientDataSet* dataSet);

// Puts the dataset in the order: the report's own index ("idxRelatorio_" and a number up to
// 9999) on the fields, descending when asked, made current. An empty order only drops the
// report's index. The screen's own named indexes are kept, so the order it had can be put back.
// Throws QvError for a field the dataset lacks (the dataset is then left unsorted).
void Apply(ClientDataSet& dataSet, const QString& order);
// Drops the report indexes Apply created.
void DropReportIndexes(ClientDataSet& dataSet);

// How a screen's datasets stood before a report: named index or index field names and the
// current row. Restore puts all of it back (also when a dataset was walked to its end).
class Snapshot {
public:
    void capture(ClientDataSet* dataSet); // once per dataset; later calls for it are ignored
    bool holds(const ClientDataSet* dataSet) const;
    // Masters before their nested datasets; errors are ignored, the dataset stays as it is.
    void restore();
    void clear() { entries_.clear(); }

private:
    struct Entry {
        QPointer<ClientDataSet> dataSet;
        QString indexName;
        QString indexFieldNames;
        int row = -1;
    };
    static void restoreOne(const Entry& entry);
    std::vector<Entry> entries_;
};

} // namespace ReportSortOrder
