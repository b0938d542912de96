#pragma once

#include <QString>
#include <QStringList>

// Writes the recipients whose message failed, one a line, to ErrosEmail.txt in the program
// folder, replacing an older file. Nothing is written when none failed.
void WriteEmailErrors(const QString& programFolder, const QStringList& failedRecipients);

QString EmailErrorsFilePath(const QString& programFolder);
