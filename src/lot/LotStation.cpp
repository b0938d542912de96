#include "lot/LotStation.h"

#include "lot/LotJournal.h"
#include "lot/LoteCxUnitData.h"
#include "utils/MessageBoxes.h"

#include <memory>

LotStation::LotStation(TLoteCxUnitData& data, const StationSettings& settings, QObject* parent)
    : QObject(parent), data_(data), settings_(settings) {
    setObjectName(QStringLiteral("LotStation"));
    if (settings_.journal)
        data_.SetJournal(std::make_unique<LotJournal>(settings_.journalPath));
}

void LotStation::OfferJournalRestore() {
    if (restoreOffered_ || !data_.journal())
        return;
    restoreOffered_ = true;
    LotJournal& journal = *data_.journal();
    const JournalContents contents = LotJournal::Read(journal.path());
    if (!contents.hasUnsavedWork() || contents.lot() == 0) {
        if (contents.droppedBytes > 0 || !contents.records.isEmpty())
            journal.Discard();
        return;
    }
    QString question = QStringLiteral("Existe trabalho não gravado no lote %1: %2 caixa(s), desde %3.")
                           .arg(contents.lot(), 4, 10, QLatin1Char('0'))
                           .arg(contents.netBoxes())
                           .arg(contents.since().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (contents.droppedBytes > 0)
        question += QStringLiteral("\nO fim do diário estava danificado: %1 byte(s) descartado(s).")
                        .arg(contents.droppedBytes);
    question += QStringLiteral("\nRestaurar o lote?");
    if (!Confirm(question)) {
        journal.Discard();
        return;
    }
    const TLoteCxUnitData::RestoreOutcome outcome = data_.RestoreJournal(contents);
    QString report = QStringLiteral("Lote %1 restaurado: %2 caixa(s).")
                         .arg(outcome.lot, 4, 10, QLatin1Char('0'))
                         .arg(data_.BoxCount());
    if (outcome.refused > 0)
        report += QStringLiteral(" %1 leitura(s) recusada(s) agora; veja os Códigos Atualizados.").arg(outcome.refused);
    ShowInfo(report);
}
