#pragma once

#include "utils/QvError.h"

#include <QString>

// A failed SMTP exchange. The text is the one the operator sees in the send log; the reason
// tells whether the connection itself failed (nothing can go out over it) or only this message.
class ESmtpError : public QvError {
public:
    enum class Reason {
        Connect,   // host not found, refused, time-out while connecting or greeting
        Tls,       // handshake, certificate or host name refused, STARTTLS refused
        Login,     // authentication refused
        Recipient, // the server refused a recipient or the sender
        Message,   // the message was refused or broken off while sending
        Input      // a value the message cannot carry (line breaks in a header, no address)
    };

    ESmtpError(Reason reason, const QString& text, const QString& transportText = {})
        : QvError(text), reason_(reason), transportText_(transportText) {}

    Reason reason() const { return reason_; }
    // Failures of the connection, for which no further message should be attempted.
    bool connectionFailed() const {
        return reason_ == Reason::Connect || reason_ == Reason::Tls || reason_ == Reason::Login;
    }
    const QString& transportText() const { return transportText_; }

private:
    Reason reason_;
    QString transportText_;
};
