/*
 * Writes the document as one RTF file of tab-aligned text. CellGrid turns the primitives into rows
 * of cells on shared columns, which become tab stops from the first page's left margin, and each
 * row becomes a paragraph. A page's pictures and barcodes follow its rows as hex PNGs. Everything
 * is built in memory and written after the last page, so a cancel leaves no file.
 */
#include "reports/engine/RtfExporter.h"

#include "reports/engine/CellGrid.h"
#include "reports/engine/ExportSupport.h"
#include "reports/engine/PageRenderer.h"

namespace qv::report {

using namespace exportsupport;

namespace {

QString rtfEscape(const QString& s) {
    QString out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\', out += c;
        else if (c == u'\n')
            out += QStringLiteral("\\line ");
        else if (c == u'\t')
            out += QStringLiteral("\\tab ");
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(short(u));
    }
    return out;
}

} // namespace

void RtfExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                 const Progress& progress) {
    // 1440 twips per inch over 25.4 mm; e.g. 210 mm gives qRound(11905.5) = 11906 twips.
    constexpr double twipsPerMm = 1440.0 / 25.4;
    const CellGrid grid = CellGrid::build(doc);
    // Tab stops are measured from this margin; 10 mm is used only when there are no pages.
    const double left = doc.pages.empty() ? 10 : doc.pages[0].margins.left();
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\n");
    if (!doc.pages.empty()) {
        const Page& p0 = doc.pages[0];
        rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6\n")
                   .arg(qRound(p0.size.width() * twipsPerMm))
                   .arg(qRound(p0.size.height() * twipsPerMm))
                   .arg(qRound(p0.margins.left() * twipsPerMm))
                   .arg(qRound(p0.margins.right() * twipsPerMm))
                   .arg(qRound(p0.margins.top() * twipsPerMm))
                   .arg(qRound(p0.margins.bottom() * twipsPerMm));
    }
    QString tabs;
    // Column 0 starts at the margin, so only later columns get stops; a column at 60 mm with a 10
    // mm margin gives \tx2835.
    for (std::size_t c = 1; c < grid.columns.size(); ++c)
        tabs += QStringLiteral("\\tx%1").arg(qRound((grid.columns[c] - left) * twipsPerMm));
    int page = 0;
    std::size_t r = 0;
    const int total = int(doc.pages.size());
    for (page = 0; page < total; ++page) {
        if (page > 0)
            rtf += QStringLiteral("\\page\n");
        // r carries over between pages, so the rows must be ordered by page; a page's text ends at
        // the first row of another page.
        for (; r < grid.rows.size() && grid.rows[r].page == page; ++r) {
            const GridRow& row = grid.rows[r];
            rtf += QStringLiteral("\\pard") + tabs + u' ';
            int col = 0;
            for (const GridCell& c : row.cells) {
                // Each empty column before a cell is skipped with one tab.
                while (col < c.column) {
                    rtf += QStringLiteral("\\tab ");
                    ++col;
                }
                const ObjectStyle& s = c.primitive->object ? c.primitive->object->style : ObjectStyle();
                // \fs is in half points, so 10 pt becomes \fs20.
                rtf += QStringLiteral("{\\fs%1%2%3 ")
                           .arg(qRound(s.fontSize * 2))
                           .arg(s.bold ? QStringLiteral("\\b") : QString())
                           .arg(s.italic ? QStringLiteral("\\i") : QString());
                rtf += rtfEscape(c.text) + u'}';
            }
            rtf += QStringLiteral("\\par\n");
        }
        for (const Primitive& p : doc.pages[page].items) {
            if (p.kind != Primitive::Kind::Picture && p.kind != Primitive::Kind::Barcode)
                continue;
            const QImage image = p.kind == Primitive::Kind::Picture ? p.image : PageRenderer::barcodeImage(p);
            if (image.isNull())
                continue;
            rtf +=
                QStringLiteral("\\pard{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n%5}\\par\n")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(qRound(p.rect.width() * twipsPerMm))
                    .arg(qRound(p.rect.height() * twipsPerMm))
                    .arg(QString::fromLatin1(pngOf(image).toHex()));
        }
        if (!step(progress, page + 1, total))
            return;
    }
    rtf += QStringLiteral("}\n");
    writeFile(fileName, rtf.toLatin1());
}

} // namespace qv::report
