/*
 * Builds the Portuguese texts that the lot window shows, and turns a save outcome into an ordered
 * list of notices; Show passes these to the message-box service one at a time, each as information
 * or as a warning according to its kind.
 */
#include "lot/LotTexts.h"

#include "lot/LotSaver.h"
#include "utils/MessageBoxes.h"

#include <QStringList>

namespace {

// Codes are joined as "1, 2, 3"; an empty list gives an empty text.
QString joinCodes(const QList<qint64>& codes) {
    QStringList texts;
    texts.reserve(codes.size());
    for (qint64 code : codes)
        texts << QString::number(code);
    return texts.join(QStringLiteral(", "));
}

} // namespace

namespace LotTexts {

QString NoLotOpen() {
    return QStringLiteral("Nenhum lote aberto. Inicie um novo lote (F3) ou selecione um lote (F2).");
}

QString DescriptionRefused(const QString& character) {
    return QStringLiteral("O caractere \"%1\" não pode ser gravado na descrição do lote.").arg(character);
}

QString LotNumberDigitsOnly() {
    return QStringLiteral("O número do lote deve conter somente dígitos.");
}

// Pads to four digits with leading zeros: 7 gives "0007", while 12345 stays "12345", because a
// field width never truncates.
QString LotNumberText(int lot) { return QStringLiteral("%1").arg(lot, 4, 10, QLatin1Char('0')); }

QString RenumberedAtSave(int from, int to) {
    return QStringLiteral("O número %1 já pertence a outro lote gravado. Este lote foi gravado com o número %2.")
        .arg(LotNumberText(from), LotNumberText(to));
}

QList<Notice> SaveNotices(const SaveOutcome& outcome) {
    using Kind = Notice::Kind;
    // Each refusal gives a single warning and returns here; only Stored goes on to build the list.
    switch (outcome.result) {
    case SaveOutcome::Result::NoBoxes:
        return {{Kind::Warning, QStringLiteral("Não Existe Caixas Unitárias Atualizadas.")}};
    case SaveOutcome::Result::NoDescription:
        return {{Kind::Warning, QStringLiteral("Informe a Descrição do Lote.")}};
    case SaveOutcome::Result::Conflicts:
        return {{Kind::Warning,
                 QStringLiteral("Caixas já baixadas por outro lote: %1. Exclua-as do lote e grave novamente.")
                     .arg(joinCodes(outcome.conflicts))}};
    case SaveOutcome::Result::Busy:
        return {{Kind::Warning, QStringLiteral("Caixas em uso por outra estação: %1. Nada foi gravado; grave novamente.")
                                    .arg(joinCodes(outcome.conflicts))}};
    case SaveOutcome::Result::Stored:
        break;
    }
    // For a stored lot, the renumbering and vanished-box warnings come first when they apply, and
    // the success notice is always last.
    QList<Notice> notices;
    if (outcome.renumberedFrom != 0)
        notices.append({Kind::Warning, RenumberedAtSave(outcome.renumberedFrom, outcome.lot)});
    if (!outcome.vanished.isEmpty())
        notices.append({Kind::Warning,
                        QStringLiteral("Caixas que não existem mais no cadastro: %1. Ficaram no lote sem baixa.")
                            .arg(joinCodes(outcome.vanished))});
    notices.append({Kind::Info, QStringLiteral("Lote gravado com Sucesso")});
    return notices;
}

void Show(const QList<Notice>& notices) {
    for (const Notice& notice : notices) {
        // Any kind other than Info is shown as a warning.
        if (notice.kind == Notice::Kind::Info)
            ShowInfo(notice.text);
        else
            ShowWarning(notice.text);
    }
}

} // namespace LotTexts
