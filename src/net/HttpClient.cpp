/*
 * Runs each request of an HttpClient as one blocking libcurl transfer on a single easy handle that
 * outlives the requests, so cookies and open connections carry over from one to the next. The
 * public request methods fill a Request and pass it to perform, which resets the handle, applies
 * every setting again and points the three callbacks at a Transfer on its own stack. While the
 * transfer runs, readHeader collects the status and headers and vets each redirect target,
 * writeBody sends body bytes to the sink or into the response, and reportProgress relays progress
 * and cancellation. Afterwards perform reads the status, redirect count and effective URL, then
 * turns any failure into an EHttpError.
 */
#include "net/HttpClient.h"

#include "net/CurlSupport.h"

#include <QFile>
#include <QUrl>

namespace {

using qv::curl::Slist;

// Lets the multipart body built in perform be freed by unique_ptr on every exit, including the
// throws for a part whose file cannot be used.
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// Turns appendLine's out-of-memory result into a thrown QvError, so perform never goes on with a
// header list that lost a line.
void append(Slist& list, const QByteArray& line) {
    if (!qv::curl::appendLine(list, line))
        throw QvError(QStringLiteral("Erro na Requisição: memória insuficiente."));
}

// Per-request state shared by the three callbacks through their user pointer; it lives on
// perform's stack, so it is only valid while curl_easy_perform runs.
struct Transfer {
    HttpResponse* response = nullptr;
    const HttpProgress* progress = nullptr;
    const HttpBodySink* sink = nullptr;
    // Set by readHeader at each status line; for a 302 followed by a 200 it is 302 while the
    // redirect's body arrives and 200 afterwards, which is what writeBody tests.
    int status = 0; // of the answer being received
    bool cancelled = false;
    // Lets perform report a failed sink as a write failure rather than with curl's generic
    // write-error text.
    bool sinkFailed = false;
    // Redirect checks (only while redirects are followed).
    CURL* curl = nullptr;
    // Copied from followRedirects_; with redirects off, readHeader never looks at Location.
    bool checkRedirects = false;
    QUrl origin;             // the URL the caller asked for
    bool ownHeaders = false; // headers of the caller's own may carry a key: never to another server
    // Non-empty once readHeader refused a Location; perform then throws with this text instead of
    // curl's.
    QString refusedRedirect;
};

bool sameServer(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Why a redirect to `location` must not be followed, or empty when it may be. An https answer
// never sends the client on over plain http (what it carries would travel in the clear), and the
// caller's own headers never reach another server. Basic-auth credentials are not resent to
// another server by the library itself.
QString redirectRefusal(Transfer& transfer, const QByteArray& location) {
    char* current = nullptr;
    curl_easy_getinfo(transfer.curl, CURLINFO_EFFECTIVE_URL, &current);
    const QUrl from = current ? QUrl(QString::fromUtf8(current)) : transfer.origin;
    const QUrl to = from.resolved(QUrl::fromEncoded(location.trimmed()));
    // Tested before the server check, so a downgrade is reported as such even when it also changes
    // server.
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        return QStringLiteral("redirecionamento de https para uma conexão sem segurança recusado: %1")
            .arg(to.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    // Compared with the origin rather than the current URL, so a chain is refused at its first hop
    // to any other server. Both messages drop user info and query, keeping credentials and
    // parameters of the target out of error text.
    if (transfer.ownHeaders && !sameServer(transfer.origin, to))
        return QStringLiteral("redirecionamento para outro servidor recusado (os cabeçalhos da requisição "
                              "não são reenviados): %1")
            .arg(to.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return {};
}

// A piece goes to the sink only when one is set and the current answer is 2xx; bodies of other
// answers are appended to response->body so an EHttpError can carry them. Returning size*count
// accepts the piece; any other value makes curl stop.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const qsizetype length = qsizetype(size * count);
    if (transfer->sink && *transfer->sink && transfer->status >= 200 && transfer->status < 300) {
        if (!(*transfer->sink)(data, length)) {
            transfer->sinkFailed = true;
            return 0; // curl ends the transfer with a write error
        }
        return size * count;
    }
    transfer->response->body.append(data, length);
    return size * count;
}

// Called for every header line of every answer in the exchange, status lines included; line breaks
// are stripped first so names and values compare cleanly.
size_t readHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    QByteArray line(data, qsizetype(size * count));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or a "100 Continue"): its headers replace the earlier ones.
        transfer->response->statusLine = QString::fromLatin1(line);
        transfer->response->headers.clear();
        // "HTTP/1.1 404 Not Found" splits into four words and yields 404; a status line with no
        // space yields 0.
        const QList<QByteArray> words = line.split(' ');
        transfer->status = words.size() > 1 ? words.at(1).toInt() : 0;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray name = line.left(colon).trimmed();
        transfer->response->headers.append({name, line.mid(colon + 1).trimmed()});
        // Only a Location inside a 3xx answer is checked, since that is the one the library would
        // follow; returning less than size*count makes curl fail the transfer, so the refused
        // target is never requested.
        if (transfer->checkRedirects && transfer->status >= 300 && transfer->status < 400 &&
            name.compare("Location", Qt::CaseInsensitive) == 0) {
            transfer->refusedRedirect = redirectRefusal(*transfer, line.mid(colon + 1));
            if (!transfer->refusedRedirect.isEmpty())
                return 0; // ends the transfer before the library follows
        }
    }
    return size * count;
}

