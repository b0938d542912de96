/*
 * Runs a screen's print loop. ChooseTemplate lists the templates stored for FormName and returns
 * the operator's choice, and LoadTemplate hands that template to the engine, built over the
 * configured base template. PrepareReport passes the variables and datasets and lets the sorting
 * object capture and reorder them, and FinishReport puts them back after each report. Print
 * repeats these steps until the selection is closed, and the screen does not repaint while each
 * report runs. The preview's e-mail action writes a PDF and an HTML file named by ExportFileName,
 * then sends them through the registered standard sender or the desktop mail client.
 */
#include "reports/DFastReport.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "reports/FSelecRel.h"
#include "reports/ReportEmail.h"
#include "reports/ReportStore.h"
#include "reports/engine/Exporters.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ScriptFunctions.h"
#include "reports/engine/TemplateLoader.h"
#include "reports/frxDBDataset.h"
#include "reports/preview/DialogPageRunner.h"
#include "reports/preview/ReportPreview.h"
#include "utils/MessageBoxes.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWidget>

using qv::report::ReportEngine;

namespace {

// The parameter group from which the constructor reads NOME_EMPRESA, RELATORIO_BASE, EMAIL_PADRAO
// and EMBUTIR_FONTES_PDF, once per manager.
const QString group = QStringLiteral("CONFIG_RELATORIOS");
// The user name templates use for the main dataset; setDataSets skips TfrxDBDataset children with
// this name (in any case), so they never replace mainDataSet_.
const QString mainName = QStringLiteral("frxDBDataset1");

// The calling screen does not repaint while a report runs over its datasets, also when the
// report fails.
class PaintFreeze {
public:
    // was_ records whether painting was on, so the destructor turns it back on only if it was on
    // before; an inner freeze on the same window leaves painting off until the outer freeze ends.
    explicit PaintFreeze(QWidget* window) : window_(window), was_(window && window->updatesEnabled()) {
        if (window_)
            window_->setUpdatesEnabled(false);
    }
    ~PaintFreeze() {
        if (window_ && was_)
            window_->setUpdatesEnabled(true);
    }

private:
    // A QPointer, so a window destroyed while the report runs reads as null and the destructor
    // leaves it alone.
    QPointer<QWidget> window_;
    bool was_;
};

} // namespace

// sorting_ is built over *store_, so store_ must be initialised first; the header declares store_
// before sorting_, which keeps that order.
TdmFastReport::TdmFastReport(TSistema& sistema, QWidget* owner)
    : QObject(owner), sistema_(sistema), owner_(owner), engine_(std::make_unique<ReportEngine>()),
      store_(new TReportStore(this)), sorting_(*store_) {
    setObjectName(QStringLiteral("dmFastReport"));
    sistema_.BindDataModule(store_);
    companyCode_ = sistema_.CompanyCode();
    companyName_ = sistema_.GetParam(group, QStringLiteral("NOME_EMPRESA"));
    baseTemplateName_ = sistema_.GetParam(group, QStringLiteral("RELATORIO_BASE"));
    // An empty parameter falls back to RelatorioBase2.fr3, so baseTemplateName_ is never empty
    // after construction.
    if (baseTemplateName_.isEmpty())
        baseTemplateName_ = QStringLiteral("RelatorioBase2.fr3");
    // Only the exact text "S" turns these options on; "s" or "Sim" leaves them off.
    standardEmail_ = sistema_.GetParam(group, QStringLiteral("EMAIL_PADRAO")) == u"S";
    embedPdfFonts_ = sistema_.GetParam(group, QStringLiteral("EMBUTIR_FONTES_PDF")) == u"S";
    registerFunctions();
}

TdmFastReport::~TdmFastReport() = default;

void TdmFastReport::registerFunctions() {
    // The templates' number-to-words function is answered by TSistema::NumberToWords, with the
    // arguments swapped into its (mode, value) order.
    qv::report::RegisterSuiteScriptFunctions(engine_->functions(), [](double value, const QString& mode) {
        return TSistema::NumberToWords(mode, value);
    });
}

// Null removes the main dataset from the engine; because mainDataSet_ is a QPointer, a dataset
// deleted later also reads as null.
void TdmFastReport::setMainDataSet(ClientDataSet* dataSet) {
    mainDataSet_ = dataSet;
    if (dataSet)
        engine_->setDataSet(mainName, dataSet);
    else
        engine_->removeDataSet(mainName);
}

