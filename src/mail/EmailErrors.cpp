/*
 * Builds the path of ErrosEmail.txt in the program folder and writes the file through QSaveFile,
 * so the old file is replaced only when the new one commits completely.
 */
#include "mail/EmailErrors.h"

#include <QDir>
#include <QSaveFile>

QString EmailErrorsFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("ErrosEmail.txt"));
}

void WriteEmailErrors(const QString& programFolder, const QStringList& failedRecipients) {
    if (failedRecipients.isEmpty())
        return;
    QSaveFile file(EmailErrorsFilePath(programFolder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return; // the send log already names every failure
    for (const QString& recipient : failedRecipients)
        file.write(recipient.toUtf8() + '\n');
    file.commit();
}
