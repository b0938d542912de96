/*
 * Holds the state of one report run and hands it to LayoutEngine. Variables and dataset cursors
 * are keyed by upper-cased name so lookups ignore case, while a second map keeps the spelling last
 * given, for listing. Datasets are stored as raw cursor pointers, with a shared owner kept
 * alongside only for cursors the engine adopted. prepare() copies all of it into a LayoutInput and
 * puts the template's warnings ahead of the layout's.
 */
#include "reports/engine/ReportEngine.h"

#include "reports/engine/ClientDataSetCursor.h"
#include "reports/engine/DataCursor.h"
#include "reports/engine/LayoutEngine.h"
#include "reports/engine/TemplateLoader.h"

namespace qv::report {

ReportEngine::ReportEngine() : report_(std::make_shared<ReportTemplate>()) {}

ReportEngine::~ReportEngine() = default;

void ReportEngine::setTemplate(std::shared_ptr<ReportTemplate> report) {
    // A null template is replaced by an empty one, so report_ is never null for the accessors
    // below.
    report_ = report ? std::move(report) : std::make_shared<ReportTemplate>();
}

void ReportEngine::loadTemplate(const QByteArray& xml) {
    setTemplate(TemplateLoader::load(xml));
}

void ReportEngine::loadTemplateFile(const QString& fileName) {
    setTemplate(TemplateLoader::loadFile(fileName));
}

QStringList ReportEngine::templateWarnings() const {
    return report_->warnings;
}

void ReportEngine::setVariable(const QString& name, const QVariant& value) {
    variables_.insert(name.toUpper(), value);
    variableNames_.insert(name.toUpper(), name);
}

QVariant ReportEngine::variable(const QString& name) const {
    return variables_.value(name.toUpper());
}

QStringList ReportEngine::variableNames() const {
    QStringList out = variableNames_.values();
    out.sort();
    return out;
}

void ReportEngine::setDataSet(const QString& userName, ClientDataSet* dataSet) {
    setDataSet(userName, std::make_unique<ClientDataSetCursor>(dataSet));
}

void ReportEngine::setDataSet(const QString& userName, std::unique_ptr<DataCursor> cursor) {
    const QString key = userName.toUpper();
    // The shared owner keeps the cursor alive while cursors_ holds its raw pointer; setting a name
    // again drops the cursor adopted before under it.
    std::shared_ptr<DataCursor> shared(std::move(cursor));
    cursors_.insert(key, shared.get());
    owned_.insert(key, std::move(shared));
    dataSetNames_.insert(key, userName);
}

void ReportEngine::setDataCursor(const QString& userName, DataCursor* cursor) {
    const QString key = userName.toUpper();
    // Releases any cursor the engine owned under this name, since the caller keeps ownership of
    // the new one.
    owned_.remove(key);
    cursors_.insert(key, cursor);
    dataSetNames_.insert(key, userName);
}

void ReportEngine::removeDataSet(const QString& userName) {
    const QString key = userName.toUpper();
    cursors_.remove(key);
    owned_.remove(key);
    dataSetNames_.remove(key);
}

DataCursor* ReportEngine::dataSet(const QString& userName) const {
    return cursors_.value(userName.toUpper());
}

QStringList ReportEngine::dataSetNames() const {
    QStringList out = dataSetNames_.values();
    out.sort();
    return out;
}

bool ReportEngine::showDialogs() {
    if (!dialogs_)
        return true;
    // Stops at the first cancelled page; the pages after it are not shown.
    for (const DialogPage& page : report_->dialogPages)
        if (!dialogs_->execDialogPage(page, *this))
            return false;
    return true;
}

ReportDocument ReportEngine::prepare(std::function<bool(const Page&, int)> pageReady) {
    LayoutInput in;
    in.report = report_;
    in.dataSets = cursors_;
    in.variables = variables_;
    in.functions = &functions_;
    in.locale = locale_;
    in.now = now_;
    in.pageReady = std::move(pageReady);
    ReportDocument doc = LayoutEngine::run(in);
    // Template warnings come first, then those of the layout.
    QStringList warnings = report_->warnings;
    warnings += doc.warnings;
    doc.warnings = warnings;
    return doc;
}

} // namespace qv::report
