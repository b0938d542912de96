#pragma once

#include <QByteArray>
#include <QString>

struct HttpResponse;

// Reading registry pages: their text in the page's own charset, values between markers and
// HTML entities.
namespace qv::registry {

// One answer of a registry site as text. The charset comes from the Content-Type header, else
// from a meta tag of the page, else Windows-1252 (what these sites send without saying).
struct Page {
    QByteArray raw;
    QString text;
    QByteArray charset; // as used for decoding, lower case
    QString effectiveUrl;
    bool empty() const { return raw.isEmpty(); }
};
Page pageOf(const HttpResponse& response);
Page pageOf(const QByteArray& body, const QByteArray& contentType);

// A value of a page that is really UTF-8 although the page did not say so: its bytes read again
// as UTF-8 when they are valid UTF-8; otherwise the value unchanged.
QString utf8Value(const QString& value, const Page& page);

// "%41+b" -> "A b": the registries' error texts arrive URL-encoded now and then.
QString urlDecoded(const QString& text);

} // namespace qv::registry

// The text after the first start marker at or after position from, up to the next end marker,
// trimmed; empty without a start marker or without an end marker after it.
QString ExtrairEntre(const QString& page, const QString& start, qsizetype from, const QString& end);

// decode: the entities of the registry pages ("&amp;", "&lt;", "&gt;", "&quot;", "&#39;",
// "&apos;", the accented Latin letters and every numeric "&#N;" / "&#xH;") become their
// characters, in one pass over the text, so "&amp;lt;" gives "&lt;". Other entities ("&nbsp;")
// stay, as the pages' markers rely on them. Without decode, & < > " ' are escaped.
QString DecodificarHtml(const QString& text, bool decode = true);
