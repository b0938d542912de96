/*
 * Sorts a report's datasets according to the template's kind. Prepare records the prior state,
 * applies the stored orders and detaches the grids. PrepareDialog fills the sort page and keeps
 * each dataset's edits in dialogOrders_. DialogFinished applies the operator's choice for this run
 * only. Finish restores the snapshot and reattaches the grids. Prepare must come first because the
 * other methods read kind_, listed_ and the orders it loaded.
 */
#include "reports/ReportSorting.h"

#include "data/ClientDataSet.h"
#include "reports/ReportSortDialog.h"
#include "reports/ReportStore.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/frxDBDataset.h"
#include "utils/MessageBoxes.h"

#include <QComboBox>
#include <QDialog>

namespace {

// User name of the report's main dataset; it is listed first and takes the template's main order.
const QString mainName = QStringLiteral("frxDBDataset1");

} // namespace

void TReportSorting::Prepare(const QString& kind, int reportCode, const QString& templateOrder,
                             const QString& mainOrder, ClientDataSet* mainDataSet, QObject* screen) {
    kind_ = kind;
    mainOrder_ = mainOrder;
    main_ = mainDataSet;
    // These lists are reset for each report, but snapshot_ keeps its entries until Finish clears
    // them.
    listed_.clear();
    dialogOrders_.clear();
    if (kind_ == u"TD") {
        listDataSets(mainDataSet, screen);
        fillOrders(reportCode, templateOrder);
        if (!listed_.empty()) {
            // Grids are detached only when some dataset will be sorted, so they do not follow the
            // re-sorting.
            dataSources_.Detach(screen);
            applyStoredOrders();
        }
    } else if (kind_ == u"OP" && mainDataSet) {
        snapshot_.capture(mainDataSet);
        if (!mainOrder_.isEmpty())
            ReportSortOrder::Apply(*mainDataSet, mainOrder_);
        else if (mainDataSet->indexName().isEmpty())
            mainDataSet->setIndexFieldNames({});
    }
}

void TReportSorting::listDataSets(ClientDataSet* mainDataSet, QObject* screen) {
    // The main dataset is listed only when it is a plain ClientDataSet. The other frxDBDatasets
    // are added by user name, skipping any that repeats the main name or has no dataset.
    if (ReportSortOrder::IsPlainClientDataSet(mainDataSet))
        listed_.push_back({mainName, mainDataSet});
    if (!screen)
        return;
    for (TfrxDBDataset* frx : screen->findChildren<TfrxDBDataset*>()) {
        if (frx->UserName().compare(mainName, Qt::CaseInsensitive) == 0 || !frx->DataSet())
            continue;
        listed_.push_back({frx->UserName(), frx->DataSet()});
    }
    for (const Listed& l : listed_)
        snapshot_.capture(l.dataSet);
}

void TReportSorting::fillOrders(int reportCode, const QString& templateOrder) {
    store_.OpenOrders(reportCode);
    ClientDataSet& ord = *store_.cdsRepOrd();
    for (const Listed& l : listed_) {
        const QString current = l.dataSet ? l.dataSet->indexFieldNames() : QString();
        // An existing row keeps its order. A missing row is created, and the main dataset takes
        // the template's order when one is given, while any other dataset takes its current index
        // field names. ORDEM_ORIG always gets the current index field names.
        if (ord.locate(QStringLiteral("FRX_USER_NAME_RO"), l.name)) {
            ord.edit();
        } else {
            ord.append();
            ord.setValue(QStringLiteral("ID_RO"), 0);
            ord.setValue(QStringLiteral("COD_REPORTS_RO"), reportCode);
            ord.setValue(QStringLiteral("FRX_USER_NAME_RO"), l.name);
            const bool main = l.name == mainName;
            ord.setValue(QStringLiteral("ORDENACAO_RO"),
                         main && !templateOrder.isEmpty() ? templateOrder : current);
        }
        ord.setValue(QStringLiteral("ORDEM_ORIG"), current);
        ord.post();
    }
    if (!listed_.empty())
        dialogCurrent_ = listed_.front().name;
}

QString TReportSorting::StoredOrder(const QString& name) const {
    ClientDataSet& ord = *store_.cdsRepOrd();
    if (!ord.isActive() || !ord.locate(QStringLiteral("FRX_USER_NAME_RO"), name))
        return {};
    return ord.value(QStringLiteral("ORDENACAO_RO")).toString();
}