// Curl calls this only when NOPROGRESS is 0, which perform sets only when a progress function
// exists. Curl passes totals before amounts and HttpProgress takes amounts first, hence the
// reordering; returning 1 aborts with CURLE_ABORTED_BY_CALLBACK, and cancelled records that the
// caller asked for it.
int reportProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!transfer->progress || !*transfer->progress)
        return 0;
    if (!(*transfer->progress)(qint64(dlnow), qint64(dltotal), qint64(ulnow), qint64(ultotal))) {
        transfer->cancelled = true;
        return 1;
    }
    return 0;
}

// The message layout EHttpError documents: "Erro na Requisição: <detail>" then a line "URL:
// <url>".
QString requestErrorText(const QString& detail, const QString& url) {
    return QStringLiteral("Erro na Requisição: %1\nURL: %2").arg(detail, url);
}

} // namespace

// The header names this type only, so only this file deals with CURL directly.
struct HttpClient::Handle {
    CURL* curl = nullptr;
    ~Handle() {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// The single request description perform takes; Body decides whether data with contentType, parts,
// or nothing is sent.
struct HttpClient::Request {
    enum class Body { None, Raw, Multipart };
    QByteArray method = "GET";
    QString url;
    Body body = Body::None;
    QByteArray data;
    QString contentType;
    QList<HttpFormPart> parts;
};

// initialiseOnce must run before curl_easy_init; failing to create the handle throws, so a
// constructed client has a handle for its lifetime.
HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {
    qv::curl::initialiseOnce();
    handle_->curl = curl_easy_init();
    if (!handle_->curl)
        throw QvError(QStringLiteral("Erro na Requisição: não foi possível iniciar o cliente HTTP."));
    // An empty cookie file switches the cookie engine on without reading any file.
    curl_easy_setopt(handle_->curl, CURLOPT_COOKIEFILE, "");
}

HttpClient::~HttpClient() = default;

void HttpClient::setBasicAuth(const QString& user, const QString& password) {
    authUser_ = user;
    authPassword_ = password;
    basicAuth_ = true;
}

void HttpClient::clearBasicAuth() {
    authUser_.clear();
    authPassword_.clear();
    basicAuth_ = false;
}

// Removing first keeps one entry per name, case-insensitively: setting "accept" after "Accept"
// leaves only the later value, now at the end of the list.
void HttpClient::setHeader(const QString& name, const QString& value) {
    removeHeader(name);
    headers_.append({name, value});
}

void HttpClient::removeHeader(const QString& name) {
    headers_.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void HttpClient::clearHeaders() {
    headers_.clear();
}

// "ALL" drops every cookie the handle holds; since perform's reset keeps the cookie store, this is
// how a fresh session starts.
void HttpClient::clearCookies() {
    curl_easy_setopt(handle_->curl, CURLOPT_COOKIELIST, "ALL");
}

// Each item is one cookie in curl's Netscape file format; the lines are copied into QByteArrays
// before the list, which the library hands over to the caller, is freed. Empty when curl reports
// an error.
QList<QByteArray> HttpClient::cookieLines() const {
    curl_slist* cookies = nullptr;
    QList<QByteArray> lines;
    if (curl_easy_getinfo(handle_->curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK) {
        for (curl_slist* item = cookies; item; item = item->next)
            lines << QByteArray(item->data);
        curl_slist_free_all(cookies);
    }
    return lines;
}

QString HttpClient::displayUrl(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid())
        return url;
    return parsed.adjusted(QUrl::RemoveUserInfo).toString();
}

// Names and values are percent-encoded as UTF-8 and joined with '&' in list order;
// {{"a","1"},{"b","x y"}} gives "a=1&b=x%20y", and an empty list gives an empty body.
QByteArray HttpClient::formEncode(const HttpFormFields& fields) {
    QByteArray encoded;
    for (const auto& [name, value] : fields) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

HttpResponse HttpClient::get(const QString& url) {
    Request request;
    request.url = url;
    return perform(request);
}

HttpResponse HttpClient::postForm(const QString& url, const HttpFormFields& fields) {
    return postRaw(url, formEncode(fields), QStringLiteral("application/x-www-form-urlencoded"));
}

HttpResponse HttpClient::postJson(const QString& url, const QByteArray& json) {
    return postRaw(url, json, QStringLiteral("application/json; charset=utf-8"));
}

HttpResponse HttpClient::postRaw(const QString& url, const QByteArray& body, const QString& contentType) {
    Request request;
    request.method = "POST";
    request.url = url;
    request.body = Request::Body::Raw;
    request.data = body;
    request.contentType = contentType;
    return perform(request);
}

HttpResponse HttpClient::postMultipart(const QString& url, const QList<HttpFormPart>& parts) {
    Request request;
    request.method = "POST";
    request.url = url;
    request.body = Request::Body::Multipart;
    request.parts = parts;
    return perform(request);
}

HttpResponse HttpClient::put(const QString& url, const QByteArray& body, const QString& contentType) {
    Request request;
    request.method = "PUT";
    request.url = url;
    request.body = Request::Body::Raw;
    request.data = body;
    request.contentType = contentType;
    return perform(request);
}

HttpResponse HttpClient::deleteResource(const QString& url) {
    Request request;
    request.method = "DELETE";
    request.url = url;
    return perform(request);
}

HttpResponse HttpClient::perform(const Request& request) {
    CURL* curl = handle_->curl;
    // Clears the options of the previous request; cookies, connections and caches stay.
    curl_easy_reset(curl);
    // Computed before any option is set, so even the throws that come before the transfer carry a
    // URL without credentials.
    const QString shownUrl = displayUrl(request.url);
    const QByteArray url = request.url.toUtf8();

    HttpResponse response;
    Transfer transfer;
    transfer.response = &response;
    transfer.progress = &progress_;
    transfer.sink = &bodySink_;
    // Curl writes its detailed failure text here; it lives on this stack, which is why it is
    // detached once the transfer ends.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // No signals are used for time-outs, as needed when clients run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are accepted for the starting URL; other schemes fail in
    // curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    transfer.curl = curl;
    transfer.checkRedirects = followRedirects_;
    transfer.origin = QUrl(request.url);
    // Any header the caller set counts, whatever its name.
    transfer.ownHeaders = !headers_.isEmpty();
    // From an https origin the library itself refuses any http hop, a guard in addition to
    // redirectRefusal.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                     transfer.origin.scheme() == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(maxRedirects_));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs_));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(totalTimeoutMs_));
    // Aborts when fewer than 1 byte per second arrive, averaged over that many seconds; curl
    // reports this as CURLE_OPERATION_TIMEDOUT, hence reason Timeout below. With 0 both stay unset
    // after the reset, so there is no stall limit.
    if (stallTimeoutSeconds_ > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(stallTimeoutSeconds_));
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty string makes curl offer every encoding it supports and decode the answer, so body
    // and sink receive decoded bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Set again after the reset so the cookie engine stays on and cookies gathered by earlier
    // requests keep being sent.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    const QByteArray agent = userAgent_.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without a progress function reportProgress is not called at all, so a request can then only
    // end by itself, by error or by time-out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, progress_ ? 0L : 1L);

    QByteArray caBlob;
    if (!extraCaFile_.isEmpty()) {
        // Throws before any connection is made; when the system bundle cannot be read the blob
        // holds the extra file alone. With CURL_BLOB_COPY curl keeps its own copy, so caBlob need
        // only outlive the setopt call.
        if (!qv::curl::caBundleWith(extraCaFile_, &caBlob))
            throw EHttpError(EHttpError::Reason::Transport,
                             requestErrorText(QStringLiteral("arquivo de certificados não encontrado: %1")
                                                  .arg(extraCaFile_), shownUrl),
                             shownUrl);
        curl_blob blob{caBlob.data(), size_t(caBlob.size()), CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }

    const QByteArray user = authUser_.toUtf8();
    const QByteArray password = authPassword_.toUtf8();
    if (basicAuth_) {
        // Basic alone lets curl send the credentials with the first request instead of waiting for
        // a challenge.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray proxyHost = proxy_.host.toUtf8();
    const QByteArray proxyUser = proxy_.user.toUtf8();
    const QByteArray proxyPassword = proxy_.password.toUtf8();
    // An empty proxy string turns proxies off, including those named by environment variables.
    if (proxy_.host.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        // With 0 the port comes from the host string or curl's default.
        if (proxy_.port > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(proxy_.port));
        if (!proxy_.user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }

    Slist headerList;
    for (const auto& [name, value] : headers_)
        append(headerList, (name + QStringLiteral(": ") + value).toUtf8());
    // No "Expect: 100-continue" pause before larger bodies.
    append(headerList, "Expect:");

    Mime mime;
    if (request.body == Request::Body::Raw) {
        // Without a type, curl's default for POSTFIELDS, application/x-www-form-urlencoded,
        // applies.
        if (!request.contentType.isEmpty())
            append(headerList, "Content-Type: " + request.contentType.toUtf8());
        // The size is set so bytes after a zero byte are still sent; POSTFIELDS points at
        // request.data without copying, which is alive because the caller's Request outlives
        // curl_easy_perform.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.data.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.data.constData());
    } else if (request.body == Request::Body::Multipart) {
        mime.reset(curl_mime_init(curl));
        for (const HttpFormPart& part : request.parts) {
            curl_mimepart* field = curl_mime_addpart(mime.get());
            // Name, filename and type are copied by curl, so the temporary QByteArrays may end
            // with each statement.
            curl_mime_name(field, part.name.toUtf8().constData());
            if (!part.filePath.isEmpty()) {
                // A path curl cannot use becomes an EHttpError naming it, before anything is sent.
                if (curl_mime_filedata(field, QFile::encodeName(part.filePath).constData()) != CURLE_OK)
                    throw EHttpError(EHttpError::Reason::Transport,
                                     requestErrorText(QStringLiteral("arquivo não encontrado: %1").arg(part.filePath),
                                                      shownUrl),
                                     shownUrl);
            } else {
                // The bytes are copied; a part without fileName goes out as a plain field.
                curl_mime_data(field, part.data.constData(), size_t(part.data.size()));
                if (!part.fileName.isEmpty())
                    curl_mime_filename(field, part.fileName.toUtf8().constData());
            }
            if (!part.contentType.isEmpty())
                curl_mime_type(field, part.contentType.toUtf8().constData());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    }
    // GET is curl's default and POST follows from the body options; PUT and DELETE go out as
    // custom verbs, PUT keeping its POSTFIELDS body.
    if (request.method != "GET" && request.method != "POST")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    // Set last, so the list already holds every line including Content-Type.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());

    const CURLcode result = curl_easy_perform(curl);

    long status = 0;
    // The status of the last answer received; 0 when none came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    response.status = int(status);
    response.redirectCount = int(redirects);
    response.effectiveUrl = displayUrl(effective ? QString::fromUtf8(effective) : request.url);
    // Nothing of this request's options may point at the locals above once it returns.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

    // A refused redirect takes precedence, since curl itself would only report an aborted write.
    if (result != CURLE_OK && !transfer.refusedRedirect.isEmpty())
        throw EHttpError(EHttpError::Reason::Transport, requestErrorText(transfer.refusedRedirect, shownUrl), shownUrl,
                         0, {}, {}, transfer.refusedRedirect);
    // Order matters: a failed sink, then cancellation, then time-out (including a stall), and
    // anything else is Transport.
    if (result != CURLE_OK) {
        const QString curlText = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                : QString::fromUtf8(curl_easy_strerror(result));
        if (transfer.sinkFailed)
            throw EHttpError(EHttpError::Reason::Transport,
                             requestErrorText(QStringLiteral("falha ao gravar o arquivo recebido."), shownUrl), shownUrl,
                             0, {}, {}, curlText);
        if (transfer.cancelled || result == CURLE_ABORTED_BY_CALLBACK)
            throw EHttpError(EHttpError::Reason::Cancelled,
                             requestErrorText(QStringLiteral("operação cancelada."), shownUrl), shownUrl, 0, {}, {},
                             curlText);
        const auto reason = result == CURLE_OPERATION_TIMEDOUT ? EHttpError::Reason::Timeout
                                                                : EHttpError::Reason::Transport;
        throw EHttpError(reason, requestErrorText(curlText, shownUrl), shownUrl, 0, {}, {}, curlText);
    }
    // With raising off, a 4xx or 5xx answer is returned; its body is the full text writeBody kept.
    if (raiseForStatus_ && response.status >= 400)
        throw EHttpError(EHttpError::Reason::Status, requestErrorText(response.statusLine, shownUrl), shownUrl,
                         response.status, response.statusLine, response.body);
    return response;
}
