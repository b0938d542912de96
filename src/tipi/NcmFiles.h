#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The CSV files of the TIPI/NCM download, read line by line.
namespace tipi {

// The four files the download brings into the folder "tabela_tipi".
inline const QString ListFileName = QStringLiteral("LISTA_NCM.csv");
inline const QString TaxUnitFileName = QStringLiteral("ncm_un_trib.csv");
QStringList DownloadFileNames();

// Files above this size are refused: no list the publisher sends comes near it.
inline constexpr qint64 MaxCsvBytes = 50 * 1024 * 1024;

// The lines of a CSV file: Windows-1252, or UTF-8 when the file starts with the UTF-8 byte-order
// mark and is valid UTF-8. Line ends CRLF or LF; a last empty line is dropped.
// Throws QvError when the file cannot be read or is larger than MaxCsvBytes.
QStringList ReadCsvLines(const QString& path);

// One line of the NCM list.
struct TRegNCM {
    QString code;            // digits only, 4 (section) or 8 (item)
    QString fullDescription; // without double quotes
    QString description;     // its first 100 characters
    QString type;            // "S" or "I"
};

enum class LineVerdict {
    Taken,     // the line gives a record
    Skipped,   // a valid line the import passes over (no description, a code of another length)
    Unreadable // not a line of this file (no ";", no code)
};

// "0101.21.00;Reprodutores" -> {"01012100", ..., "I"}.
LineVerdict ParseNcmListLine(const QString& line, TRegNCM* record);

// One line of ncm_un_trib.csv: NCM;unit;unit description (items trimmed, the NCM's dots removed).
struct TaxUnitLine {
    QString ncm;
    QString unit;
    QString unitDescription;
};
// Unreadable also when a value is longer than its column (unit 20, description 30 characters).
LineVerdict ParseTaxUnitLine(const QString& line, TaxUnitLine* record);

} // namespace tipi
