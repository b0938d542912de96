/*
 * Writes the cell grid of a report document as semicolon-separated text, one CRLF line per grid
 * row, encoded as Windows-1252 when saved to the file.
 */
#include "reports/engine/CsvExporter.h"

#include "reports/engine/CellGrid.h"
#include "reports/engine/ExportSupport.h"
#include "utils/Win1252.h"

namespace qv::report {

using namespace exportsupport;

QString CsvExporter::toCsv(const ReportDocument& doc) {
    const CellGrid grid = CellGrid::build(doc);
    QString out;
    for (const GridRow& row : grid.rows) {
        QStringList fields;
        int next = 0;
        for (const GridCell& c : row.cells) {
            // Each column skipped before a cell becomes an empty field, so the cells line up
            // across rows. Example: cells in columns 0 and 3 give "a;;;b". Empty columns after the
            // last cell are not written.
            while (next < c.column) {
                fields << QString();
                ++next;
            }
            QString t = c.text;
            // Example: He said "hi" becomes "He said ""hi""" with surrounding quotes; a cell
            // without ";", quotes or line breaks is written unquoted.
            if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
                t = u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
            fields << t;
            ++next;
        }
        out += fields.join(u';') + QStringLiteral("\r\n");
    }
    return out;
}

void CsvExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                 const Progress& progress) {
    writeFile(fileName, ToWin1252(toCsv(doc)));
    // Progress is reported once, with every page done, because the whole file is written in a
    // single call.
    step(progress, int(doc.pages.size()), int(doc.pages.size()));
}

} // namespace qv::report