ClientDataSet* TReportSorting::listedDataSet(const QString& name) const {
    for (const Listed& l : listed_)
        if (l.name.compare(name, Qt::CaseInsensitive) == 0)
            return l.dataSet;
    return nullptr;
}

void TReportSorting::applyStoredOrders() {
    for (const Listed& l : listed_) {
        if (l.name.isEmpty() || !l.dataSet)
            continue;
        const QString order = StoredOrder(l.name);
        try {
            if (!order.isEmpty())
                ReportSortOrder::Apply(*l.dataSet, order);
            else if (l.dataSet->indexName().isEmpty())
                l.dataSet->setIndexFieldNames({});
        } catch (const std::exception&) {
            ShowError(QStringLiteral("Erro ao ordernar os campos \"%1\" do \"%2\".").arg(order, l.name));
            ClientDataSet& ord = *store_.cdsRepOrd();
            if (ord.locate(QStringLiteral("FRX_USER_NAME_RO"), l.name)) {
                ord.edit();
                ord.setValue(QStringLiteral("ORDENACAO_RO"), QString());
                ord.post();
            }
            l.dataSet->setIndexFieldNames({});
            // The loop stops at the first failure. The failing order is blanked in cdsRepOrd and
            // that dataset is left unsorted, while later datasets keep whatever order they had.
            return;
        }
    }
}

void TReportSorting::PrepareDialog(QDialog& dialog, const qv::report::DialogPage& page) {
    if (page.name.compare(QStringLiteral("dpOrdenacao"), Qt::CaseInsensitive) != 0 || kind_ == u"SO")
        return;
    ReportSortDialog::Wire(dialog);
    if (kind_ == u"OP") {
        if (main_)
            ReportSortDialog::Fill(dialog, *main_, mainOrder_);
        return;
    }
    // Stored orders seed the edits for each dataset; the combo then switches the lists between
    // them.
    for (const Listed& l : listed_)
        dialogOrders_.insert(l.name, StoredOrder(l.name));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbListaDB"));
    if (!combo || listed_.empty())
        return;
    combo->clear();
    for (const Listed& l : listed_)
        combo->addItem(l.name);
    dialogCurrent_ = listed_.front().name;
    combo->setCurrentIndex(0);
    if (ClientDataSet* ds = listedDataSet(dialogCurrent_))
        ReportSortDialog::Fill(dialog, *ds, dialogOrders_.value(dialogCurrent_));
    // Before switching, the page's lists are saved under the previous name, so edits to each
    // dataset survive moving between them.
    QObject::connect(combo, &QComboBox::currentTextChanged, &dialog, [this, &dialog](const QString& name) {
        keepDialogOrder(dialog);
        dialogCurrent_ = name;
        if (ClientDataSet* ds = listedDataSet(name))
            ReportSortDialog::Fill(dialog, *ds, dialogOrders_.value(name));
    });
}

void TReportSorting::keepDialogOrder(QDialog& dialog) {
    if (!dialogCurrent_.isEmpty())
        dialogOrders_.insert(dialogCurrent_, ReportSortDialog::OrderOf(dialog));
}

void TReportSorting::DialogFinished(QDialog& dialog, const qv::report::DialogPage& page, bool accepted) {
    if (!accepted || page.name.compare(QStringLiteral("dpOrdenacao"), Qt::CaseInsensitive) != 0)
        return;
    // What the operator chose sorts this report only; nothing is stored.
    try {
        if (kind_ == u"OP") {
            if (main_)
                ReportSortOrder::Apply(*main_, ReportSortDialog::OrderOf(dialog));
            return;
        }
        if (kind_ != u"TD")
            return;
        // Saves the page for the dataset shown last, then applies only orders that differ from the
        // stored ones; an unchanged "NOME" is skipped because applyStoredOrders already applied
        // it.
        keepDialogOrder(dialog);
        for (auto it = dialogOrders_.cbegin(); it != dialogOrders_.cend(); ++it)
            if (ClientDataSet* ds = listedDataSet(it.key()); ds && it.value() != StoredOrder(it.key()))
                ReportSortOrder::Apply(*ds, it.value());
    } catch (const std::exception&) {
        // The fields come from the dataset itself; an order it refuses leaves it unsorted.
    }
}

void TReportSorting::Finish() {
    // Indexes and rows are restored before the grids reattach, so the grids show the restored row.
    snapshot_.restore();
    dataSources_.Reattach();
    snapshot_.clear();
}
