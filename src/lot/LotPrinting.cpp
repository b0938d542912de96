#include "lot/LotPrinting.h"

#include "lot/LoteCxUnitData.h"
#include "reports/DFastReport.h"
#include "reports/frxDBDataset.h"

#include <QWidget>

namespace {

// The window's report datasets, created on its first print and kept (as the window's own
// components are); each one shows its dataset of the moment.
void ensureReportDataSet(QWidget* form, const QString& userName, ClientDataSet* dataSet) {
    auto* frx = form->findChild<TfrxDBDataset*>(userName, Qt::FindDirectChildrenOnly);
    if (!frx)
        frx = new TfrxDBDataset(userName, dataSet, form);
    frx->setDataSet(dataSet);
}

} // namespace

void PrintLot(QWidget* form, TLoteCxUnitData& data, const std::function<void(TdmFastReport&)>& configure) {
    ensureReportDataSet(form, QStringLiteral("frxLoteCxUnitItens"), data.cdsLoteCxUnitItens());
    ensureReportDataSet(form, QStringLiteral("frxResEtiq"), data.cdsResEtiq());
    ensureReportDataSet(form, QStringLiteral("frxResEtiqGrade"), data.cdsResEtiqGrade());
    if (data.IsLotOpen())
        data.BuildSummary();

    TdmFastReport report(data.sistema(), form);
    report.setMainDataSet(data.cdsLoteCxUnit());
    report.Title = QStringLiteral("LOTE DE CAIXA UNITÁRIA");
    report.FormName = QStringLiteral("frmLoteCxUnit");
    if (data.IsLotOpen())
        report.ExportNameSuffix = QStringLiteral("Lote %1").arg(data.LotNumber(), 4, 10, QLatin1Char('0'));
    if (configure)
        configure(report);
    report.Print();
}
