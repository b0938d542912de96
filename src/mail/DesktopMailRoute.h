#pragma once

#include <QString>
#include <QStringList>

// Hands one message per recipient to the desktop's mail client through xdg-email; the operator
// completes and sends each there. Only the hand-over can be counted: a message the client
// refused to open counts as failed, and failed recipients go to ErrosEmail.txt.
class DesktopMailRoute {
public:
    explicit DesktopMailRoute(const QString& programFolder) : programFolder_(programFolder) {}

    // The program to run; "xdg-email" found on PATH unless set.
    void setProgram(const QString& program) { program_ = program; }

    struct Result {
        int handedOver = 0;
        QStringList failed;
        QStringList errors; // one text per failure, for the log
    };

    // bodyText: the message as plain text (the desktop route cannot carry HTML).
    // attachmentPaths: the attachment text, paths separated by ";".
    Result send(const QStringList& recipients, const QString& subject, const QString& bodyText,
                const QString& attachmentPaths);

    // The box text after a run: how many were handed over and how many failed.
    static QString summary(const Result& result);

private:
    QString handOver(const QString& recipient, const QString& subject, const QString& bodyText,
                     const QStringList& attachments) const;

    QString programFolder_;
    QString program_ = QStringLiteral("xdg-email");
};
