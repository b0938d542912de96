/*
 * Sends a draft one recipient text at a time over a single SmtpClient, building each message from
 * the draft and the settings. Each recipient ends up in either sent or failed. The failed list is
 * written to the errors file both after a normal end and before a connection failure is rethrown.
 */
#include "mail/SmtpRoute.h"

#include "mail/EmailErrors.h"
#include "mail/MailMessage.h"
#include "net/SmtpClient.h"

SmtpRoute::SmtpRoute(const SmtpSettings& settings, const QString& password, const QString& programFolder)
    : settings_(settings), password_(password), programFolder_(programFolder) {}

EmailRunResult SmtpRoute::send(const EmailDraft& draft) {
    EmailRunResult result;
    SmtpClient smtp(settings_.server(password_));
    QString attachment = draft.attachment;
    // Double quotes are removed from the path once, before the loop; the result is trimmed for
    // each message.
    attachment.remove(QLatin1Char('"'));

    for (qsizetype i = 0; i < draft.recipients.size(); ++i) {
        const QString& recipient = draft.recipients.at(i);
        MailMessageData data;
        // Run anew for each message, so each message gets its own image list.
        data.html = EmbedImages(draft.html, draft.insertedImages, &data.images);
        log(QStringLiteral("   Enviando email para ") + recipient);
        try {
            data.fromAddress = settings_.senderAddress;
            data.fromName = settings_.senderName;
            data.to = recipient;
            data.subject = draft.subject;
            data.attachmentPath = attachment.trimmed();
            const QByteArray message = BuildMailMessage(data);
            // RecipientAddresses throws for a bad recipient text; that lands in the catch and
            // fails only this recipient.
            smtp.send(settings_.senderAddress, RecipientAddresses(recipient), message);
            log(QStringLiteral("   Email enviado com sucesso para ") + recipient);
            result.sent << recipient;
        } catch (const ESmtpError& error) {
            log(QStringLiteral("   Falha no envio para ") + recipient);
            log(QStringLiteral("   ERRO: ") + error.text());
            result.failed << recipient;
            if (error.connectionFailed()) {
                // Nothing else can go out over this server: the recipients left are not tried.
                result.failed << draft.recipients.mid(i + 1);
                WriteEmailErrors(programFolder_, result.failed);
                throw;
            }
        }
    }
    smtp.disconnect();
    WriteEmailErrors(programFolder_, result.failed);
    return result;
}
