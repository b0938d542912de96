#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One image embedded in an HTML message: "000001" for the first of the message, and so on.
struct TImagemAnexo {
    QString contentId;
    QString fileName;
};

// Replaces the src of every image the operator inserted from a local file (insertedFiles) by
// "cid:" and its content id, and lists those images in order. Any other src (a web address, a
// file the operator did not insert, a file that is gone) stays as it is: it is shown as a link
// by the reader's program and never read from this disk.
QString EmbedImages(const QString& html, const QSet<QString>& insertedFiles, QList<TImagemAnexo>* images);

// The addresses of one recipient text: a register value may hold several, separated by ";" or ",".
QStringList SplitAddresses(const QString& recipientText);

// A bare address, local@domain, without blanks, quotes, brackets or the characters a mailto:
// URL or a command line would read as syntax.
bool IsPlainAddress(const QString& address);

// The addresses of one recipient text, each checked with IsPlainAddress. Throws ESmtpError
// (Input) for a line break, an empty text or an address that is not plain.
QStringList RecipientAddresses(const QString& recipientText);

// A header value as RFC 2047 encoded words when it is not plain ASCII, folded to short lines.
QByteArray EncodeHeaderText(const QString& text);

// What one message carries. Parts go out in this order: the attachment, the embedded images,
// an empty text/plain part and the HTML.
struct MailMessageData {
    QString fromAddress;
    QString fromName;
    QString to; // one recipient text
    QString subject;
    QString html;
    QString attachmentPath; // empty: none
    QList<TImagemAnexo> images;
};

// The whole message, CR LF line ends. Throws ESmtpError (Input) for a line break in the subject,
// sender or recipient, and (Message) for an attachment or image that cannot be read.
QByteArray BuildMailMessage(const MailMessageData& data);

// Throws ESmtpError (Input) when text holds a line break or another control character.
void CheckHeaderValue(const QString& what, const QString& text);
