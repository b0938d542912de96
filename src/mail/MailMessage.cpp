/*
 * Builds a complete MIME message as raw bytes with CRLF line endings, ready to be sent over SMTP.
 * Header fields and recipients are checked first; bad input throws ESmtpError with Reason::Input,
 * and an unreadable file throws it with Reason::Message. EmbedImages rewrites the img sources of
 * inserted local files to cid: references and lists those files. BuildMailMessage then adds each
 * listed file as an inline part with the matching Content-ID, so the HTML and data.images must
 * come from the same EmbedImages call. The message holds the attachment, the inline images, an
 * empty plain-text part and the base64 HTML body, in that order.
 */
#include "mail/MailMessage.h"

#include "net/ESmtpError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace {

// Line terminator used for every header line, boundary line and body line of the message.
const QByteArray crlf = QByteArrayLiteral("\r\n");

// Only characters up to '~' count as ASCII; control characters below 0x20 pass this test, while
// DEL and anything above it fail.
bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// Splits the encoding into lines of 76 characters, each ending in CRLF. For 200 encoded bytes the
// reserve is 200 + 2*2 + 2 = 206, which is exactly three lines plus their CRLFs. Empty data gives
// empty output.
QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + crlf;
    return out;
}

// The src attribute as the editor wrote it: entities decoded, a file: URL turned into its path.
QString localPathOf(QString src) {
    // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
    src.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    const QUrl url(src);
    return url.isLocalFile() ? url.toLocalFile() : src;
}

// Reads the whole file into memory.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESmtpError(
            ESmtpError::Reason::Message,
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(path, file.errorString()));
    return file.readAll();
}

// A parameter value for file names: quoted ASCII, or RFC 2231 for anything else.
QByteArray fileParameter(const char* name, const QString& fileName) {
    // A name that is ASCII and has no quote or backslash is quoted as it is. Any other name is
    // percent-encoded, so "relatório.pdf" gives filename*=UTF-8''relat%C3%B3rio.pdf.
    if (isAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\')))
        return QByteArray(name) + "=\"" + fileName.toLatin1() + '"';
    return QByteArray(name) + "*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

QByteArray mimeTypeOf(const QString& path) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path).name().toLatin1();
}

// An empty or blank name gives the bare address. An ASCII name is quoted, with backslashes and
// quotes escaped, so Ana "S" becomes "Ana \"S\"" <address>. Any other name becomes encoded words.
QByteArray mailbox(const QString& name, const QString& address) {
    if (name.trimmed().isEmpty())
        return address.trimmed().toUtf8();
    QByteArray shown;
    if (isAscii(name)) {
        QString quoted = name.trimmed();
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    } else {
        shown = EncodeHeaderText(name.trimmed());
    }
    return shown + " <" + address.trimmed().toUtf8() + '>';
}

} // namespace

// Rejects CR, LF, tab, every other character below 0x20, and DEL, because a line break would start
// a new header line inside the message.
void CheckHeaderValue(const QString& what, const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw ESmtpError(
                ESmtpError::Reason::Input,
                QStringLiteral("O campo %1 não pode conter quebras de linha nem caracteres de controle.")
                    .arg(what));
}

