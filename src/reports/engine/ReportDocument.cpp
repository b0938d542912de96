/*
 * Turns a laid-out document into the line-based text that golden-file tests compare. Each page
 * gives a header line with its number, the page count and its size, then one line per primitive,
 * and the document's warnings close the dump.
 */
#include "reports/engine/ReportDocument.h"

namespace qv::report {

namespace {

// One decimal; a small negative such as -0.04 would print as "-0.0", so it is normalised to "0.0"
// to keep dumps stable.
QString mm(double v) {
    QString s = QString::number(v, 'f', 1);
    if (s == u"-0.0")
        s = QStringLiteral("0.0");
    return s;
}

// Newlines become \n, carriage returns are dropped and quotes and backslashes are escaped, so
// every primitive stays on a single dump line.
QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            continue;
        else if (c == u'"' || c == u'\\')
            out += u'\\', out += c;
        else
            out += c;
    }
    out += u'"';
    return out;
}

} // namespace

QString dumpPrimitive(const Primitive& p) {
    // Indexed by Primitive::Kind, so the order must follow the enum.
    static const char* const kinds[] = {"text", "line", "rect", "picture", "barcode"};
    QString s = QString::fromLatin1(kinds[int(p.kind)]);
    s += u' ' + mm(p.rect.x()) + u' ' + mm(p.rect.y()) + u' ' + mm(p.rect.width()) + u' ' +
         mm(p.rect.height());
    // A missing band or object leaves its side empty, e.g. ".Memo1" for an object without a band.
    s += u' ' + (p.band ? p.band->name : QString()) + u'.' + (p.object ? p.object->name : QString());
    switch (p.kind) {
    case Primitive::Kind::Text:
        s += u' ' + quoted(p.text);
        if (p.error)
            s += QStringLiteral(" error");
        break;
    case Primitive::Kind::Picture:
        s += QStringLiteral(" %1x%2").arg(p.image.width()).arg(p.image.height());
        break;
    case Primitive::Kind::Barcode: {
        static const char* const types[] = {"code128", "ean13", "code39", "qr"};
        // Indexed by BarcodeKind; without an object the type falls back to code128.
        s += u' ' + QString::fromLatin1(types[int(p.object ? p.object->barcode : BarcodeKind::Code128)]) +
             u' ' + quoted(p.text);
        break;
    }
    default:
        break;
    }
    return s;
}

QString dumpDocument(const ReportDocument& document) {
    QString out;
    const int total = int(document.pages.size());
    for (int i = 0; i < total; ++i) {
        const Page& page = document.pages[i];
        out += QStringLiteral("page %1/%2 %3x%4\n")
                   .arg(i + 1)
                   .arg(total)
                   .arg(mm(page.size.width()), mm(page.size.height()));
        for (const Primitive& p : page.items)
            out += dumpPrimitive(p) + u'\n';
    }
    for (const QString& w : document.warnings)
        out += QStringLiteral("warning %1\n").arg(w);
    return out;
}

} // namespace qv::report
