/*
 * Writes the report as a one-sheet SpreadsheetML 2003 workbook. The cell grid built from the
 * document is walked twice: first to give each distinct number mask or date format a style id,
 * then to emit rows of typed Number, DateTime or String cells that reference those ids. The XML is
 * assembled in memory and handed to QSaveFile only after the last row. A cancel through the
 * progress callback, checked whenever the page changes, therefore leaves any existing file
 * untouched.
 */
#include "reports/engine/SpreadsheetMlExporter.h"

#include "reports/engine/CellGrid.h"
#include "reports/engine/ExportSupport.h"
#include "reports/engine/Expression.h"
#include "reports/engine/SpreadsheetCells.h"
#include "utils/QvError.h"

#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace qv::report {

using namespace exportsupport;

void SpreadsheetMlExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                           const Progress& progress) {
    const CellGrid grid = CellGrid::build(doc);
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    w.writeDefaultNamespace(ss);
    // Attributes never take the default namespace, so the extra "ss" prefix is what makes them
    // come out as ss:ID, ss:Index and so on.
    w.writeNamespace(ss, QStringLiteral("ss"));
    w.writeStartElement(ss, QStringLiteral("Workbook"));
    // Styles: one per number mask, plus dates.
    QHash<QString, QString> styleIds;
    for (const GridRow& r : grid.rows)
        for (const GridCell& c : r.cells) {
            QString mask;
            if (Expression::isDateLike(c.value))
                mask = dateFormatOf(c);
            else
                mask = numberFormatOf(c);
            if (!mask.isEmpty() && !styleIds.contains(mask))
                styleIds.insert(mask, QStringLiteral("s%1").arg(styleIds.size() + 1));
        }
    w.writeStartElement(ss, QStringLiteral("Styles"));
    for (auto it = styleIds.cbegin(); it != styleIds.cend(); ++it) {
        w.writeStartElement(ss, QStringLiteral("Style"));
        w.writeAttribute(ss, QStringLiteral("ID"), it.value());
        w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
        w.writeAttribute(ss, QStringLiteral("Format"), it.key());
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(ss, QStringLiteral("Worksheet"));
    w.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Relatorio"));
    w.writeStartElement(ss, QStringLiteral("Table"));
    for (double width : grid.columnWidths()) {
        w.writeEmptyElement(ss, QStringLiteral("Column"));
        // Millimetres to points: a 25.4 width becomes 72.0.
        w.writeAttribute(ss, QStringLiteral("Width"), QString::number(width * 72.0 / 25.4, 'f', 1));
    }
    const int total = int(doc.pages.size());
    int page = -1;
    for (const GridRow& row : grid.rows) {
        w.writeStartElement(ss, QStringLiteral("Row"));
        for (const GridCell& c : row.cells) {
            w.writeStartElement(ss, QStringLiteral("Cell"));
            // The 1-based index lets empty columns be skipped without writing blank cells.
            w.writeAttribute(ss, QStringLiteral("Index"), QString::number(c.column + 1));
            QString type = QStringLiteral("String"), text = c.text, style;
            if (Expression::isNumber(c.value)) {
                type = QStringLiteral("Number");
                // Seventeen significant digits let the double read back exactly.
                text = QString::number(c.value.toDouble(), 'g', 17);
                style = styleIds.value(numberFormatOf(c));
            } else if (Expression::isDateLike(c.value)) {
                type = QStringLiteral("DateTime");
                text = asDateTime(c.value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
                style = styleIds.value(dateFormatOf(c));
            }
            if (!style.isEmpty())
                w.writeAttribute(ss, QStringLiteral("StyleID"), style);
            w.writeStartElement(ss, QStringLiteral("Data"));
            w.writeAttribute(ss, QStringLiteral("Type"), type);
            w.writeCharacters(text);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
        if (row.page != page) {
            page = row.page;
            // Reports page + 1 of the total on the first row of each page. Returning here means
            // nothing is written to disk.
            if (!step(progress, page + 1, total))
                return;
        }
    }
    w.writeEndElement(); // Table
    w.writeEndElement(); // Worksheet
    w.writeEndElement(); // Workbook
    w.writeEndDocument();
    // QSaveFile replaces the target only on a successful commit.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(fileName, f.errorString()));
}

} // namespace qv::report
