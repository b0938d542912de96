#pragma once

#include "net/EHttpError.h"
#include "net/HttpTypes.h"

#include <QByteArray>
#include <QString>
#include <memory>

// One blocking HTTP client over libcurl. Every request runs to its end on the calling thread
// (the GUI thread, or a worker that owns its client). Settings stay until changed; cookies are
// kept per client for its lifetime. TLS peers are verified against the system store, plus the
// CA file given with setExtraCaFile (tests use it for their own CA). Redirects are followed up to
// maxRedirects(), over http and https only; never from https to http, and never to another server
// (scheme, host, port) once the caller set headers of its own (basic-auth credentials stay with
// the first server in any case).
//
//   HttpClient http;
//   http.setTotalTimeoutMs(10000);
//   HttpResponse reply = http.postForm(url, {{"programa", "ZVK"}, {"form", "FRMLOTECXUNIT"}});
//
// Failures throw EHttpError: transport failures with curl's text, answers with status >= 400
// with their status line (unless setRaiseForStatus(false)). The URL in a message never carries
// the user name or password.
class HttpClient {
    Q_DISABLE_COPY(HttpClient)

public:
    HttpClient();
    ~HttpClient();

    // --- Settings ------------------------------------------------------------------------
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; } // 0: curl's default (300 s)
    void setTotalTimeoutMs(int ms) { totalTimeoutMs_ = ms; }     // 0: none
    int connectTimeoutMs() const { return connectTimeoutMs_; }
    int totalTimeoutMs() const { return totalTimeoutMs_; }

    void setBasicAuth(const QString& user, const QString& password);
    void clearBasicAuth();
    void setProxy(const HttpProxy& proxy) { proxy_ = proxy; }
    const HttpProxy& proxy() const { return proxy_; }

    // Sent with every request; a name set again replaces the earlier value.
    void setHeader(const QString& name, const QString& value);
    void removeHeader(const QString& name);
    void clearHeaders();
    void setUserAgent(const QString& agent) { userAgent_ = agent; }

    void setFollowRedirects(bool on) { followRedirects_ = on; }
    void setMaxRedirects(int count) { maxRedirects_ = count; }
    int maxRedirects() const { return maxRedirects_; }

    // A PEM file of further certificate authorities trusted besides the system store.
    void setExtraCaFile(const QString& path) { extraCaFile_ = path; }
    const QString& extraCaFile() const { return extraCaFile_; }

    void setProgress(HttpProgress progress) { progress_ = std::move(progress); }
    // A transfer that receives no byte for this many seconds fails with reason Timeout (0: never).
    void setStallTimeoutSeconds(int seconds) { stallTimeoutSeconds_ = seconds; }
    int stallTimeoutSeconds() const { return stallTimeoutSeconds_; }
    // The body of a successful (2xx) answer goes to the sink as it arrives instead of into
    // HttpResponse::body (which then stays empty); error answers are still kept for their text.
    // A sink returning false ends the transfer with reason Transport ("falha ao gravar").
    void setBodySink(HttpBodySink sink) { bodySink_ = std::move(sink); }
    void setRaiseForStatus(bool on) { raiseForStatus_ = on; }
    bool raiseForStatus() const { return raiseForStatus_; }

    void clearCookies();
    // "name=value" pairs the client holds for the host of url (as Netscape lines otherwise).
    QList<QByteArray> cookieLines() const;

    // --- Requests ------------------------------------------------------------------------
    HttpResponse get(const QString& url);
    // application/x-www-form-urlencoded, fields in the given order, UTF-8.
    HttpResponse postForm(const QString& url, const HttpFormFields& fields);
    HttpResponse postJson(const QString& url, const QByteArray& json);
    HttpResponse postRaw(const QString& url, const QByteArray& body, const QString& contentType);
    HttpResponse postMultipart(const QString& url, const QList<HttpFormPart>& parts);
    HttpResponse put(const QString& url, const QByteArray& body, const QString& contentType);
    HttpResponse deleteResource(const QString& url);

    // The URL as it may appear in messages: user name and password removed.
    static QString displayUrl(const QString& url);
    // "a=1&b=x%20y" with every reserved character encoded.
    static QByteArray formEncode(const HttpFormFields& fields);

private:
    struct Request;
    HttpResponse perform(const Request& request);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    int connectTimeoutMs_ = 30000;
    int totalTimeoutMs_ = 0;
    QString authUser_;
    QString authPassword_;
    bool basicAuth_ = false;
    HttpProxy proxy_;
    QList<QPair<QString, QString>> headers_;
    QString userAgent_ = QStringLiteral("Quorvel");
    bool followRedirects_ = true;
    int maxRedirects_ = 5;
    QString extraCaFile_;
    HttpProgress progress_;
    HttpBodySink bodySink_;
    int stallTimeoutSeconds_ = 0;
    bool raiseForStatus_ = true;
};