int TdmFastReport::ChooseTemplate() {
    // Reset before the choice, so after a warning or a closed selection ReportCode() is 0.
    reportCode_ = 0;
    // The starting order is recorded only for plain client datasets; Print falls back to it when
    // the template stores no order of its own.
    if (ReportSortOrder::IsPlainClientDataSet(mainDataSet_))
        startingMainOrder_ = mainDataSet_->indexFieldNames();
    if (FormName.isEmpty()) {
        ShowWarning(QStringLiteral("DMFastReport: Formulário de origem não informado"));
        return 0;
    }
    // A form with no templates gets a warning and returns 0, which also ends Print's loop.
    if (store_->OpenTemplates(FormName) == 0) {
        ShowWarning(
            QStringLiteral("DMFastReport: Não existe nenhum relatório configurado para o formulário \"%1\".")
                .arg(FormName));
        return 0;
    }
    TfrmFastRepSelec selection(*store_->cdsRepForm(), owner_);
    const int code = selection.Choose();
    // A negative code from the dialog is turned into 0.
    return code > 0 ? code : 0;
}

bool TdmFastReport::LoadTemplate(int code, const QString& fileName) {
    const auto content = store_->LoadContent(code, fileName);
    // A missing row returns before setTemplate, so the engine keeps the template it already held.
    if (!content)
        return false;
    auto report = qv::report::TemplateLoader::load(content->file);
    if (!report->inherits.isEmpty()) {
        // Every inherited template takes the configured base, whatever name it asks for.
        const QString baseName = baseTemplateName_.isEmpty() ? report->inherits : baseTemplateName_;
        // The base is always looked up by name (code 0); the template's own inherits name is used
        // only when baseTemplateName_ is empty.
        const auto base = store_->LoadContent(0, baseName);
        if (base) {
            auto baseReport = qv::report::TemplateLoader::load(base->file);
            report = report->inheritedFrom(*baseReport);
        } else {
            // If the base is missing, the report still loads on its own and the problem goes into
            // its warnings.
            report->warnings << QStringLiteral("modelo base '%1' não encontrado").arg(baseName);
        }
    }
    engine_->setTemplate(report);
    // A load by file name (code 0 or less) keeps the previous templateOrder_, so only stored
    // templates change the sort order.
    templateOrder_ = code > 0 ? content->order : templateOrder_;
    templateDescription_ = content->description;
    return true;
}

void TdmFastReport::setVariables() {
    // Cleared first so that no variable from the previous template survives.
    engine_->clearVariables();
    engine_->setVariable(QStringLiteral("TITULO_RELATORIO"), Title);
    engine_->setVariable(QStringLiteral("NOME_EMPRESA"), companyName_);
    engine_->setVariable(QStringLiteral("COD_EMPRESA"), companyCode_);
    engine_->setVariable(QStringLiteral("CODIGO_RELATORIO"), reportCode_);
}

void TdmFastReport::setDataSets() {
    if (mainDataSet_)
        engine_->setDataSet(mainName, mainDataSet_);
    if (!owner_)
        return;
    // Each child that has a dataset is bound under its user name; a child named frxDBDataset1 is
    // skipped so the main dataset bound above stays in place.
    for (TfrxDBDataset* frx : owner_->findChildren<TfrxDBDataset*>())
        if (frx->DataSet() && frx->UserName().compare(mainName, Qt::CaseInsensitive) != 0)
            engine_->setDataSet(frx->UserName(), frx->DataSet());
}

void TdmFastReport::PrepareReport() {
    setVariables();
    setDataSets();
    // The walk moves every dataset the report reads: all of them come back as they were.
    sorting_.Capture(mainDataSet_);
    if (owner_)
        for (TfrxDBDataset* frx : owner_->findChildren<TfrxDBDataset*>())
            sorting_.Capture(frx->DataSet());
    // Capture must run before this, so that Finish has the state of every dataset to restore.
    sorting_.Prepare(ReportSortOrder::KindOf(*engine_->reportTemplate()), reportCode_, templateOrder_,
                     mainOrder_, mainDataSet_, owner_);
}

void TdmFastReport::FinishReport() {
    sorting_.Finish();
}

