#pragma once

#include "utils/QvError.h"

#include <QByteArray>
#include <QString>

// A failed web request. The text begins with "Erro na Requisição" and names the URL without
// credentials. A transport failure (refused, time-out, TLS, cancel) has status 0 and carries
// curl's own text in transportText(); an answer with status 400 or above carries its status
// line and body.
class EHttpError : public QvError {
public:
    enum class Reason { Transport, Timeout, Cancelled, Status };

    EHttpError(Reason reason, const QString& text, const QString& url, int status = 0,
               const QString& statusLine = {}, const QByteArray& body = {}, const QString& transportText = {})
        : QvError(text), reason_(reason), url_(url), status_(status), statusLine_(statusLine), body_(body),
          transportText_(transportText) {}

    Reason reason() const { return reason_; }
    // Without user name and password.
    const QString& url() const { return url_; }
    int status() const { return status_; }
    const QString& statusLine() const { return statusLine_; }
    const QByteArray& body() const { return body_; }
    const QString& transportText() const { return transportText_; }

private:
    Reason reason_;
    QString url_;
    int status_;
    QString statusLine_;
    QByteArray body_;
    QString transportText_;
};
