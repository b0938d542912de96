/*
 * Sends mail through libcurl's SMTP support, one message per send, on an easy handle created on
 * first use and kept between sends so later messages can reuse the open connection. send first
 * checks the addresses, then resets the handle and sets server, TLS, login, envelope and the
 * upload of the message, runs the transfer and detaches pointers to its locals. A failure is
 * classed into an ESmtpError reason from curl's code and, for refusals, from curl's text; every
 * failure except a refused address drops the handle so the next send reconnects, and disconnect
 * does the same on request.
 */
#include "net/SmtpClient.h"

#include "net/CurlSupport.h"

namespace {

using qv::curl::Slist;

// Cursor over the message; readMessage advances position until it equals the size, after which it
// returns 0 and curl ends the upload.
struct Upload {
    const QByteArray* data = nullptr;
    qsizetype position = 0;
};

// For a 5000-byte message and a 16384-byte buffer, the first call copies 5000 bytes and the second
// copies none, ending the upload.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype left = upload->data->size() - upload->position;
    const qsizetype chunk = qMin(left, qsizetype(size * count));
    memcpy(buffer, upload->data->constData() + upload->position, size_t(chunk));
    upload->position += chunk;
    return size_t(chunk);
}

// An envelope address goes between angle brackets on a command line of its own: a line break,
// a blank or a bracket would let it end the command or add parameters to it.
bool usableAddress(const QString& address) {
    // Tested on trimmed text, so blanks around the address are allowed and removed before use;
    // non-ASCII characters pass.
    if (address.isEmpty())
        return false;
    for (const QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return true;
}

// Connection, TLS and login codes map directly; for the rest, curl's error-buffer text beginning
// with "RCPT failed" or "MAIL failed" counts as a refused address and anything else as a refused
// message.
ESmtpError::Reason reasonOf(CURLcode code, const QString& detail) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
        return ESmtpError::Reason::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return ESmtpError::Reason::Tls;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return ESmtpError::Reason::Login;
    default:
        break;
    }
    if (detail.startsWith(QLatin1String("RCPT failed")) || detail.startsWith(QLatin1String("MAIL failed")))
        return ESmtpError::Reason::Recipient;
    return ESmtpError::Reason::Message;
}

// Connect, Tls and Login texts name the server URL; address and message failures show only curl's
// detail.
QString textOf(ESmtpError::Reason reason, const QString& url, const QString& detail) {
    switch (reason) {
    case ESmtpError::Reason::Connect:
        return QStringLiteral("Não foi possível conectar ao servidor de email %1: %2").arg(url, detail);
    case ESmtpError::Reason::Tls:
        return QStringLiteral("Falha na conexão segura (TLS) com o servidor de email %1: %2")
            .arg(url, detail);
    case ESmtpError::Reason::Login:
        return QStringLiteral("O servidor de email %1 recusou o usuário ou a senha: %2").arg(url, detail);
    case ESmtpError::Reason::Recipient:
        return QStringLiteral("O servidor de email recusou o endereço: %1").arg(detail);
    default:
        return QStringLiteral("Falha no envio do email: %1").arg(detail);
    }
}

} // namespace

