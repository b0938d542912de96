/*
 * Reads a collector file into a list of codes and feeds the codes one by one through the lot's
 * scan handling, counting the outcomes by status. Describe turns those counts into one message for
 * the operator.
 */
#include "lot/CollectorImport.h"

#include "lot/LoteCxUnitData.h"

#include <QFile>

namespace {

// Longer than the log's code column: no box code is that long.
constexpr int LongestCode = 20;

} // namespace

bool CollectorImport::ReadCodes(const QString& path, QStringList& codes, QString* error) {
    QFile file(path);
    // On failure the codes list is left as it was; it is cleared only once the file is open.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    codes.clear();
    const QByteArray bytes = file.readAll();
    // Splitting on '\n' and then trimming also drops a '\r' at each line end, so CRLF files give
    // the same codes.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (!line.isEmpty())
            codes << line;
    }
    return true;
}

CollectorImport::Summary CollectorImport::Run(TLoteCxUnitData& data, const QStringList& codes,
                                              const std::function<bool(int)>& progress) {
    Summary summary;
    summary.total = int(codes.size());
    for (const QString& code : codes) {
        // An overlong code is logged and counted as Invalid without reaching ProcessScan.
        if (code.size() > LongestCode) {
            data.LogRefusal(code, QStringLiteral("Código de Barras Inválido"));
            ++summary.byStatus[ScanStatus::Invalid];
        } else {
            const ScanResult result = data.ProcessScan(code);
            // Stopping here leaves processed short of total, with cancelled still false.
            if (!result.logged())
                break; // no lot open
            ++summary.byStatus[result.status];
        }
        ++summary.processed;
        if (progress && !progress(summary.processed)) {
            // A stop after the last code is not a cancel: with 5 codes, returning false at 5
            // leaves cancelled false.
            summary.cancelled = summary.processed < summary.total;
            break;
        }
    }
    return summary;
}

QString CollectorImport::Describe(const Summary& summary) {
    QString text = QStringLiteral("%1 de %2 código(s) lido(s)").arg(summary.processed).arg(summary.total);
    if (summary.cancelled)
        text += QStringLiteral(" (importação cancelada)");
    text += QStringLiteral(": %1 aceito(s).").arg(summary.count(ScanStatus::Accepted));
    // Every outcome other than accepted counts as refused; 12 processed with 8 accepted gives 4.
    const int refused = summary.processed - summary.count(ScanStatus::Accepted);
    if (refused > 0) {
        text += QStringLiteral("\nRecusados: %1").arg(refused);
        const QList<std::pair<ScanStatus, QString>> reasons{
            {ScanStatus::AlreadyInLot, QStringLiteral("já no lote")},
            {ScanStatus::WrittenOff, QStringLiteral("já baixados")},
            {ScanStatus::Cancelled, QStringLiteral("cancelados")},
            {ScanStatus::NotFound, QStringLiteral("não localizados")},
            {ScanStatus::Invalid, QStringLiteral("inválidos")},
        };
        QStringList parts;
        for (const auto& [status, name] : reasons) {
            if (summary.count(status) > 0)
                parts << QStringLiteral("%1 %2").arg(summary.count(status)).arg(name);
        }
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(").");
    }
    return text;
}
