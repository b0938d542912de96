/*
 * Hands a message to the desktop mail program once per recipient. send splits the attachment text
 * into paths, calls handOver for each recipient and collects the count and the error texts. It
 * then writes the failed recipients through WriteEmailErrors. handOver returns an empty string on
 * success and an error text otherwise, so no failure reaches send as an exception.
 */
#include "mail/DesktopMailRoute.h"

#include "mail/EmailErrors.h"
#include "mail/MailMessage.h"
#include "net/ESmtpError.h"
#include "utils/TerminationSignalMask.h"

#include <QFileInfo>
#include <QProcess>

DesktopMailRoute::Result DesktopMailRoute::send(const QStringList& recipients, const QString& subject,
                                                const QString& bodyText, const QString& attachmentPaths) {
    QStringList attachments;
    // As the desktop route always read it: paths up to the first empty piece.
    for (const QString& piece : attachmentPaths.split(QLatin1Char(';'))) {
        // Example: "a.pdf;\"b c.pdf\";;d.pdf" gives a.pdf and b c.pdf; d.pdf after the empty piece
        // is never read, and an empty text gives no attachments.
        if (piece.trimmed().isEmpty())
            break;
        attachments << QString(piece).remove(QLatin1Char('"')).trimmed();
    }

    Result result;
    for (const QString& recipient : recipients) {
        const QString error = handOver(recipient, subject, bodyText, attachments);
        if (error.isEmpty()) {
            ++result.handedOver;
        } else {
            result.failed << recipient;
            result.errors << error;
        }
    }
    // With no failures nothing is written, so an ErrosEmail.txt from an earlier run stays as it
    // was.
    WriteEmailErrors(programFolder_, result.failed);
    return result;
}

QString DesktopMailRoute::handOver(const QString& recipient, const QString& subject, const QString& bodyText,
                                   const QStringList& attachments) const {
    QStringList addresses;
    // The subject and address checks report through ESmtpError; its text becomes this recipient's
    // failure, and the program is never started for it.
    try {
        CheckHeaderValue(QStringLiteral("Assunto"), subject);
        addresses = RecipientAddresses(recipient);
    } catch (const ESmtpError& error) {
        return error.text();
    }
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                          QStringLiteral("--body"), bodyText};
    // The first attachment that is not an existing file fails this recipient before anything is
    // run.
    for (const QString& path : attachments) {
        if (!QFileInfo(path).isFile())
            return QStringLiteral("Anexo não encontrado: %1").arg(path);
        arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    }
    // Plain addresses never start with a dash, so none is read as an option.
    arguments << addresses;

    QProcess process;
    UnblockTerminationSignalsInChild(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, arguments);
    if (!process.waitForStarted(10000))
        return QStringLiteral("Não foi possível executar %1: %2").arg(program_, process.errorString());
    // The client may stay open with the message; xdg-email itself returns once it handed it over.
    if (!process.waitForFinished(120000))
        return QStringLiteral("%1 não respondeu.").arg(program_);
    // A crash or a nonzero exit fails the recipient, with the program's merged output in the text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 terminou com o código %2: %3")
            .arg(program_)
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QString DesktopMailRoute::summary(const Result& result) {
    // Example: 3 handed over and 1 failed give "3 E-mails enviados." and a second line, "1 E-mails
    // com falha (ver ErrosEmail.txt).".
    QString text = QString::number(result.handedOver) + QStringLiteral(" E-mails enviados.");
    if (!result.failed.isEmpty())
        text += QStringLiteral("\n%1 E-mails com falha (ver ErrosEmail.txt).").arg(result.failed.size());
    return text;
}
