#pragma once

#include "reports/ReportDataSources.h"
#include "reports/ReportSortOrder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "data/ClientDataSet.h"
class QDialog;
class TReportStore;

namespace qv::report {
struct DialogPage;
}

// Sorting of one report run by the template's sort kind: "TD" sorts every listed dataset by
// its stored order (REPORTS_ORDENACAO), "OP" the main dataset by the main order, "SO" nothing.
// Finish() puts the screen back as it was: data sources reattached, every dataset the run
// touched in its own order (named index included) on its own current row.
class TReportSorting {
public:
    struct Listed {
        QString name; // user name, "frxDBDataset1" for the main dataset
        QPointer<ClientDataSet> dataSet;
    };

    explicit TReportSorting(TReportStore& store) : store_(store) {}

    // Remembers how the datasets stand (before anything moves them).
    void Capture(ClientDataSet* dataSet) { snapshot_.capture(dataSet); }

    // kind "TD": list the datasets, fill cdsRepOrd with their orders, detach the screen's data
    // sources and apply the stored orders (a failing order is reported once, cleared and the
    // report runs unsorted). kind "OP": the main order on the main dataset.
    void Prepare(const QString& kind, int reportCode, const QString& templateOrder, const QString& mainOrder,
                 ClientDataSet* mainDataSet, QObject* screen);
    // The sort page before the report pages: the lists show the order of the first listed
    // dataset ("TD") or the main order ("OP"); what the operator chooses is used for this run only.
    void PrepareDialog(QDialog& dialog, const qv::report::DialogPage& page);
    void DialogFinished(QDialog& dialog, const qv::report::DialogPage& page, bool accepted);
    // After every report, also after an error.
    void Finish();

    const QString& kind() const { return kind_; }
    const std::vector<Listed>& listed() const { return listed_; }
    const TReportDataSources& dataSources() const { return dataSources_; }
    // The stored order of a listed dataset (cdsRepOrd); empty when none.
    QString StoredOrder(const QString& name) const;

private:
    void listDataSets(ClientDataSet* mainDataSet, QObject* screen);
    void fillOrders(int reportCode, const QString& templateOrder);
    void applyStoredOrders();
    ClientDataSet* listedDataSet(const QString& name) const;
    void keepDialogOrder(QDialog& dialog);

    TReportStore& store_;
    QString kind_ = QStringLiteral("SO");
    QString mainOrder_;
    QPointer<ClientDataSet> main_;
    std::vector<Listed> listed_;
    QHash<QString, QString> dialogOrders_; // what the sort page shows per dataset
    QString dialogCurrent_;
    TReportDataSources dataSources_;
    ReportSortOrder::Snapshot snapshot_;
};