struct SmtpClient::Handle {
    CURL* curl = nullptr;
    ~Handle() {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// No curl handle yet; send creates it, so constructing a client never contacts the server.
SmtpClient::SmtpClient(const SmtpServer& server) : handle_(std::make_unique<Handle>()), server_(server) {
    qv::curl::initialiseOnce();
}

SmtpClient::~SmtpClient() = default;

// Implicit TLS or any login makes TLS mandatory; otherwise STARTTLS is tried but not required.
bool SmtpClient::tlsRequired() const {
    return server_.security == SmtpSecurity::Implicit || server_.authenticate;
}

QString SmtpClient::url() const {
    return QStringLiteral("%1://%2:%3")
        .arg(server_.security == SmtpSecurity::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"),
             server_.host)
        .arg(server_.port);
}

// Cleaning up the handle closes its connection; the next send creates a new handle.
void SmtpClient::disconnect() {
    if (handle_->curl) {
        curl_easy_cleanup(handle_->curl);
        handle_->curl = nullptr;
    }
}

void SmtpClient::send(const QString& from, const QStringList& recipients, const QByteArray& message) {
    // All addresses are checked before any network use; these throw Input, which connectionFailed
    // does not count as a connection failure.
    if (!usableAddress(from.trimmed()))
        throw ESmtpError(ESmtpError::Reason::Input,
                         QStringLiteral("Endereço do remetente inválido: \"%1\"").arg(from.simplified()));
    if (recipients.isEmpty())
        throw ESmtpError(ESmtpError::Reason::Input, QStringLiteral("Nenhum destinatário informado."));
    for (const QString& recipient : recipients)
        if (!usableAddress(recipient.trimmed()))
            throw ESmtpError(
                ESmtpError::Reason::Input,
                QStringLiteral("Endereço de destinatário inválido: \"%1\"").arg(recipient.simplified()));

    if (!handle_->curl) {
        handle_->curl = curl_easy_init();
        if (!handle_->curl)
            throw ESmtpError(ESmtpError::Reason::Connect,
                             QStringLiteral("Falha ao iniciar o cliente de email."));
    }
    CURL* curl = handle_->curl;
    curl_easy_reset(curl); // keeps the open connection

    const QByteArray address = url().toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only the connection and stall limits apply; no total time-out is set, so a long message may
    // take as long as data keeps flowing.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(server_.connectTimeoutMs));
    // A server that stops answering mid-message must not hold the run for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // An empty proxy string turns off proxies, including those from environment variables.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");

    // A login never travels in the clear: with authentication the STARTTLS a server does not
    // offer (or that a man in the middle struck from its answer) ends the connection first.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(tlsRequired() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    QByteArray caBundle;
    if (!server_.extraCaFile.isEmpty()) {
        if (!qv::curl::caBundleWith(server_.extraCaFile, &caBundle))
            throw ESmtpError(
                ESmtpError::Reason::Tls,
                QStringLiteral("Arquivo de certificados não encontrado: %1").arg(server_.extraCaFile));
        // Curl copies the blob, so caBundle need only outlive the setopt call.
        curl_blob blob{caBundle.data(), size_t(caBundle.size()), CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }

    const QByteArray user = server_.user.toUtf8();
    const QByteArray password = server_.password.toUtf8();
    // Without login nothing is set; the reset already cleared any credentials of an earlier send.
    if (server_.authenticate) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    // The envelope sender goes in angle brackets: "a@b" becomes "<a@b>".
    const QByteArray sender = '<' + from.trimmed().toUtf8() + '>';
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    Slist rcpt;
    for (const QString& recipient : recipients) {
        const QByteArray line = '<' + recipient.trimmed().toUtf8() + '>';
        if (!qv::curl::appendLine(rcpt, line))
            throw ESmtpError(ESmtpError::Reason::Message, QStringLiteral("Memória insuficiente."));
    }
    // The recipient list lives only in this call, which is why it is detached after the transfer.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.get());

    Upload upload{&message, 0};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // The bytes go out as given through readMessage; nothing here adds headers or a date.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(curl);
    // Nothing of this send's options may point at the locals above once it returns.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    if (code == CURLE_OK)
        return;

    const QString detail =
        errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    const ESmtpError::Reason reason = reasonOf(code, detail);
    // A refused address leaves the connection open for the next message; any other failure closes
    // it.
    if (reason != ESmtpError::Reason::Recipient)
        disconnect(); // the next message starts on a fresh connection
    // Only a failed STARTTLS with Opportunistic security gets this text, which explains that the
    // login is withheld without TLS.
    if (code == CURLE_USE_SSL_FAILED && server_.security == SmtpSecurity::Opportunistic)
        throw ESmtpError(reason,
                         QStringLiteral("O servidor de email %1 não oferece conexão segura (STARTTLS): o usuário e "
                                        "a senha não são enviados sem ela. Use SSL = S ou um servidor com STARTTLS.")
                             .arg(url()),
                         detail);
    throw ESmtpError(reason, textOf(reason, url(), detail), detail);
}
