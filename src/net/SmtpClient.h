#pragma once

#include "net/ESmtpError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// How the connection to the SMTP server is protected.
enum class SmtpSecurity {
    // No TLS from the start; STARTTLS is used, and must succeed, when the server offers it.
    // With authentication a server that does not offer it is refused before the login.
    Opportunistic,
    // TLS from the first byte (the "smtps" port).
    Implicit
};

struct SmtpServer {
    QString host;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::Opportunistic;
    bool authenticate = false;
    QString user;
    QString password;
    int connectTimeoutMs = 6000;
    // A PEM file of certificate authorities trusted besides the system store.
    QString extraCaFile;
};

// A blocking SMTP client over libcurl. The connection is opened by the first send and kept for
// the next ones while the server allows it. TLS is negotiated by the library (TLS 1.2 or newer)
// and the server's certificate and host name are always verified.
//
//   SmtpClient smtp(server);
//   smtp.send("loja@example.com", {"cliente@example.com"}, mimeBytes);
//
// Failures throw ESmtpError; the password never appears in a message.
class SmtpClient {
    Q_DISABLE_COPY(SmtpClient)

public:
    explicit SmtpClient(const SmtpServer& server);
    ~SmtpClient();

    const SmtpServer& server() const { return server_; }

    // Sends one prepared message (headers and body, CR LF line ends) to every envelope recipient.
    void send(const QString& from, const QStringList& recipients, const QByteArray& message);

    // Ends the connection kept since the last send.
    void disconnect();

    // "smtp://host:port" or "smtps://host:port".
    QString url() const;

private:
    bool tlsRequired() const;

    struct Handle;
    std::unique_ptr<Handle> handle_;
    SmtpServer server_;
};
