#include "lot/LotSaver.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"
#include "data/EDatabaseError.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "data/UpdateTransaction.h"
#include "lot/LotDocument.h"
#include "utils/TextRoutines.h"

namespace {

// The write-off must not take a box that another lot wrote off after it was scanned here, nor
// overwrite that lot's date: only a box still without a write-off, or one this very lot
// already holds (an earlier save of it), is updated. The lot is known by its number, never by
// its date: two lots started in the same instant on two stations share a date. 0 rows
// affected means the box is taken, or gone from the register.
const QStringList WriteOffSql{
    QStringLiteral("update CODCXUNIT"),
    QStringLiteral(
        "set DTBAIXA_CX=:DATA_LOTE, ESTEIRA_CX=:ESTEIRA, SETOR_CX = :SETOR, FUNCIONARIO_CX = :FUNCIONARIO"),
    QStringLiteral("where CODIGO_CX=:COD and (DTBAIXA_CX is null or exists (select 1 from CODCXUNIT_LOTE_ITENS LI"),
    QStringLiteral("  where LI.CODIGO_CXUNIT_LI = CODCXUNIT.CODIGO_CX and LI.ID_LOTE_CODCXUNIT_LI = :LOTE))"),
};

const QString BoxExistsSql = QStringLiteral("select count(*) from CODCXUNIT where CODIGO_CX = :COD");

QString nonNullText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

LotSaver::LotSaver(LotDocument& document, QObject* parent) : QObject(parent), document_(document) {
    setObjectName(QStringLiteral("LotSaver"));
    sqlAtuEtiq_ = new SqlQuery(nullptr, QString(), this);
    sqlAtuEtiq_->setObjectName(QStringLiteral("sqlAtuEtiq"));
    sqlAtuEtiq_->setSqlLines(WriteOffSql);
}

SaveOutcome LotSaver::Check(const LotSettings& settings) const {
    SaveOutcome outcome;
    if (document_.BoxCount() == 0) {
        outcome.result = SaveOutcome::Result::NoBoxes;
        return outcome;
    }
    if (TrimControls(document_.Description()).isEmpty() && settings.DescriptionRequired) {
        outcome.result = SaveOutcome::Result::NoDescription;
        return outcome;
    }
    outcome.result = SaveOutcome::Result::Stored;
    return outcome;
}

SaveOutcome LotSaver::Save(SqlConnection& connection, const LotSettings& settings) {
    SaveOutcome outcome = Check(settings);
    if (!outcome.stored())
        return outcome;
    // Waiting on a row another station is changing ends, when that station commits, in an
    // update conflict even under read committed (Firebird 3 does not restart the update):
    // a box merely touched elsewhere (its conveyor, say) would look taken. A second attempt
    // reads the committed row, and the write-off condition decides.
    QList<qint64> busy;
    for (int attempt = 0; attempt < 2; ++attempt) {
        busy.clear();
        outcome.vanished.clear();
        outcome.conflicts.clear();
        // Write-offs, lot row and item rows stand or fall together: any failure rolls all of
        // them back (the transaction's destructor) and every change log stays whole.
        UpdateTransaction transaction(connection);
        if (settings.WriteOffEnabled)
            WriteOffBoxes(transaction, settings, outcome.conflicts, busy, outcome.vanished);
        if (!outcome.conflicts.isEmpty()) {
            outcome.result = SaveOutcome::Result::Conflicts;
            return outcome;
        }
        if (busy.isEmpty()) {
            ApplyDataSet(transaction, *document_.cdsLoteCxUnit());
            ApplyDataSet(transaction, *document_.cdsLoteCxUnitItens());
            transaction.commit();
            return outcome;
        }
    }
    outcome.result = SaveOutcome::Result::Busy;
    outcome.conflicts = busy;
    outcome.vanished.clear();
    return outcome;
}

void LotSaver::WriteOffBoxes(UpdateTransaction& transaction, const LotSettings& settings,
                             QList<qint64>& conflicts, QList<qint64>& busy, QList<qint64>& vanished) {
    // The statements join the transaction through the shared connection.
    const ClientDataSet& items = *document_.cdsLoteCxUnitItens();
    const int count = RecordCountOf(items);
    if (count == 0)
        return;
    const int codeField = items.fieldIndex(QStringLiteral("CODIGO_CXUNIT_LI"));
    const int writeOffField = items.fieldIndex(QStringLiteral("DATA_BAIXA"));
    sqlAtuEtiq_->setParam(QStringLiteral("DATA_LOTE"), document_.LotDate());
    sqlAtuEtiq_->setParam(QStringLiteral("LOTE"), document_.LotNumber());
    sqlAtuEtiq_->setParam(QStringLiteral("ESTEIRA"), nonNullText(settings.WriteOffConveyor));
    sqlAtuEtiq_->setParam(QStringLiteral("SETOR"), nonNullText(settings.WriteOffSector));
    sqlAtuEtiq_->setParam(QStringLiteral("FUNCIONARIO"), nonNullText(settings.WriteOffEmployee));
    for (int row = 0; row < count; ++row) {
        const DataRow item = items.rowAt(row);
        if (item.value(writeOffField).isValid())
            continue;
        const qint64 code = item.value(codeField).toLongLong();
        sqlAtuEtiq_->setParam(QStringLiteral("COD"), code);
        try {
            if (sqlAtuEtiq_->execSql() == 0) {
                // A box deleted from the register is no other lot's: the lot keeps it, unwritten.
                if (transaction.connection().selectValue(BoxExistsSql, {{QStringLiteral("COD"), code}}).toInt() == 0)
                    vanished << code;
                else
                    conflicts << code;
            }
        } catch (const EDatabaseError& error) {
            if (!error.isConcurrencyConflict())
                throw;
            busy << code;
        }
    }
}

void LotSaver::ApplyDataSet(UpdateTransaction& transaction, ClientDataSet& dataSet) {
    if (!dataSet.isActive())
        return;
    if (dataSet.state() == ClientDataSet::State::Edit || dataSet.state() == ClientDataSet::State::Insert)
        dataSet.post();
    if (dataSet.changeCount() > 0)
        transaction.apply(*dataSet.provider(), dataSet);
}
