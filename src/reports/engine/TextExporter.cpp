/*
 * Renders a laid-out document as plain text by putting each page's text primitives on a character
 * grid of 2 mm by 4 mm, measured from the page margins. Items are placed top to bottom then left
 * to right, multi-line text uses the rows that follow, and text that would overlap earlier text on
 * a row is pushed one blank past it. All pages are joined, then columns that are blank in every
 * line are squeezed before the text is written as Windows-1252 with CRLF line ends.
 */
#include "reports/engine/TextExporter.h"

#include "reports/engine/ExportSupport.h"
#include "utils/Win1252.h"

#include <algorithm>
#include <cmath>

namespace qv::report {

using namespace exportsupport;

QString TextExporter::toText(const ReportDocument& doc) {
    constexpr double charW = 2.0, lineH = 4.0;
    std::vector<QString> lines;
    for (const Page& page : doc.pages) {
        std::vector<QString> pageLines;
        std::vector<const Primitive*> texts;
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Kind::Text && !p.text.isEmpty())
                texts.push_back(&p);
        // Stable sort by top then left, so primitives with equal positions keep their order in
        // page.items.
        std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
            return std::make_pair(a->rect.top(), a->rect.left()) <
                   std::make_pair(b->rect.top(), b->rect.left());
        });
        for (const Primitive* p : texts) {
            const QStringList parts = p->text.split(u'\n');
            // Rows are counted from the top margin: a top of 30 mm with a 10 mm margin gives row
            // lround(20 / 4) = 5.
            int row = int(std::lround((p->rect.top() - page.margins.top()) / lineH));
            for (const QString& part : parts) {
                if (row >= int(pageLines.size()))
                    pageLines.resize(row + 1);
                QString& line = pageLines[row];
                int col = std::max(0, int(std::lround((p->rect.left() - page.margins.left()) / charW)));
                QString piece = part;
                // Right-aligned objects are padded on the left to the width of their rect: a 20 mm
                // rect holds 10 characters, so "42" gets 8 leading spaces.
                if (p->object && (p->object->style.align & Qt::AlignRight)) {
                    const int width = int(std::lround(p->rect.width() / charW));
                    if (piece.size() < width)
                        piece = QString(width - piece.size(), u' ') + piece;
                }
                QString trimmedLine = line;
                while (trimmedLine.endsWith(u' '))
                    trimmedLine.chop(1);
                if (!trimmedLine.isEmpty() && col <= trimmedLine.size())
                    col = int(trimmedLine.size()) + 1; // never over earlier text: one blank after it
                line = trimmedLine;
                if (line.size() < col)
                    line += QString(col - line.size(), u' ');
                // Overwrites the line from col with the piece and keeps any characters that were
                // past its end.
                line = line.left(col) + piece + line.mid(col + piece.size());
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
    std::vector<bool> blank(width, true);
    for (const QString& l : lines)
        for (int i = 0; i < l.size(); ++i)
            if (l[i] != u' ')
                blank[i] = false;
    std::vector<bool> keep(width, true);
    // A blank column is kept only if the column before it has text, so each run of blank columns
    // shrinks to one; blank columns at the start of every line are all dropped.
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
        out += r + QStringLiteral("\r\n");
    }
    return out;
}

void TextExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                  const Progress& progress) {
    const QString text = toText(doc);
    writeFile(fileName, ToWin1252(text));
    // Progress is reported once, after the file is written, as all pages done.
    step(progress, int(doc.pages.size()), int(doc.pages.size()));
}

} // namespace qv::report
