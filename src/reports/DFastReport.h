#pragma once

#include "reports/ReportSorting.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "data/ClientDataSet.h"
class QWidget;
class TReportStore;
class TSistema;
struct ReportEmailExport;

namespace qv::report {
class ReportEngine;
struct ReportDocument;
} // namespace qv::report

// The report manager a screen creates to print: it lists the templates stored for the screen
// (FormName), lets the operator choose one, loads it, passes the report variables, sorts the
// screen's datasets as stored for the template, previews it (print and export from there) and
// puts the screen's datasets back, until the operator closes the selection.
//
//   TdmFastReport report(Sistema(), this);            // owned by the calling screen
//   report.setMainDataSet(cdsLoteCxUnit);              // also "frxDBDataset1"
//   report.Title = QStringLiteral("LOTE DE CAIXA UNITÁRIA");
//   report.FormName = QStringLiteral("frmLoteCxUnit");
//   report.Print();
//
// Templates read the screen's datasets through its TfrxDBDataset children by their user names.
class TdmFastReport : public QObject {
    Q_OBJECT

public:
    TdmFastReport(TSistema& sistema, QWidget* owner);
    ~TdmFastReport() override;

    ClientDataSet* MainDataSet() const { return mainDataSet_; }
    void setMainDataSet(ClientDataSet* dataSet);
    QString Title;
    QString FormName;
    // Added to the exported file's name after the template's description (the lot screen puts
    // its lot number here), so the attachment says what it holds.
    QString ExportNameSuffix;
    int ReportCode() const { return reportCode_; }

    // The print loop.
    void Print();

    // --- the steps of the loop, for callers that drive them one by one ---------------------
    // The selection: the code chosen (> 0), or 0 after a warning or when the operator closed it.
    int ChooseTemplate();
    // Loads a template by code, or by file name when the code is 0 or less, resolving its base
    // template. False when no row matches (the engine keeps what it held).
    bool LoadTemplate(int code, const QString& fileName = {});
    // Variables, datasets and the sort kind's orders for the loaded template.
    void PrepareReport();
    // After every report: data sources and orders back as they were.
    void FinishReport();
    // The preview's e-mail export: PDF and HTML into "Email/" of the program folder, then the
    // standard e-mail window or the desktop's mail client.
    void EmailExportSendMail(const qv::report::ReportDocument& document);
    // Writes the PDF and the HTML, named by ExportFileName; the paths in the returned export.
    ReportEmailExport ExportForEmail(const qv::report::ReportDocument& document);
    // "<description> - <suffix>" without characters a file name cannot hold (either part may be
    // missing); "export" when both are empty.
    static QString ExportFileName(const QString& description, const QString& suffix);

    // Shows the loaded report; the standard preview unless replaced (a caller that exports
    // without showing, or a test that closes the preview itself).
    using ShowReportFunction = std::function<void(qv::report::ReportEngine& engine, QWidget* screen)>;
    void setShowReport(ShowReportFunction show) { showReport_ = std::move(show); }
    // The standard preview, with the manager's e-mail export in its export menu.
    void ShowPreview();

    qv::report::ReportEngine& engine() const { return *engine_; }
    TReportStore& store() const { return *store_; }
    const TReportSorting& sorting() const { return sorting_; }
    QString SortKind() const { return sorting_.kind(); }
    QString MainOrder() const { return mainOrder_; }
    QString TemplateOrder() const { return templateOrder_; }
    QString CompanyName() const { return companyName_; }
    QString CompanyCode() const { return companyCode_; }
    QString BaseTemplateName() const { return baseTemplateName_; }
    bool StandardEmail() const { return standardEmail_; }
    bool EmbedPdfFonts() const { return embedPdfFonts_; }

private:
    void setVariables();
    void setDataSets();
    void registerFunctions();

    TSistema& sistema_;
    QPointer<QWidget> owner_;
    std::unique_ptr<qv::report::ReportEngine> engine_;
    TReportStore* store_ = nullptr;
    TReportSorting sorting_;
    QPointer<ClientDataSet> mainDataSet_;
    int reportCode_ = 0;
    QString companyName_;
    QString companyCode_;
    QString baseTemplateName_;
    bool standardEmail_ = false;
    bool embedPdfFonts_ = false;
    QString startingMainOrder_;
    QString templateOrder_;
    QString templateDescription_;
    QString mainOrder_;
    ShowReportFunction showReport_;
};
