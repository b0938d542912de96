/*
 * Stores a designed template. Save picks between overwriting the current row and creating a new
 * one. askUniqueDescription repeats the caller's prompt until the description is unused. overwrite
 * and createNew each write inside one UpdateTransaction, then copy the change into cdsRepForm so
 * the screen's list matches what was committed. storedCode_ records the code written last.
 */
#include "reports/ReportSaveRules.h"

#include "core/UGlobal.h"
#include "data/ClientDataSet.h"
#include "data/UpdateTransaction.h"
#include "reports/ReportStore.h"
#include "utils/MessageBoxes.h"
#include "utils/QvError.h"

#include <QDateTime>

bool TReportSaver::Save(const Request& request) {
    if (request.option == Option::Cancel)
        return false;
    ClientDataSet& forms = *store_.cdsRepForm();
    // A code missing from cdsRepForm, or an inactive list, counts as standard and goes the
    // create-new path. For example, code 12 with PADRAO_RP 1 and option Save still asks for a
    // description.
    const bool found = forms.isActive() && forms.locate(QStringLiteral("CODIGO_RP"), request.code);
    const bool standard = !found || forms.value(QStringLiteral("PADRAO_RP")).toInt() != 0;
    if (request.option == Option::Save && found && !standard) {
        overwrite(request);
        return true;
    }
    // The current description prefills the prompt; a template that was not found starts from an
    // empty proposal.
    const QString current = found ? forms.value(QStringLiteral("DESCRICAO_RP")).toString() : QString();
    const QString description = askUniqueDescription(request, current);
    if (description.isEmpty())
        return false;
    createNew(request, description);
    return true;
}

bool TReportSaver::DescriptionTaken(const QString& description) const {
    const ClientDataSet& forms = *store_.cdsRepForm();
    const int field = forms.fieldIndex(QStringLiteral("DESCRICAO_RP"));
    // Scans every row of cdsRepForm with an exact, case-sensitive comparison; an inactive list
    // reports nothing as taken.
    for (int r = 0; forms.isActive() && r < forms.recordCount(); ++r)
        if (forms.rowAt(r).value(field).toString() == description)
            return true;
    return false;
}

QString TReportSaver::askUniqueDescription(const Request& request, const QString& current) {
    // Without a prompt callback the result is empty, which Save treats as cancelled.
    if (!request.askDescription)
        return {};
    QString proposal = current;
    for (;;) {
        const QString description = request.askDescription(proposal).trimmed();
        if (description.isEmpty() || !DescriptionTaken(description))
            return description;
        ShowWarning(QStringLiteral("A descrição informada já existe. Informe uma descrição diferente."));
        // The rejected text becomes the next prefill, so the operator edits it instead of
        // retyping. The loop ends only on an empty answer or an unused description.
        proposal = description;
    }
}

void TReportSaver::overwrite(const Request& request) {
    store_.OpenForUpdate(request.code);
    ClientDataSet& upd = *store_.cdsRepUpd();
    // The row may have been deleted since the list was read; throwing here, before the
    // transaction, writes nothing.
    if (upd.isEmpty())
        throw QvError(QStringLiteral("DMFastReport: O relatório %1 não existe mais.").arg(request.code));
    upd.edit();
    upd.setValue(QStringLiteral("ARQUIVO_RP"), request.file);
    // An empty main order is stored as a null value, not an empty string.
    upd.setValue(QStringLiteral("ORDEM_RP"),
                 request.mainOrder.isEmpty() ? QVariant() : QVariant(request.mainOrder));
    UpdateTransaction tx(store_.connection());
    tx.apply(*store_.dspRepUpd(), upd);
    // Sort orders are written only for per-dataset templates, and only when cdsRepOrd is open.
    if (request.perDataSetOrders && store_.cdsRepOrd()->isActive())
        tx.apply(*store_.dspRepOrd(), *store_.cdsRepOrd());
    tx.commit();
    storedCode_ = request.code;
    ClientDataSet& forms = *store_.cdsRepForm();
    // Relies on the row Save located in cdsRepForm still being current, so its ORDEM_RP matches
    // what was committed.
    forms.edit();
    forms.setValue(QStringLiteral("ORDEM_RP"), request.mainOrder);
    forms.post();
}

void TReportSaver::createNew(const Request& request, const QString& description) {
    const int code = store_.NextCode();
    store_.OpenForUpdate(0);
    ClientDataSet& upd = *store_.cdsRepUpd();
    upd.append();
    upd.setValue(QStringLiteral("CODIGO_RP"), code);
    upd.setValue(QStringLiteral("DESCRICAO_RP"), description);
    upd.setValue(QStringLiteral("PADRAO_RP"), 0);
    upd.setValue(QStringLiteral("FORMULARIO_RP"), request.formName);
    upd.setValue(QStringLiteral("DTALTER_RP"), QDateTime::currentDateTime());
    upd.setValue(QStringLiteral("SISTEMA_RP"), 5);
    upd.setValue(QStringLiteral("USUARIO_RP"), sistema_.UserName());
    upd.setValue(QStringLiteral("ARQUIVO_RP"), request.file);
    upd.setValue(QStringLiteral("ORDEM_RP"),
                 request.mainOrder.isEmpty() ? QVariant() : QVariant(request.mainOrder));
    upd.post();

    // The template and its sort orders are stored together or not at all.
    UpdateTransaction tx(store_.connection());
    tx.apply(*store_.dspRepUpd(), upd);
    ClientDataSet& orders = *store_.cdsRepOrd();
    if (orders.isActive()) {
        const int nameField = orders.fieldIndex(QStringLiteral("FRX_USER_NAME_RO"));
        const int orderField = orders.fieldIndex(QStringLiteral("ORDENACAO_RO"));
        for (int r = 0; r < orders.recordCount(); ++r) {
            const DataRow row = orders.rowAt(r);
            // Each sort-order row of the designed template is copied under the new code, in the
            // same transaction as the template.
            tx.connection().execute(
                QStringLiteral("INSERT INTO REPORTS_ORDENACAO (ID_RO, COD_REPORTS_RO, "
                               "FRX_USER_NAME_RO, ORDENACAO_RO) VALUES (0, :COD, :NOME, :ORDEM)"),
                {{QStringLiteral("COD"), code},
                 {QStringLiteral("NOME"), row.value(nameField)},
                 {QStringLiteral("ORDEM"), row.value(orderField)}});
        }
    }
    tx.commit();
    storedCode_ = code;

    ClientDataSet& forms = *store_.cdsRepForm();
    // The in-memory list gains the new template, marked non-standard, only when it is open.
    if (forms.isActive()) {
        forms.append();
        forms.setValue(QStringLiteral("CODIGO_RP"), code);
        forms.setValue(QStringLiteral("DESCRICAO_RP"), description);
        forms.setValue(QStringLiteral("PADRAO_RP"), 0);
        forms.setValue(QStringLiteral("ORDEM_RP"), request.mainOrder);
        forms.post();
    }
    // Reopens the orders for the new code, so they now belong to the stored template.
    if (orders.isActive())
        store_.OpenOrders(code);
}
