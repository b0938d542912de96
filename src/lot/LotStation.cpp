/*
 * Connects the lot window to the optional station features that StationSettings switches on. The
 * constructor installs the journal and the tone and banner signals, AttachWindow installs the
 * scanner filter, and each Create function returns a widget, or nullptr when its switch is off.
 * Every text read is meant to pass through HandleCommand first: its command barcodes either press
 * a function key through the window's callback or remove the last accepted box in two steps.
 * OfferJournalRestore reads the journal once and then, depending on what it finds and on the
 * operator's answer, discards it, leaves it, or has TLoteCxUnitData rebuild the lot from it. The
 * collector import feeds a file's codes to the open lot under a progress dialog that can be
 * cancelled.
 */
#include "lot/LotStation.h"

#include "lot/CollectorImport.h"
#include "lot/LotJournal.h"
#include "lot/LotSignals.h"
#include "lot/LotTexts.h"
#include "lot/LoteCxUnitData.h"
#include "lot/ScannerInputFilter.h"
#include "lot/SizeMatrixPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include "kit/Guard.h"
#include "utils/MessageBoxes.h"

#include <QWidget>

#include <memory>

// The journal is handed to the data object, which then owns it; the signals object is parented to
// this station and is created when either tones or the banner is switched on.
LotStation::LotStation(TLoteCxUnitData& data, const StationSettings& settings, QObject* parent)
    : QObject(parent), data_(data), settings_(settings) {
    setObjectName(QStringLiteral("LotStation"));
    if (settings_.journal)
        data_.SetJournal(std::make_unique<LotJournal>(settings_.journalPath));
    if (settings_.sounds || settings_.banner)
        signals_ = new LotSignals(settings_.sounds, settings_.volume, this);
}

// Both checks are needed, because signals_ also exists when only tones are on, and then no banner
// is made.
QWidget* LotStation::CreateBanner(QWidget* parent) {
    return signals_ && settings_.banner ? signals_->CreateBanner(parent) : nullptr;
}

// Does nothing when neither tones nor banner is on, so callers need not check first.
void LotStation::ShowOutcome(const QString& text, const ScanResult& result) {
    if (signals_)
        signals_->Show(text, result);
}

namespace {

// A refused read: status Invalid, with the reason as its message.
ScanResult refusal(const QString& message) {
    ScanResult result;
    result.status = ScanStatus::Invalid;
    result.message = message;
    return result;
}

// A message carrying the status of a default-constructed ScanResult; the removal prompt and the
// removal confirmation use it instead of a refusal.
ScanResult notice(const QString& message) {
    ScanResult result;
    result.message = message;
    return result;
}

} // namespace

namespace {

QString lotText(int lot) { return LotTexts::LotNumberText(lot); }

// What a damaged journal lost, for the question or the notice.
QString damageText(const JournalContents& contents) {
    QStringList parts;
    if (contents.damagedLines > 0)
        parts << QStringLiteral("%1 linha(s) danificada(s) do diário foram ignoradas; as demais foram lidas.")
                     .arg(contents.damagedLines);
    if (contents.droppedBytes > 0)
        parts << QStringLiteral("O fim do diário estava danificado: %1 byte(s) descartado(s).").arg(contents.droppedBytes);
    // Empty when neither count is positive, and the caller then adds nothing to its question; when
    // both are positive, the two lines are joined by a newline.
    return parts.join(QLatin1Char('\n'));
}

} // namespace

