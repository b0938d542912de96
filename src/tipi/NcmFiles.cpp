/*
 * Reads the CSV files of the TIPI/NCM download and turns single lines into records. ReadCsvLines
 * decodes a whole file and splits it into lines; ParseNcmListLine and ParseTaxUnitLine then judge
 * one line each. Each parser returns a LineVerdict and writes its record only when the verdict is
 * Taken, so a caller reads the lines first and then parses them one by one.
 */
#include "tipi/NcmFiles.h"

#include "utils/QvError.h"
#include "utils/TextRoutines.h"
#include "utils/Win1252.h"

#include <QFile>
#include <QStringDecoder>

namespace tipi {

QStringList DownloadFileNames() {
    return {TaxUnitFileName, QStringLiteral("GRUPO_TIPI.CSV"), QStringLiteral("TIPI.CSV"), ListFileName};
}

QStringList ReadCsvLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded. The MB figures use
    // integer division and are truncated: a file of 60.5 MB is reported as 60.
    if (file.size() > MaxCsvBytes)
        throw QvError(QStringLiteral("O arquivo %1 tem %2 MB; arquivos acima de %3 MB não são importados.")
                          .arg(path)
                          .arg(file.size() / (1024 * 1024))
                          .arg(MaxCsvBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    QString text;
    bool decoded = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes.mid(3));
        decoded = !utf8.hasError();
    }
    if (!decoded)
        text = FromWin1252(bytes);
    // Splitting on LF and then chopping one trailing CR handles both CRLF and LF files. For
    // example, "a;b\r\n" gives "a;b" and then an empty line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Only one empty last line is dropped. "a\n\n" still yields "a" followed by an empty line,
    // which the parsers report as Skipped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

LineVerdict ParseNcmListLine(const QString& line, TRegNCM* record) {
    // Only the first ";" separates the code from the description. Any later semicolons stay in the
    // description.
    const qsizetype separator = line.indexOf(QLatin1Char(';'));
    if (separator < 0)
        return line.trimmed().isEmpty() ? LineVerdict::Skipped : LineVerdict::Unreadable;
    const QString code = DigitsOnly(line.left(separator));
    if (code.isEmpty())
        return LineVerdict::Unreadable;
    QString full = line.mid(separator + 1);
    full.remove(QLatin1Char('"'));
    if (full.isEmpty())
        return LineVerdict::Skipped;
    QString type;
    // The length of the code after DigitsOnly chooses the kind of record. For example,
    // "0101.21.00" gives "01012100": 8 digits, so type "I". "01;X" gives a 2-digit code and is
    // Skipped.
    if (code.size() == 4)
        type = QStringLiteral("S");
    else if (code.size() == 8)
        type = QStringLiteral("I");
    else
        return LineVerdict::Skipped;
    *record = {code, full, full.left(100), type};
    return LineVerdict::Taken;
}

LineVerdict ParseTaxUnitLine(const QString& line, TaxUnitLine* record) {
    if (line.trimmed().isEmpty())
        return LineVerdict::Skipped;
    QStringList items;
    // Items beyond the third are ignored.
    SplitToList(line, QLatin1Char(';'), items);
    if (items.size() < 3)
        return LineVerdict::Unreadable;
    const QString ncm = DigitsOnly(items.at(0));
    const QString unit = items.at(1);
    const QString description = items.at(2);
    // For example, "0101.21.00" keeps its 8 digits "01012100". A ninth digit makes the line
    // Unreadable.
    if (ncm.isEmpty() || ncm.size() > 8)
        return LineVerdict::Unreadable;
    // A line without a unit is valid but gives nothing to import.
    if (unit.isEmpty())
        return LineVerdict::Skipped;
    if (unit.size() > 20 || description.size() > 30)
        return LineVerdict::Unreadable;
    *record = {ncm, unit, description};
    return LineVerdict::Taken;
}

} // namespace tipi