void TdmFastReport::Print() {
    // Loops until ChooseTemplate returns 0, so the operator can print several reports in one call.
    for (;;) {
        const int code = ChooseTemplate();
        if (code <= 0)
            return;
        // The freeze lasts one pass only: painting resumes when the selection dialog is shown
        // again, including after the continue below.
        PaintFreeze freeze(owner_);
        reportCode_ = code;
        if (!LoadTemplate(code)) {
            // Deleted by another station since the list was read: nothing of it can print.
            ShowWarning(
                QStringLiteral("DMFastReport: O relatório %1 não existe mais. Escolha outro relatório.")
                    .arg(code));
            continue;
        }
        // A template order such as "NOME" sorts the main dataset by it; an empty one keeps the
        // order the dataset had when the selection opened.
        mainOrder_ = templateOrder_.isEmpty() ? startingMainOrder_ : templateOrder_;
        // Finish's destructor restores the datasets when the pass ends, even if PrepareReport or
        // the preview throws.
        struct Finish {
            TdmFastReport& manager;
            ~Finish() { manager.FinishReport(); }
        } finish{*this};
        PrepareReport();
        if (showReport_)
            showReport_(*engine_, owner_);
        else
            ShowPreview();
    }
}

void TdmFastReport::ShowPreview() {
    // The runner shows the template's dialog pages; the sorting object prepares each dialog and is
    // told whether it was accepted.
    qv::report::DialogPageRunner runner(owner_);
    runner.setPrepare([this](QDialog& dialog, const qv::report::DialogPage& page) {
        sorting_.PrepareDialog(dialog, page);
    });
    runner.setFinished([this](QDialog& dialog, const qv::report::DialogPage& page, bool accepted) {
        sorting_.DialogFinished(dialog, page, accepted);
    });
    engine_->setDialogHandler(&runner);
    // Declared after runner, so it is destroyed first: the engine drops its handler before the
    // runner goes away.
    struct Release {
        ReportEngine& engine;
        ~Release() { engine.setDialogHandler(nullptr); }
    } release{*engine_};
    qv::report::ReportPreview preview(*engine_, owner_);
    preview.setPdfEmbedFonts(embedPdfFonts_);
    // The export name is set only when the description or the suffix has non-blank text; otherwise
    // the preview keeps its own default.
    if (!templateDescription_.trimmed().isEmpty() || !ExportNameSuffix.trimmed().isEmpty())
        preview.setExportFileName(ExportFileName(templateDescription_, ExportNameSuffix));
    QAction* email = preview.exportMenu()->addAction(QStringLiteral("E-mail..."));
    email->setObjectName(QStringLiteral("actExport_email"));
    // Errors from the export or the mail are shown as a message and do not escape the preview's
    // slot.
    connect(email, &QAction::triggered, &preview, [this, &preview] {
        try {
            EmailExportSendMail(preview.document());
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });
    preview.showReport();
}

QString TdmFastReport::ExportFileName(const QString& description, const QString& suffix) {
    QStringList parts;
    for (const QString& part : {description, suffix}) {
        // What the recipient sees as the attachment's name; never a path of its own.
        QString clean;
        // Control characters and the characters that file names cannot hold on Windows become '_'.
        for (const QChar c : part)
            clean += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar(u'_') : c;
        clean = clean.simplified();
        // Leading dots are removed, so the name never starts with a dot.
        while (clean.startsWith(QLatin1Char('.')))
            clean.remove(0, 1);
        if (!clean.isEmpty())
            parts << clean.left(100);
    }
    // ("Lote", "123") gives "Lote - 123", ("a/b", "") gives "a_b", and ("..", " ") gives "export".
    return parts.isEmpty() ? QStringLiteral("export") : parts.join(QStringLiteral(" - "));
}

ReportEmailExport TdmFastReport::ExportForEmail(const qv::report::ReportDocument& document) {
    // The Email folder under the program folder is created when it is missing.
    const QString folder = QDir(sistema_.programFolder()).filePath(QStringLiteral("Email"));
    QDir().mkpath(folder);
    ReportEmailExport message;
    // Both files share one base name and differ only in extension.
    const QString name = ExportFileName(templateDescription_, ExportNameSuffix);
    message.pdfPath = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    message.htmlPath = QDir(folder).filePath(name + QStringLiteral(".html"));
    qv::report::PdfExporter pdf;
    pdf.setEmbedFonts(embedPdfFonts_);
    pdf.exportDocument(document, message.pdfPath);
    qv::report::HtmlExporter html;
    html.exportDocument(document, message.htmlPath);
    return message;
}

void TdmFastReport::EmailExportSendMail(const qv::report::ReportDocument& document) {
    const ReportEmailExport message = ExportForEmail(document);
    const StandardEmailSender& sender = StandardEmailSenderRegistered();
    // The standard sender is used only when EMAIL_PADRAO is "S" and a sender has been registered;
    // otherwise the desktop mail client opens.
    if (standardEmail_ && sender)
        sender(message, owner_);
    else
        StartDesktopEmail(message);
}
