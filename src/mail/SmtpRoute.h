#pragma once

#include "mail/SmtpSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// The message the operator composed, sent once per recipient text.
struct EmailDraft {
    QStringList recipients; // recipient texts in list order
    QString subject;
    QString html;                 // the inner HTML of the editor's body
    QString attachment;           // as typed; double quotes are dropped
    QSet<QString> insertedImages; // local files the operator inserted through the editor
};

struct EmailRunResult {
    QStringList sent;
    QStringList failed;
};

// Sends a draft over SMTP, one message per recipient, writing the send log as it goes. A
// failure of one message is logged and the run goes on; a failure of the connection itself
// (server unreachable, TLS, login) ends the run with ESmtpError, as no further message could
// go out. Failed recipients are written to ErrosEmail.txt in the program folder.
class SmtpRoute {
public:
    using LogLine = std::function<void(const QString&)>;

    SmtpRoute(const SmtpSettings& settings, const QString& password, const QString& programFolder);

    void setLogLine(LogLine logLine) { logLine_ = std::move(logLine); }

    EmailRunResult send(const EmailDraft& draft);

private:
    void log(const QString& line) const {
        if (logLine_)
            logLine_(line);
    }

    SmtpSettings settings_;
    QString password_;
    QString programFolder_;
    LogLine logLine_;
};
