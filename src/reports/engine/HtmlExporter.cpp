/*
 * Writes a laid-out report as one self-contained HTML file. Each page becomes a relatively
 * positioned div, and each primitive on it is placed absolutely in CSS pixels converted from
 * millimetres. Text, lines, rectangles, pictures and barcodes each get their own markup, and
 * images are embedded as base64 PNG data URIs, so the file needs no side files. Progress is
 * reported after each page, and cancelling stops before anything is written.
 */
#include "reports/engine/HtmlExporter.h"

#include "reports/engine/ExportSupport.h"
#include "reports/engine/LayoutEngine.h"
#include "reports/engine/PageRenderer.h"

#include <cmath>

namespace qv::report {

using namespace exportsupport;

namespace {

QString htmlEscape(const QString& s) {
    // Escaping has to come before the newline replacement. Otherwise the inserted <br> tags would
    // be escaped too.
    QString out = s.toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

} // namespace

void HtmlExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                  const Progress& progress) {
    // Converts millimetres to CSS pixels at 96 px per inch, about 3.78 px per mm, so 10 mm gives
    // "37.8px".
    constexpr double k = 96.0 / 25.4;
    auto px = [](double mm) { return QString::number(mm * k, 'f', 1) + QStringLiteral("px"); };
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                "<style>.page{position:relative;margin:0 0 16px 0;border:1px solid #ccc;overflow:hidden}"
                ".page div,.page img{position:absolute;box-sizing:border-box;overflow:hidden}"
                ".page div{padding:%2}</style></head><body>\n")
                .arg(doc.source ? doc.source->name.toHtmlEscaped() : QString(), px(kTextPadding));
    const int total = int(doc.pages.size());
    for (int i = 0; i < total; ++i) {
        const Page& page = doc.pages[i];
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                    .arg(px(page.size.width()), px(page.size.height()));
        for (const Primitive& p : page.items) {
            // A primitive without an object is drawn with a default ObjectStyle.
            const ObjectStyle s = p.object ? p.object->style : ObjectStyle();
            const QString box =
                QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                    .arg(px(p.rect.left()), px(p.rect.top()), px(p.rect.width()), px(p.rect.height()));
            QString border;
            // frame is a bit mask, and each side set in it gets its own CSS border with the same
            // width and colour.
            if (s.frame) {
                const QString b = QStringLiteral("%1 solid %2").arg(px(s.frameWidth), s.frameColor.name());
                if (s.frame & int(FrameSide::Left))
                    border += QStringLiteral("border-left:%1;").arg(b);
                if (s.frame & int(FrameSide::Top))
                    border += QStringLiteral("border-top:%1;").arg(b);
                if (s.frame & int(FrameSide::Right))
                    border += QStringLiteral("border-right:%1;").arg(b);
                if (s.frame & int(FrameSide::Bottom))
                    border += QStringLiteral("border-bottom:%1;").arg(b);
            }
            const QString fill =
                s.fill.isValid() ? QStringLiteral("background:%1;").arg(s.fill.name()) : QString();
            switch (p.kind) {
            case Primitive::Kind::Text: {
                // The order of the tests sets the priority: right wins over centre, and centre
                // wins over justify, when several flags are set.
                const char* align = (s.align & Qt::AlignRight)     ? "right"
                                    : (s.align & Qt::AlignHCenter) ? "center"
                                    : (s.align & Qt::AlignJustify) ? "justify"
                                                                   : "left";
                html += QStringLiteral("<div "
                                       "style=\"%1%2%3font-family:'%4';font-size:%5pt;%6%7%8color:%9;text-"
                                       "align:%10;%11\">%12</div>\n")
                            .arg(box, border, fill, s.fontFamily, QString::number(s.fontSize),
                                 s.bold ? QStringLiteral("font-weight:bold;") : QString(),
                                 s.italic ? QStringLiteral("font-style:italic;") : QString(),
                                 s.underline ? QStringLiteral("text-decoration:underline;") : QString(),
                                 p.error ? QStringLiteral("red") : s.color.name(), QString::fromLatin1(align),
                                 s.wordWrap ? QString() : QStringLiteral("white-space:nowrap;"),
                                 htmlEscape(p.text));
                break;
            }
            case Primitive::Kind::Line: {
                const QRectF r = p.rect;
                // A line thinner than 0.01 mm in either direction is treated as horizontal or
                // vertical and drawn as a div with a single border. min, max and fabs let a line
                // with negative width or height, one drawn right to left or bottom to top, work
                // the same way.
                if (std::fabs(r.height()) < 0.01 || std::fabs(r.width()) < 0.01) {
                    const QString side = std::fabs(r.height()) < 0.01 ? QStringLiteral("border-top")
                                                                      : QStringLiteral("border-left");
                    html += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;padding:0;%5:%6 "
                                           "solid %7\"></div>\n")
                                .arg(px(std::min(r.left(), r.right())), px(std::min(r.top(), r.bottom())),
                                     px(std::fabs(r.width())), px(std::fabs(r.height())), side,
                                     px(std::max(0.1, s.frameWidth)), s.frameColor.name());
                } else {
                    // A diagonal line gets an SVG the size of the whole page, anchored at the
                    // page's top-left corner, so the line's page coordinates can be used directly,
                    // in unitless pixels.
                    html += QStringLiteral("<svg style=\"position:absolute;left:0;top:0\" width=\"%1\" "
                                           "height=\"%2\"><line x1=\"%3\" y1=\"%4\" x2=\"%5\" y2=\"%6\" "
                                           "stroke=\"%7\" stroke-width=\"%8\"/></svg>\n")
                                .arg(page.size.width() * k)
                                .arg(page.size.height() * k)
                                .arg(r.left() * k)
                                .arg(r.top() * k)
                                .arg(r.right() * k)
                                .arg(r.bottom() * k)
                                .arg(s.frameColor.name())
                                .arg(std::max(0.1, s.frameWidth) * k);
                }
                break;
            }
            case Primitive::Kind::Rect:
                // A rectangle always gets a border at least 0.1 mm wide, whatever its frame mask
                // says.
                html += QStringLiteral("<div style=\"%1%2padding:0;border:%3 solid %4\"></div>\n")
                            .arg(box, fill, px(std::max(0.1, s.frameWidth)), s.frameColor.name());
                break;
            case Primitive::Kind::Picture:
            case Primitive::Kind::Barcode: {
                const QImage image =
                    p.kind == Primitive::Kind::Picture ? p.image : PageRenderer::barcodeImage(p);
                // A barcode whose image could not be made prints a red #ERRO mark with its text. A
                // picture with no image leaves nothing.
                if (image.isNull()) {
                    if (p.kind == Primitive::Kind::Barcode)
                        html += QStringLiteral("<div style=\"%1color:red\">#ERRO %2</div>\n")
                                    .arg(box, htmlEscape(p.text));
                    break;
                }
                html +=
                    QStringLiteral("<img style=\"%1%2\" src=\"data:image/png;base64,%3\" alt=\"%4\">\n")
                        .arg(box,
                             p.kind == Primitive::Kind::Barcode ? QStringLiteral("image-rendering:pixelated;")
                                                                : QString(),
                             QString::fromLatin1(pngOf(image).toBase64()), htmlEscape(p.text));
                break;
            }
            }
        }
        html += QStringLiteral("</div>\n");
        // When step returns false the export is cancelled, and it returns before writeFile, so no
        // file is written.
        if (!step(progress, i + 1, total))
            return;
    }
    html += QStringLiteral("</body></html>\n");
    writeFile(fileName, html.toUtf8());
}

} // namespace qv::report