void LotStation::OfferJournalRestore() {
    if (restoreOffered_ || !data_.journal())
        return;
    // Set before anything can fail or ask, so a second call never reads or asks again, even when
    // this call returns early.
    restoreOffered_ = true;
    LotJournal& journal = *data_.journal();
    const JournalContents contents = LotJournal::Read(journal.path());
    // A number shown for a new lot is never shown again, whatever becomes of the journal.
    if (const JournalRecord* head = contents.head(); head && head->kind == JournalRecord::Kind::NewLot)
        data_.KeepLotNumber(head->lot);
    if (!contents.readError.isEmpty()) {
        // Whatever it holds stays where it is for someone to look at.
        ShowWarning(QStringLiteral("O diário da estação não pôde ser lido (%1). Se havia trabalho não gravado, ele não "
                                   "foi restaurado.")
                        .arg(contents.readError));
        return;
    }
    // A journal with no unsaved work, or one whose lot number is 0, is never offered for restore;
    // it is put aside unless it is wholly empty.
    if (!contents.hasUnsavedWork() || contents.lot() == 0) {
        // Nothing recorded and nothing dropped: the empty journal is left where it is, without a
        // word to the operator.
        if (contents.droppedBytes == 0 && contents.records.isEmpty())
            return;
        journal.Discard();
        // A write cut short after the last record lost nothing the operator saw; anything else
        // may have been unsaved work, and the operator must know where the file went.
        if (contents.damaged()) {
            QString text = QStringLiteral("O diário da estação estava danificado e não pôde ser restaurado: pode haver "
                                          "trabalho não gravado");
            // The readable box count is added only when it is positive.
            if (contents.netBoxes() > 0)
                text += QStringLiteral(" (%1 caixa(s) legível(is))").arg(contents.netBoxes());
            text += QStringLiteral(".\nO arquivo foi guardado em %1.").arg(QDir::toNativeSeparators(journal.discardedPath()));
            ShowWarning(text);
        }
        return;
    }
    // For lot 7 with 3 net boxes this reads "lote 0007: 3 caixa(s)", followed by the start time as
    // day/month/year hours:minutes.
    QString question = QStringLiteral("Existe trabalho não gravado no lote %1: %2 caixa(s), desde %3.")
                           .arg(lotText(contents.lot()))
                           .arg(contents.netBoxes())
                           .arg(contents.since().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (const QString damage = damageText(contents); !damage.isEmpty())
        question += QLatin1Char('\n') + damage;
    question += QStringLiteral("\nRestaurar o lote?");
    const std::optional<bool> answer = Ask(question);
    // No answer (the box closed, or a shutdown ended it): the journal is offered again next time.
    if (!answer.has_value())
        return;
    // No puts the journal aside; only Yes goes on to the restore.
    if (!*answer) {
        journal.Discard();
        return;
    }
    // RestoreJournal decides whether the lot reopens, starts anew or is renumbered; the box count
    // reported is the lot's count after the restore, not the journal's net count.
    const TLoteCxUnitData::RestoreOutcome outcome = data_.RestoreJournal(contents);
    QString report;
    if (outcome.renumberedFrom != 0)
        report = QStringLiteral("O número %1 já pertence a outro lote gravado. O trabalho do diário foi restaurado como o "
                                "novo lote %2: %3 caixa(s).")
                     .arg(lotText(outcome.renumberedFrom), lotText(outcome.lot))
                     .arg(data_.BoxCount());
    else
        report = QStringLiteral("Lote %1 restaurado: %2 caixa(s).").arg(lotText(outcome.lot)).arg(data_.BoxCount());
    // Reads that the journal recorded as accepted but that are refused now are counted, and the
    // operator is pointed to the scan log.
    if (outcome.refused > 0)
        report += QStringLiteral(" %1 leitura(s) recusada(s) agora; veja os Códigos Atualizados.").arg(outcome.refused);
    ShowInfo(report);
}

void LotStation::AttachWindow(QWidget* window, QWidget* barcodeField, std::function<void(int)> pressKey,
                              std::function<void(const QString&)> scan) {
    window_ = window;
    pressKey_ = std::move(pressKey);
    // pressKey is kept even when the burst filter is off, so command barcodes still press their
    // keys; the scan callback is used only by the filter.
    if (!settings_.burstFilter)
        return;
    filter_ = new ScannerInputFilter(
        window, barcodeField, {settings_.burstKeyGapMs, settings_.burstMinLength, settings_.burstEndMs}, this);
    filter_->setScanHandler(std::move(scan));
    // A burst that ends without Enter is shown as refused and written to the scan log; only the
    // log write goes through RunGuarded.
    filter_->setIncompleteHandler([this](const QString& text) {
        const QString message = QStringLiteral("Leitura incompleta (sem Enter): descartada.");
        ShowOutcome(text, refusal(message));
        RunGuarded([&] { data_.LogRefusal(text, message); });
    });
}

bool LotStation::HandleCommand(const QString& text) {
    // Every call disarms a pending removal, whether or not the text is a command, so the second
    // EXCLUIR must be the very next text offered here.
    const bool wasArmed = std::exchange(removalArmed_, false);
    // With commands off, or without the prefix (compared ignoring case), the text is left for the
    // scan.
    if (!settings_.commands || !text.startsWith(settings_.commandPrefix, Qt::CaseInsensitive))
        return false;
    // The name after the prefix is trimmed and upper-cased, so the prefix followed by " novo "
    // still matches NOVO.
    const QString name = text.mid(settings_.commandPrefix.size()).trimmed().toUpper();
    static const QList<std::pair<QString, int>> keys{
        {QStringLiteral("PESQUISAR"), Qt::Key_F2}, {QStringLiteral("NOVO"), Qt::Key_F3},
        {QStringLiteral("GRAVAR"), Qt::Key_F4},    {QStringLiteral("RESUMO"), Qt::Key_F6},
        {QStringLiteral("IMPRIMIR"), Qt::Key_F7},  {QStringLiteral("FECHAR"), Qt::Key_F8},
    };
    // A known name presses its key when a callback is attached; the text is consumed either way.
    for (const auto& [command, key] : keys) {
        if (name == command) {
            if (pressKey_)
                pressKey_(key);
            return true;
        }
    }
    // Any other name is consumed as well: it is logged and shown as refused, and never scanned as
    // a code.
    if (name != QLatin1String("EXCLUIR")) {
        data_.LogRefusal(text, QStringLiteral("Comando desconhecido."));
        ShowOutcome(text, refusal(QStringLiteral("Comando desconhecido.")));
        return true;
    }
    // LastAcceptedBox gives 0 when no accepted read in the scan log is still in the lot.
    const qint64 last = data_.LastAcceptedBox();
    if (last == 0) {
        data_.LogRefusal(text, QStringLiteral("Nenhuma caixa aceita para excluir."));
        ShowOutcome(text, refusal(QStringLiteral("Nenhuma caixa aceita para excluir.")));
        return true;
    }
    // The first EXCLUIR only arms the removal and names the box; the code is not kept, so the
    // second EXCLUIR looks up the last box again.
    if (!wasArmed) {
        removalArmed_ = true;
        const QString message = QStringLiteral("Leia EXCLUIR de novo para excluir a caixa %1.").arg(last);
        data_.LogNotice(text, message);
        ShowOutcome(text, notice(message));
        return true;
    }
    data_.RemoveBox(last);
    const QString message = QStringLiteral("Caixa %1 excluída do lote.").arg(last);
    data_.LogNotice(text, message);
    ShowOutcome(text, notice(message));
    return true;
}

// The panel shows the data object's matrix, which sizeMatrix creates and fills on its first
// request.
QWidget* LotStation::CreateSizePanel(QWidget* parent) {
    if (!settings_.sizeMatrix)
        return nullptr;
    return new SizeMatrixPanel(data_.sizeMatrix(), parent);
}

QWidget* LotStation::CreateCollectorButton(QWidget* parent) {
    if (!settings_.collector)
        return nullptr;
    // NoFocus keeps the keyboard focus where it was, such as on the barcode field, when the button
    // is clicked.
    auto* button = new QPushButton(QStringLiteral(" Importar &Coletor"), parent);
    button->setObjectName(QStringLiteral("btnColetor"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(140, 26);
    connect(button, &QPushButton::clicked, this, [this, parent] {
        const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Importar arquivo do coletor"), {},
                                                          QStringLiteral("Texto (*.txt *.csv *.dat);;Todos (*)"));
        // A cancelled file dialog returns an empty path, and then nothing is imported.
        if (!path.isEmpty())
            RunGuarded([&] { ImportCollectorFile(path); });
    });
    return button;
}

void LotStation::ImportCollectorFile(const QString& path) {
    // Refused before the file is read when no lot is open.
    if (!data_.IsLotOpen()) {
        ShowWarning(LotTexts::NoLotOpen());
        return;
    }
    QStringList codes;
    QString error;
    if (!CollectorImport::ReadCodes(path, codes, &error)) {
        ShowError(QStringLiteral("Não foi possível ler o arquivo do coletor: %1").arg(error));
        return;
    }
    // The dialog is window-modal over the attached window, and its range is the number of codes;
    // with a 300 ms minimum duration it stays hidden during short imports.
    QProgressDialog progress(QStringLiteral("Importando os códigos do coletor..."), QStringLiteral("Cancelar"), 0,
                             int(codes.size()), window_);
    progress.setObjectName(QStringLiteral("pgColetor"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // The callback reports how many codes are done and returns false once Cancel has been pressed;
    // the summary Run returns is shown either way.
    const CollectorImport::Summary summary = CollectorImport::Run(data_, codes, [&](int done) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.close();
    ShowInfo(CollectorImport::Describe(summary));
}
