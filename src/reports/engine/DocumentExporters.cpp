// PDF, text, CSV, HTML and RTF exports (the spreadsheet ones are in SpreadsheetExporters.cpp).
#include "reports/engine/CellGrid.h"
#include "reports/engine/LayoutEngine.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportExporter.h"
#include "reports/engine/TextMetrics.h"
#include "utils/QvError.h"
#include "utils/Win1252.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace qv::report {

namespace {

// QSaveFile writes to a temporary file and renames it over the target only on commit. A failed
// open, a short write or a failed commit each throw QvError with the file name and Qt's error
// text, and the previous file is left as it was.
void writeFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(fileName, f.errorString()));
}

// Returns true to go on. An empty callback never cancels; otherwise the callback's answer decides,
// and the exporters stop when this returns false.
bool step(const ReportExporter::Progress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// Escapes first and inserts <br> afterwards, so "a<b\nc" becomes "a&lt;b<br>c". In the other order
// the inserted tags would be escaped into visible text.
QString htmlEscape(const QString& s) {
    QString out = s.toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

// The PNG bytes become base64 data URIs in HTML and hex \pict blocks in RTF.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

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

// ------------------------------------------------------------------------------------ PDF
void PdfExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    // An empty document is refused before any file is created, because the first page's size is
    // needed to set up the writer.
    if (doc.pages.empty())
        throw QvError(QStringLiteral("O relatório não tem páginas"));
    {
        // The writer lives in its own block so that it is destroyed, and the file finished, before
        // the existence check after the block.
        QPdfWriter writer(fileName);
        writer.setCreator(QStringLiteral("Quorvel"));
        writer.setTitle(title_);
        // Dots per inch. The same value is handed to PageRenderer::render through
        // writer.resolution(), so drawing is scaled for this device.
        writer.setResolution(600);
        // Zero margins leave the whole sheet to the renderer, which places each primitive from its
        // own rect.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Page sizes are in millimetres. The first page's size must be set before painter.begin,
        // which opens the first page.
        writer.setPageSize(QPageSize(doc.pages[0].size, QPageSize::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
        const int total = int(doc.pages.size());
        for (int i = 0; i < total; ++i) {
            // Pages may differ in size. Each later page's size is set before newPage so that the
            // new page takes it.
            if (i > 0) {
                writer.setPageSize(QPageSize(doc.pages[i].size, QPageSize::Millimeter));
                writer.newPage();
            }
            PageRenderer::render(painter, doc.pages[i], writer.resolution());
            // On cancel the painter is ended to close the file, then the partial PDF is deleted
            // and the method returns without an error.
            if (!step(progress, i + 1, total)) {
                painter.end();
                QFile::remove(fileName);
                return;
            }
        }
        painter.end();
    }
    // Runs after the writer is gone and uses the file's existence as the sign that the PDF was
    // written.
    if (!QFile::exists(fileName))
        throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
}

// ------------------------------------------------------------------------------------ text
QString TextExporter::toText(const ReportDocument& doc) {
    constexpr double charW = 2.0, lineH = 4.0;
    std::vector<QString> lines;
    for (const Page& page : doc.pages) {
        // Rows are collected per page and appended to the whole list at the end, with no separator
        // between pages. A page contributes rows only up to its last used row.
        std::vector<QString> pageLines;
        std::vector<const Primitive*> texts;
        // Only non-empty text primitives take part; lines, rectangles, pictures and barcodes have
        // no text form here.
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Kind::Text && !p.text.isEmpty())
                texts.push_back(&p);
        // Sorted by top and then left. The sort is stable, so items at the same position keep
        // their order from page.items, and this order decides which text is moved aside when two
        // collide.
        std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
            return std::make_pair(a->rect.top(), a->rect.left()) < std::make_pair(b->rect.top(), b->rect.left());
        });
        for (const Primitive* p : texts) {
            const QStringList parts = p->text.split(u'\n');
            // For example, a text at 30 mm on a page with a 10 mm top margin lands on row
            // round(20/4) = 5.
            int row = int(std::lround((p->rect.top() - page.margins.top()) / lineH));
            for (const QString& part : parts) {
                if (row >= int(pageLines.size()))
                    pageLines.resize(row + 1);
                QString& line = pageLines[row];
                // Clamped at 0. For example, left 25 mm with a 10 mm margin gives lround(7.5) = 8.
                int col = std::max(0, int(std::lround((p->rect.left() - page.margins.left()) / charW)));
                QString piece = part;
                // Right-aligned texts are padded on the left to the box width in columns. For
                // example, "42" in a 10 mm box (5 columns) becomes "   42".
                if (p->object && (p->object->style.align & Qt::AlignRight)) {
                    const int width = int(std::lround(p->rect.width() / charW));
                    if (piece.size() < width)
                        piece = QString(width - piece.size(), u' ') + piece;
                }
                // Trailing blanks, including earlier padding, are ignored when testing for
                // overlap.
                QString trimmedLine = line;
                while (trimmedLine.endsWith(u' '))
                    trimmedLine.chop(1);
                // Text never overwrites text. If the line already reads "Total" and a piece would
                // start at column 3 (or 5), it moves to column 6.
                if (!trimmedLine.isEmpty() && col <= trimmedLine.size())
                    col = int(trimmedLine.size()) + 1; // never over earlier text: one blank after it
                line = trimmedLine;
                if (line.size() < col)
                    line += QString(col - line.size(), u' ');
                // Since col now lies past all non-blank text, the piece is appended after blank
                // padding up to col.
                line = line.left(col) + piece + line.mid(col + piece.size());
                // Each further line of a multi-line text goes on the next row, at the same column
                // and with the same alignment.
                ++row;
            }
        }
        for (QString& l : pageLines)
            lines.push_back(l);
    }
    // Runs of columns blank in every line become one column.
    int width = 0;
    for (const QString& l : lines)
        width = std::max(width, int(l.size()));
    // blank[i] stays true when column i holds a space in every line or lies past the end of every
    // line.
    std::vector<bool> blank(width, true);
    for (const QString& l : lines)
        for (int i = 0; i < l.size(); ++i)
            if (l[i] != u' ')
                blank[i] = false;
    std::vector<bool> keep(width, true);
    // Keeps the first column of each blank run and drops the rest, so texts six blank columns
    // apart end up one blank apart. A run starting at column 0 is dropped whole, which removes
    // common left indentation.
    for (int i = 0; i < width; ++i)
        if (blank[i] && (i == 0 || blank[i - 1]))
            keep[i] = false;
    QString out;
    for (const QString& l : lines) {
        QString r;
        for (int i = 0; i < l.size(); ++i)
            if (keep[i])
                r += l[i];
        while (r.endsWith(u' '))
            r.chop(1);
        // CRLF line endings, one line per collected row.
        out += r + QStringLiteral("\r\n");
    }
    return out;
}

void TextExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    const QString text = toText(doc);
    // Saved in Windows-1252 through ToWin1252.
    writeFile(fileName, ToWin1252(text));
    // Progress is reported once, after the file is written, with all pages counted as done.
    step(progress, int(doc.pages.size()), int(doc.pages.size()));
}

// ------------------------------------------------------------------------------------ CSV
QString CsvExporter::toCsv(const ReportDocument& doc) {
    // CellGrid arranges the document's texts into rows of cells; each cell carries its column
    // index.
    const CellGrid grid = CellGrid::build(doc);
    QString out;
    for (const GridRow& row : grid.rows) {
        QStringList fields;
        int next = 0;
        for (const GridCell& c : row.cells) {
            // Columns skipped before a cell become empty fields, so cells at columns 0 and 3 give
            // "a;;;b". Nothing is added after a row's last cell, so rows may differ in field
            // count.
            while (next < c.column) {
                fields << QString();
                ++next;
            }
            QString t = c.text;
            // Fields holding the separator, a quote or a line break are quoted with inner quotes
            // doubled: say "x" becomes "say ""x""".
            if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
                t = u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
            fields << t;
            ++next;
        }
        // Semicolon-separated fields, CRLF at the end of each row.
        out += fields.join(u';') + QStringLiteral("\r\n");
    }
    return out;
}

void CsvExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    writeFile(fileName, ToWin1252(toCsv(doc)));
    step(progress, int(doc.pages.size()), int(doc.pages.size()));
}

