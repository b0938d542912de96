/*
 * Turns registry answers into text and pulls values out of it. pageOf takes the charset from the
 * Content-Type header, else from the first 4096 bytes of the body, and decodes the body with it.
 * It uses Windows-1252 when no charset is named, and Latin-1 when the decoder does not know the
 * name. utf8Value later encodes a value back into that recorded charset to re-read it as UTF-8.
 * ExtrairEntre cuts text between markers, and DecodificarHtml either escapes text or resolves
 * entities through entityAt in one left-to-right pass.
 */
#include "registry/HtmlText.h"

#include "net/HttpTypes.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

namespace qv::registry {

namespace {

// Returns the charset name in lower case, e.g. 'text/html; Charset="UTF-8"' gives "utf-8", and
// empty when no charset= appears. The bytes are read as Latin-1 so that any byte sequence can be
// matched.
QByteArray charsetIn(const QByteArray& text) {
    static const QRegularExpression pattern(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

} // namespace

Page pageOf(const QByteArray& body, const QByteArray& contentType) {
    Page page;
    page.raw = body;
    page.charset = charsetIn(contentType);
    if (page.charset.isEmpty()) {
        // A meta tag sits in the head: the first few kilobytes are enough.
        page.charset = charsetIn(body.left(4096));
    }
    if (page.charset.isEmpty() || page.charset == "iso-8859-1" || page.charset == "latin1")
        page.charset = "windows-1252"; // its superset, as browsers read it
    QStringDecoder decoder(page.charset.constData());
    // The decoder does not know the charset name. The body is then mapped byte for byte as
    // Latin-1, and the charset field records that, so utf8Value later encodes with a codec that
    // exists.
    if (!decoder.isValid()) {
        page.charset = "iso-8859-1";
        page.text = QString::fromLatin1(body);
    } else {
        page.text = decoder.decode(body);
    }
    return page;
}

Page pageOf(const HttpResponse& response) {
    Page page = pageOf(response.body, response.header("Content-Type"));
    page.effectiveUrl = response.effectiveUrl;
    return page;
}

// Encoding the value back into the page's charset recovers the bytes the page sent, which are then
// decoded as UTF-8. For example, "SÃ£o" on a page read as windows-1252 gives "São". Any encoding
// or decoding error returns the input unchanged.
QString utf8Value(const QString& value, const Page& page) {
    if (page.charset == "utf-8" || page.charset == "utf8")
        return value;
    QStringEncoder encoder(page.charset.constData());
    if (!encoder.isValid())
        return value;
    const QByteArray bytes = encoder.encode(value);
    if (encoder.hasError())
        return value;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? value : decoded;
}

// A '+' becomes a space before percent decoding, as in form encoding, so a literal plus must
// arrive as %2B.
QString urlDecoded(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

} // namespace qv::registry

// A negative from is treated as 0. The end marker is searched for only after the whole start
// marker, so start and end may be the same text.
QString ExtrairEntre(const QString& page, const QString& start, qsizetype from, const QString& end) {
    const qsizetype s = page.indexOf(start, qMax<qsizetype>(0, from));
    if (s < 0)
        return {};
    const qsizetype valueStart = s + start.size();
    const qsizetype e = page.indexOf(end, valueStart);
    if (e < 0)
        return {};
    return page.mid(valueStart, e - valueStart).trimmed();
}

namespace {

struct NamedEntity {
    const char* name;
    char16_t character;
};

// Names are matched case-sensitively, so "Aacute" and "aacute" are separate entries. A name not
// listed here makes entityAt return 0, and the '&' is then copied as plain text.
const NamedEntity Entities[] = {
    {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},    {"apos", u'\''},
    {"aacute", u'á'},  {"Aacute", u'Á'},  {"acirc", u'â'},   {"Acirc", u'Â'},   {"atilde", u'ã'},
    {"Atilde", u'Ã'},  {"agrave", u'à'},  {"Agrave", u'À'},  {"eacute", u'é'},  {"Eacute", u'É'},
    {"ecirc", u'ê'},   {"Ecirc", u'Ê'},   {"iacute", u'í'},  {"Iacute", u'Í'},  {"oacute", u'ó'},
    {"Oacute", u'Ó'},  {"otilde", u'õ'},  {"Otilde", u'Õ'},  {"ocirc", u'ô'},   {"Ocirc", u'Ô'},
    {"uacute", u'ú'},  {"Uacute", u'Ú'},  {"uuml", u'ü'},    {"Uuml", u'Ü'},    {"ccedil", u'ç'},
    {"Ccedil", u'Ç'},
};

// The entity starting at text[i] ('&'): its character and length, or length 0.
qsizetype entityAt(const QString& text, qsizetype i, QString* out) {
    // The semicolon must lie within 10 characters of the '&', so at most 9 characters sit between
    // them; "&#x10FFFF;" has 8 and fits.
    const qsizetype semicolon = text.indexOf(u';', i + 1);
    if (semicolon < 0 || semicolon - i > 10)
        return 0;
    const QStringView name = QStringView(text).mid(i + 1, semicolon - i - 1);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, values above U+10FFFF and surrogate code points are refused, as is a number that
        // does not parse, such as "&#x;". In each case the '&' is kept as plain text.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        const char32_t c = code;
        *out = QString::fromUcs4(&c, 1);
        // The length counts from '&' to ';' inclusive, so "&#39;" gives 5.
        return semicolon - i + 1;
    }
    for (const NamedEntity& e : Entities) {
        if (name == QLatin1String(e.name)) {
            *out = QChar(e.character);
            return semicolon - i + 1;
        }
    }
    return 0;
}

} // namespace

QString DecodificarHtml(const QString& text, bool decode) {
    // Escaping mode: toHtmlEscaped handles & < > and ", and the apostrophe is added as &#39;.
    if (!decode) {
        QString out = text.toHtmlEscaped();
        return out.replace(u'\'', QLatin1String("&#39;"));
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            QString character;
            if (const qsizetype length = entityAt(text, i, &character)) {
                out += character;
                // Jumps to the ';' so that the loop's own ++i lands on the character after the
                // entity.
                i += length - 1;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}