// Only double-quoted src attributes are matched. Sources that were not inserted through the
// editor, or that are not existing files, stay as they are. Content IDs count accepted images as
// 000001, 000002 and so on, so the same file used twice gets two parts.
QString EmbedImages(const QString& html, const QSet<QString>& insertedFiles, QList<TImagemAnexo>* images) {
    images->clear();
    static const QRegularExpression src(QStringLiteral(R"((<img\b[^>]*?\bsrc\s*=\s*")([^"]*)("))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    auto match = src.globalMatch(html);
    while (match.hasNext()) {
        const QRegularExpressionMatch m = match.next();
        const QString path = localPathOf(m.captured(2));
        if (!insertedFiles.contains(path) || !QFileInfo(path).isFile())
            continue;
        const QString contentId = QStringLiteral("%1").arg(images->size() + 1, 6, 10, QLatin1Char('0'));
        images->append({contentId, path});
        // Only the src value is replaced, so the tag's other attributes and its quotes are kept.
        result += html.mid(last, m.capturedStart(2) - last) + QStringLiteral("cid:") + contentId;
        last = m.capturedEnd(2);
    }
    return result + html.mid(last);
}

// The excluded set contains "@", so exactly one "@" is allowed, with at least one character on
// each side.
bool IsPlainAddress(const QString& address) {
    // local@domain with nothing a command line, a header or a mailto: URL would read as syntax,
    // and no leading dash a program would take for an option.
    static const QRegularExpression plain(
        QStringLiteral(R"(^(?!-)[^\s<>()\[\]\\,;:"'?&%@]+@[^\s<>()\[\]\\,;:"'?&%@]+$)"));
    return plain.match(address).hasMatch();
}

// "a@x; ;b@y," gives [a@x, b@y]; empty and blank pieces are dropped, and each kept piece is
// trimmed.
QStringList SplitAddresses(const QString& recipientText) {
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QStringList addresses;
    for (const QString& piece : recipientText.split(separators, Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            addresses << piece.trimmed();
    return addresses;
}

// The control-character check runs on the whole text before splitting, so a newline anywhere is
// rejected even between separators.
QStringList RecipientAddresses(const QString& recipientText) {
    CheckHeaderValue(QStringLiteral("Destinatário"), recipientText);
    const QStringList addresses = SplitAddresses(recipientText);
    if (addresses.isEmpty())
        throw ESmtpError(ESmtpError::Reason::Input, QStringLiteral("Nenhum endereço de email informado."));
    for (const QString& address : addresses)
        if (!IsPlainAddress(address))
            throw ESmtpError(ESmtpError::Reason::Input,
                             QStringLiteral("Endereço de email inválido: \"%1\"").arg(address));
    return addresses;
}

QByteArray EncodeHeaderText(const QString& text) {
    if (isAscii(text))
        return text.toLatin1();
    // Whole characters per word; 39 bytes make 64 columns, so even the first line, after
    // "Subject: ", stays within 76.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so no encoded word splits it.
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // Each encoded word after the first is folded onto a continuation line that starts with a
        // space.
        if (chunk.size() + bytes.size() > 39)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

// All validation runs before any bytes are built. A new random boundary and Message-ID are made
// for each call.
QByteArray BuildMailMessage(const MailMessageData& data) {
    CheckHeaderValue(QStringLiteral("Assunto"), data.subject);
    const QStringList to = RecipientAddresses(data.to);
    CheckHeaderValue(QStringLiteral("Remetente"), data.fromAddress);
    CheckHeaderValue(QStringLiteral("Nome do Remetente"), data.fromName);

    const QByteArray boundary = "=_quorvel_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + crlf;
    m += "From: " + mailbox(data.fromName, data.fromAddress) + crlf;
    m += "Reply-To: " + data.fromAddress.trimmed().toUtf8() + crlf;
    m += "To: " + to.join(QStringLiteral(", ")).toUtf8() + crlf;
    m += "Subject: " + EncodeHeaderText(data.subject) + crlf;
    // Identified under the sender's own domain, as receiving servers expect.
    const QString domain = data.fromAddress.section(QLatin1Char('@'), 1).trimmed();
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' +
         (IsPlainAddress(data.fromAddress.trimmed()) ? domain.toUtf8() : QByteArrayLiteral("quorvel.local")) +
         '>' + crlf;
    m += "MIME-Version: 1.0" + crlf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + crlf;
    m += "Content-Disposition: inline" + crlf + crlf;
    m += "This is a multi-part message in MIME format." + crlf;

    // An empty attachment path adds no attachment part.
    if (!data.attachmentPath.isEmpty()) {
        const QByteArray bytes = readFile(data.attachmentPath);
        const QString name = QFileInfo(data.attachmentPath).fileName();
        m += "--" + boundary + crlf;
        m += "Content-Type: " + mimeTypeOf(data.attachmentPath) + "; " + fileParameter("name", name) + crlf;
        m += "Content-Transfer-Encoding: base64" + crlf;
        m += "Content-Disposition: attachment; " + fileParameter("filename", name) + crlf + crlf;
        m += base64Lines(bytes);
    }
    for (const TImagemAnexo& image : data.images) {
        const QByteArray bytes = readFile(image.fileName);
        m += "--" + boundary + crlf;
        m += "Content-Type: " + mimeTypeOf(image.fileName) + crlf;
        m += "Content-Transfer-Encoding: base64" + crlf;
        m += "Content-Disposition: inline; " +
             fileParameter("filename", QFileInfo(image.fileName).fileName()) + crlf;
        m += "Content-ID: <" + image.contentId.toLatin1() + '>' + crlf + crlf;
        m += base64Lines(bytes);
    }
    m += "--" + boundary + crlf;
    m += "Content-Type: text/plain; charset=UTF-8" + crlf;
    m += "Content-Transfer-Encoding: 7bit" + crlf + crlf + crlf;
    m += "--" + boundary + crlf;
    m += "Content-Type: text/html; charset=UTF-8" + crlf;
    m += "Content-Transfer-Encoding: base64" + crlf + crlf;
    m += base64Lines(data.html.toUtf8());
    // The closing delimiter ends with "--", which ends the multipart body.
    m += "--" + boundary + "--" + crlf;
    return m;
}