// ------------------------------------------------------------------------------------ HTML
void HtmlExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    // CSS pixels per millimetre at 96 px per inch, about 3.78; px(10) yields "37.8px".
    constexpr double k = 96.0 / 25.4;
    auto px = [](double mm) { return QString::number(mm * k, 'f', 1) + QStringLiteral("px"); };
    QString html;
    // Pages are position:relative, so absolutely placed items are positioned inside their page.
    // The source name, escaped, becomes the title (empty without a source), and kTextPadding in
    // millimetres becomes the text padding.
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                           "<style>.page{position:relative;margin:0 0 16px 0;border:1px solid #ccc;overflow:hidden}"
                           ".page div,.page img{position:absolute;box-sizing:border-box;overflow:hidden}"
                           ".page div{padding:%2}</style></head><body>\n")
                .arg(doc.source ? doc.source->name.toHtmlEscaped() : QString(), px(kTextPadding));
    const int total = int(doc.pages.size());
    for (int i = 0; i < total; ++i) {
        const Page& page = doc.pages[i];
        // Each page is a fixed-size box. Items reaching past it are clipped by overflow:hidden.
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(px(page.size.width()), px(page.size.height()));
        for (const Primitive& p : page.items) {
            // Primitives without an object are drawn with a default-constructed style.
            const ObjectStyle s = p.object ? p.object->style : ObjectStyle();
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(px(p.rect.left()), px(p.rect.top()), px(p.rect.width()), px(p.rect.height()));
            QString border;
            // frame is a bit set of FrameSide flags. Each set side gets its own border
            // declaration, all with the same width and colour.
            if (s.frame) {
                const QString b = QStringLiteral("%1 solid %2").arg(px(s.frameWidth), s.frameColor.name());
                if (s.frame & int(FrameSide::Left)) border += QStringLiteral("border-left:%1;").arg(b);
                if (s.frame & int(FrameSide::Top)) border += QStringLiteral("border-top:%1;").arg(b);
                if (s.frame & int(FrameSide::Right)) border += QStringLiteral("border-right:%1;").arg(b);
                if (s.frame & int(FrameSide::Bottom)) border += QStringLiteral("border-bottom:%1;").arg(b);
            }
            // A background is emitted only for a valid fill colour.
            const QString fill = s.fill.isValid() ? QStringLiteral("background:%1;").arg(s.fill.name()) : QString();
            switch (p.kind) {
            case Primitive::Kind::Text: {
                // Right takes precedence over centre, centre over justify, and anything else is
                // left.
                const char* align = (s.align & Qt::AlignRight) ? "right" : (s.align & Qt::AlignHCenter) ? "center"
                                    : (s.align & Qt::AlignJustify) ? "justify" : "left";
                // All twelve markers are filled by one multi-argument arg call, which substitutes
                // in a single pass, so a "%1" inside the report text is not replaced again. Error
                // primitives are red whatever their style, and texts without word wrap get nowrap.
                html += QStringLiteral("<div style=\"%1%2%3font-family:'%4';font-size:%5pt;%6%7%8color:%9;text-align:%10;%11\">%12</div>\n")
                            .arg(box, border, fill, s.fontFamily, QString::number(s.fontSize),
                                 s.bold ? QStringLiteral("font-weight:bold;") : QString(),
                                 s.italic ? QStringLiteral("font-style:italic;") : QString(),
                                 s.underline ? QStringLiteral("text-decoration:underline;") : QString(),
                                 p.error ? QStringLiteral("red") : s.color.name(), QString::fromLatin1(align),
                                 s.wordWrap ? QString() : QStringLiteral("white-space:nowrap;"), htmlEscape(p.text));
                break;
            }
            case Primitive::Kind::Line: {
                const QRectF r = p.rect;
                // A line less than 0.01 mm tall or wide becomes an empty div with a single top
                // border (horizontal) or left border (vertical). min and fabs cope with rects
                // whose end lies before their start, and the stroke is at least 0.1 mm.
                if (std::fabs(r.height()) < 0.01 || std::fabs(r.width()) < 0.01) {
                    const QString side = std::fabs(r.height()) < 0.01 ? QStringLiteral("border-top") : QStringLiteral("border-left");
                    html += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;padding:0;%5:%6 solid %7\"></div>\n")
                                .arg(px(std::min(r.left(), r.right())), px(std::min(r.top(), r.bottom())), px(std::fabs(r.width())),
                                     px(std::fabs(r.height())), side, px(std::max(0.1, s.frameWidth)), s.frameColor.name());
                } else {
                    // Other lines become an SVG the size of the page, placed at the page's origin,
                    // so the line's endpoints stay page-absolute in pixels.
                    html += QStringLiteral("<svg style=\"position:absolute;left:0;top:0\" width=\"%1\" height=\"%2\"><line x1=\"%3\" y1=\"%4\" x2=\"%5\" y2=\"%6\" stroke=\"%7\" stroke-width=\"%8\"/></svg>\n")
                                .arg(page.size.width() * k).arg(page.size.height() * k).arg(r.left() * k).arg(r.top() * k)
                                .arg(r.right() * k).arg(r.bottom() * k).arg(s.frameColor.name()).arg(std::max(0.1, s.frameWidth) * k);
                }
                break;
            }
            // Rectangles get their fill and a full border of at least 0.1 mm.
            case Primitive::Kind::Rect:
                html += QStringLiteral("<div style=\"%1%2padding:0;border:%3 solid %4\"></div>\n")
                            .arg(box, fill, px(std::max(0.1, s.frameWidth)), s.frameColor.name());
                break;
            case Primitive::Kind::Picture:
            case Primitive::Kind::Barcode: {
                // Barcodes are rasterised by PageRenderer. When no image results, a picture is
                // skipped silently and a barcode shows its text in a red error box.
                const QImage image = p.kind == Primitive::Kind::Picture ? p.image : PageRenderer::barcodeImage(p);
                if (image.isNull()) {
                    if (p.kind == Primitive::Kind::Barcode)
                        html += QStringLiteral("<div style=\"%1color:red\">#ERRO %2</div>\n").arg(box, htmlEscape(p.text));
                    break;
                }
                // Embedded as a base64 PNG data URI. Barcodes use pixelated scaling so the bars
                // keep hard edges.
                html += QStringLiteral("<img style=\"%1%2\" src=\"data:image/png;base64,%3\" alt=\"%4\">\n")
                            .arg(box, p.kind == Primitive::Kind::Barcode ? QStringLiteral("image-rendering:pixelated;") : QString(),
                                 QString::fromLatin1(pngOf(image).toBase64()), htmlEscape(p.text));
                break;
            }
            }
        }
        html += QStringLiteral("</div>\n");
        // Cancelling returns before writeFile, so no file is written and an existing one is left
        // untouched.
        if (!step(progress, i + 1, total))
            return;
    }
    html += QStringLiteral("</body></html>\n");
    // UTF-8, matching the meta charset in the header.
    writeFile(fileName, html.toUtf8());
}

