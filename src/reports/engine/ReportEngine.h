#pragma once

#include "reports/engine/FunctionRegistry.h"
#include "reports/engine/ReportDocument.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QVariant>
#include <functional>
#include <memory>

class ClientDataSet;

namespace qv::report {

class DataCursor;
class ReportEngine;

// Shows a dialog page modally before the report pages are laid out (the preview library has a
// widget implementation; the report manager decorates it for "dpOrdenacao"). False cancels.
class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual bool execDialogPage(const DialogPage& page, ReportEngine& engine) = 0;
};

// One report: a loaded template, the datasets it reads by user name, report variables, the
// function registry and the settings of a run. The report manager fills it:
//
//   ReportEngine engine;
//   engine.functions().registerFunction("Extenso", 1, 1, ...);      // the four script functions
//   engine.loadTemplate(blob);                                     // TemplateLoadError
//   engine.clearVariables();
//   engine.setVariable("TITULO_RELATORIO", title);                 // values, not literals
//   engine.setDataSet("frxDBDataset1", mainDataSet);               // ClientDataSet or DataCursor
//   if (engine.showDialogs()) { ReportDocument doc = engine.prepare(); ... }
class ReportEngine {
    Q_DISABLE_COPY(ReportEngine)

public:
    ReportEngine();
    ~ReportEngine();

    // --- template ---
    void setTemplate(std::shared_ptr<ReportTemplate> report);
    void loadTemplate(const QByteArray& xml); // throws TemplateLoadError
    void loadTemplateFile(const QString& fileName);
    ReportTemplate* reportTemplate() const { return report_.get(); }
    QStringList templateWarnings() const;

    // --- functions, variables, datasets ---
    FunctionRegistry& functions() { return functions_; }
    const FunctionRegistry& functions() const { return functions_; }
    void clearVariables() { variables_.clear(); }
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    QStringList variableNames() const;

    void setDataSet(const QString& userName, ClientDataSet* dataSet); // adapter owned by the engine
    void setDataSet(const QString& userName, std::unique_ptr<DataCursor> cursor);
    void setDataCursor(const QString& userName, DataCursor* cursor); // not owned
    void removeDataSet(const QString& userName);
    DataCursor* dataSet(const QString& userName) const;
    QStringList dataSetNames() const;

    // --- settings of a run ---
    void setLocale(const QLocale& locale) { locale_ = locale; }
    QLocale locale() const { return locale_; }
    void setNow(const QDateTime& now) { now_ = now; } // a fixed clock (tests); invalid = the clock
    void setDialogHandler(DialogHandler* handler) { dialogs_ = handler; }
    DialogHandler* dialogHandler() const { return dialogs_; }

    // Shows the template's dialog pages in order; false when one was cancelled. Without a
    // handler the pages are skipped.
    bool showDialogs();

    // Lays the report out. pageReady sees every finished page (first page before the rest is
    // done); returning false cancels, leaving the pages made so far and cancelled = true.
    ReportDocument prepare(std::function<bool(const Page& page, int index)> pageReady = {});

private:
    std::shared_ptr<ReportTemplate> report_;
    FunctionRegistry functions_;
    QHash<QString, QVariant> variables_;
    QHash<QString, QString> variableNames_;
    QHash<QString, DataCursor*> cursors_;
    QHash<QString, std::shared_ptr<DataCursor>> owned_;
    QHash<QString, QString> dataSetNames_;
    QLocale locale_;
    QDateTime now_;
    DialogHandler* dialogs_ = nullptr;
};

} // namespace qv::report