// ------------------------------------------------------------------------------------ RTF
void RtfExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    // 1440 twips per inch gives about 56.69 twips per mm; a 210 mm width becomes \paperw11906.
    constexpr double twipsPerMm = 1440.0 / 25.4;
    // Uses the same CellGrid as CSV: one paragraph per grid row, with a tab stop for each column.
    const CellGrid grid = CellGrid::build(doc);
    // Tab stops are measured from the first page's left margin, or from 10 mm when there are no
    // pages.
    const double left = doc.pages.empty() ? 10 : doc.pages[0].margins.left();
    // Declares code page 1252 and a single font f0, which every cell uses.
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\n");
    if (!doc.pages.empty()) {
        const Page& p0 = doc.pages[0];
        // Paper size and margins come from the first page alone and apply to the whole RTF
        // document.
        rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6\n")
                   .arg(qRound(p0.size.width() * twipsPerMm)).arg(qRound(p0.size.height() * twipsPerMm))
                   .arg(qRound(p0.margins.left() * twipsPerMm)).arg(qRound(p0.margins.right() * twipsPerMm))
                   .arg(qRound(p0.margins.top() * twipsPerMm)).arg(qRound(p0.margins.bottom() * twipsPerMm));
    }
    // One tab stop per column after the first, at the column's position minus the margin; column 0
    // starts at the margin. A column at 60 mm with a 10 mm margin gives \tx2835.
    QString tabs;
    for (std::size_t c = 1; c < grid.columns.size(); ++c)
        tabs += QStringLiteral("\\tx%1").arg(qRound((grid.columns[c] - left) * twipsPerMm));
    int page = 0;
    std::size_t r = 0;
    const int total = int(doc.pages.size());
    for (page = 0; page < total; ++page) {
        if (page > 0)
            rtf += QStringLiteral("\\page\n");
        // r carries over between pages, so grid rows must come in page order. The loop for a page
        // stops at the first row belonging to another page.
        for (; r < grid.rows.size() && grid.rows[r].page == page; ++r) {
            const GridRow& row = grid.rows[r];
            rtf += QStringLiteral("\\pard") + tabs + u' ';
            int col = 0;
            for (const GridCell& c : row.cells) {
                // col counts the tabs written, so a cell at column 3 after one at column 0 gets
                // three tabs.
                while (col < c.column) {
                    rtf += QStringLiteral("\\tab ");
                    ++col;
                }
                const ObjectStyle& s = c.primitive->object ? c.primitive->object->style : ObjectStyle();
                // Each cell is its own group, so \b and \i end with the cell. \fs takes
                // half-points: 10 pt becomes \fs20.
                rtf += QStringLiteral("{\\fs%1%2%3 ").arg(qRound(s.fontSize * 2)).arg(s.bold ? QStringLiteral("\\b") : QString())
                           .arg(s.italic ? QStringLiteral("\\i") : QString());
                rtf += rtfEscape(c.text) + u'}';
            }
            rtf += QStringLiteral("\\par\n");
        }
        // Pictures and barcodes follow the page's text as separate paragraphs, in item order, not
        // at their page positions.
        for (const Primitive& p : doc.pages[page].items) {
            if (p.kind != Primitive::Kind::Picture && p.kind != Primitive::Kind::Barcode)
                continue;
            const QImage image = p.kind == Primitive::Kind::Picture ? p.image : PageRenderer::barcodeImage(p);
            if (image.isNull())
                continue;
            // \picw and \pich give the PNG's pixel size, and the goal sizes give the printed size
            // in twips from the primitive's rect. The PNG bytes follow as hex.
            rtf += QStringLiteral("\\pard{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n%5}\\par\n")
                       .arg(image.width()).arg(image.height()).arg(qRound(p.rect.width() * twipsPerMm))
                       .arg(qRound(p.rect.height() * twipsPerMm)).arg(QString::fromLatin1(pngOf(image).toHex()));
        }
        // Cancelling returns before anything is written.
        if (!step(progress, page + 1, total))
            return;
    }
    rtf += QStringLiteral("}\n");
    writeFile(fileName, rtf.toLatin1());
}

// ------------------------------------------------------------------------------------ list
std::vector<std::unique_ptr<ReportExporter>> standardExporters() {
    // The list order is the order exporterForExtension searches in.
    std::vector<std::unique_ptr<ReportExporter>> out;
    out.push_back(std::make_unique<PdfExporter>());
    out.push_back(std::make_unique<XlsxExporter>());
    out.push_back(std::make_unique<SpreadsheetMlExporter>());
    out.push_back(std::make_unique<OdsExporter>());
    out.push_back(std::make_unique<HtmlExporter>());
    out.push_back(std::make_unique<RtfExporter>());
    out.push_back(std::make_unique<CsvExporter>());
    out.push_back(std::make_unique<TextExporter>());
    return out;
}

// Builds a fresh list on each call and moves the first exporter whose extension matches, ignoring
// case, out of it. "htm" is accepted as an extra alias for HTML, and any other unknown extension
// gives nullptr.
std::unique_ptr<ReportExporter> exporterForExtension(const QString& extension) {
    for (auto& e : standardExporters())
        if (e->fileExtension().compare(extension, Qt::CaseInsensitive) == 0)
            return std::move(e);
    if (extension.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0)
        return std::make_unique<HtmlExporter>();
    return nullptr;
}

} // namespace qv::report
