/*
 * Wraps HttpClient for the tracker's REST API. perform sends one request with fixed timeouts, no
 * redirects, the API key header unless basic auth is used, and any extra headers; it returns
 * status and body without judging them. TrackerGet and TrackerGetAll check the status and parse a
 * JSON object, paging through lists. The write helpers go through raiseForWrite, which adds the
 * tracker's own error texts. UploadAttachment, LogOn and DownloadAttachment build on the same
 * call, and failures throw QvError with messages for the user.
 */
#include "tracker/TrackerHttp.h"

#include "net/HttpClient.h"
#include "utils/QvError.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

namespace {

// Ten seconds to connect and two minutes for the whole exchange, uploads and downloads included.
constexpr int kConnectTimeoutMs = 10000;
constexpr int kTotalTimeoutMs = 120000;
const QString kApiKeyHeader = QStringLiteral("X-Redmine-API-Key");

QString statusText(int status, const QString& statusLine) {
    // Status 502 with no status line gives "HTTP 502".
    return statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : statusLine;
}

// The tracker's own reasons ("Assunto não pode ficar vazio") when the body carries them.
QString trackerErrors(const QByteArray& body) {
    // Non-throwing parse: an invalid body is discarded, fails the object test and yields no
    // reasons; entries that are not strings are skipped.
    const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object() || !json.contains("errors") || !json["errors"].is_array())
        return {};
    QStringList errors;
    for (const auto& error : json["errors"])
        if (error.is_string())
            errors << QString::fromStdString(error.get<std::string>());
    return errors.join(QLatin1Char('\n'));
}

} // namespace

QString EncodeComponent(const QString& value) {
    // Percent-encodes the UTF-8 bytes and leaves only unreserved characters as they are, so "a
    // b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString UrlWithQuery(const QString& base, const QString& path, const QueryItems& query) {
    QString url = base + path;
    for (qsizetype i = 0; i < query.size(); ++i)
        url += (i == 0 ? QLatin1Char('?') : QLatin1Char('&')) + EncodeComponent(query[i].first) + QLatin1Char('=') +
               EncodeComponent(query[i].second);
    return url;
}

nlohmann::json ParseTrackerJson(const QByteArray& body, const QString& label) {
    auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // A JSON array or scalar is refused, as well as invalid text.
    if (json.is_discarded() || !json.is_object())
        throw QvError(QStringLiteral("Erro na Requisição - %1\nA resposta não é um objeto JSON.").arg(label));
    return json;
}

QString JsonText(const nlohmann::json& object, const char* key) {
    if (!object.is_object() || !object.contains(key))
        return {};
    const auto& value = object[key];
    // Strings come back as they are, null as empty and anything else as its JSON text, so 5 gives
    // "5" and true gives "true".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

int JsonInt(const nlohmann::json& object, const char* key) {
    if (!object.is_object() || !object.contains(key))
        return 0;
    const auto& value = object[key];
    // Integers and numeric strings convert, so "12" gives 12, while "abc", 1.5 or a missing key
    // give 0.
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toInt();
    return 0;
}

TrackerHttp::TrackerHttp(QString baseUrl, QString apiKey, QString extraCaFile)
    : baseUrl_(std::move(baseUrl)), apiKey_(std::move(apiKey)), extraCaFile_(std::move(extraCaFile)) {
    // Trailing slashes are dropped so that base + "/path" never produces a double slash.
    while (baseUrl_.endsWith(QLatin1Char('/')))
        baseUrl_.chop(1);
}

TrackerHttp::Reply TrackerHttp::perform(const QString& method, const QString& url, const QByteArray& body,
                                        const QString& contentType, const QueryItems& headers,
                                        const QString& basicUser, const QString& basicPassword) const {
    HttpClient http;
    http.setConnectTimeoutMs(kConnectTimeoutMs);
    http.setTotalTimeoutMs(kTotalTimeoutMs);
    // Status codes are left to the callers, each of which applies its own range.
    http.setRaiseForStatus(false);
    // A redirect could carry the key header to another host.
    http.setFollowRedirects(false);
    if (!extraCaFile_.isEmpty())
        http.setExtraCaFile(extraCaFile_);
    // With basic auth the key header is left off, so LogOn checks the user and password alone.
    if (!apiKey_.isEmpty() && basicUser.isEmpty())
        http.setHeader(kApiKeyHeader, apiKey_);
    for (const auto& [name, value] : headers)
        http.setHeader(name, value);
    if (!basicUser.isEmpty())
        http.setBasicAuth(basicUser, basicPassword);
    HttpResponse response;
    // Any method other than GET or PUT is sent as a POST.
    if (method == QLatin1String("GET"))
        response = http.get(url);
    else if (method == QLatin1String("PUT"))
        response = http.put(url, body, contentType);
    else
        response = http.postRaw(url, body, contentType);
    return {response.status, response.statusLine, response.body};
}

nlohmann::json TrackerHttp::TrackerGet(const QString& url, const QString& label, const QueryItems& headers) const {
    const Reply reply = perform(QStringLiteral("GET"), url, {}, {}, headers);
    // Statuses 200 to 399 pass; since redirects are not followed, a 3xx reply goes on to the JSON
    // check.
    if (reply.status >= 400 || reply.status < 200)
        throw QvError(QStringLiteral("Erro na Requisição - ") + label + QLatin1Char('\n') +
                      statusText(reply.status, reply.statusLine));
    return ParseTrackerJson(reply.body, label);
}

std::vector<nlohmann::json> TrackerHttp::TrackerGetAll(const QString& path, QueryItems query,
                                                       const std::string& arrayKey, const QString& label,
                                                       int pageSize) const {
    std::vector<nlohmann::json> entries;
    // limit is added once to the shared query, and each page adds its own offset to a copy.
    query << qMakePair(QStringLiteral("limit"), QString::number(pageSize));
    for (int offset = 0;;) {
        QueryItems page = query;
        page << qMakePair(QStringLiteral("offset"), QString::number(offset));
        const auto json = TrackerGet(url(path, page), label);
        const auto found = json.find(arrayKey);
        // A reply without the array ends paging and returns what was gathered so far, without an
        // error.
        if (found == json.end() || !found->is_array())
            break;
        for (const auto& entry : *found)
            entries.push_back(entry);
        const int total = JsonInt(json, "total_count");
        // Replies without total_count are not paged.
        if (!json.contains("total_count") || found->empty() || offset + int(found->size()) >= total)
            break;
        offset += int(found->size());
    }
    return entries;
}

void TrackerHttp::raiseForWrite(const Reply& reply) {
    // Writes accept only 2xx, unlike TrackerGet.
    if (reply.status >= 200 && reply.status < 300)
        return;
    QString text = QStringLiteral("Erro na Requisição.\n") + statusText(reply.status, reply.statusLine);
    if (const QString reasons = trackerErrors(reply.body); !reasons.isEmpty())
        text += QLatin1Char('\n') + reasons;
    throw QvError(text);
}

nlohmann::json TrackerHttp::TrackerPostJson(const QString& url, const QByteArray& body) const {
    const Reply reply = perform(QStringLiteral("POST"), url, body, QStringLiteral("application/json;charset=utf-8"), {});
    raiseForWrite(reply);
    return ParseTrackerJson(reply.body, QStringLiteral("Criação"));
}

void TrackerHttp::TrackerPutJson(const QString& url, const QByteArray& body) const {
    raiseForWrite(perform(QStringLiteral("PUT"), url, body, QStringLiteral("application/json;charset=utf-8"), {}));
}

void TrackerHttp::PostForm(const QString& url, const HttpFormFields& fields, const QueryItems& headers) const {
    QByteArray body;
    for (qsizetype i = 0; i < fields.size(); ++i)
        body += (i == 0 ? "" : "&") + EncodeComponent(fields[i].first).toLatin1() + '=' +
                EncodeComponent(fields[i].second).toLatin1();
    raiseForWrite(perform(QStringLiteral("POST"), url, body, QStringLiteral("application/x-www-form-urlencoded"),
                          headers));
}

QString TrackerHttp::UploadAttachment(const QString& path, const QString& name) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Não foi possível ler o arquivo %1:\n%2").arg(path, file.errorString()));
    // The whole file is read into memory before sending.
    const QByteArray bytes = file.readAll();
    const QString failure = QStringLiteral("Erro ao gerar Token do arquivo ") + name + QLatin1Char('\n');
    Reply reply;
    try {
        reply = perform(QStringLiteral("POST"), url(QStringLiteral("/uploads.json"), {{QStringLiteral("filename"), name}}),
                        bytes, QStringLiteral("application/octet-stream"), {});
    } catch (const QvError& error) {
        throw QvError(failure + error.text());
    }
    if (reply.status < 200 || reply.status >= 300)
        throw QvError(failure + statusText(reply.status, reply.statusLine));
    const auto json = ParseTrackerJson(reply.body, QStringLiteral("Upload"));
    // The token is read from upload.token, and a missing or empty one is treated as failure.
    const QString token = json.contains("upload") ? JsonText(json["upload"], "token") : QString();
    if (token.isEmpty())
        throw QvError(failure + QStringLiteral("A resposta não trouxe o token."));
    return token;
}

nlohmann::json TrackerHttp::LogOn(const QString& user, const QString& password) const {
    const Reply reply = perform(QStringLiteral("GET"), url(QStringLiteral("/users/current.json")), {}, {}, {}, user,
                                password);
    // Every non-2xx status is reported as bad credentials, whatever its cause.
    if (reply.status < 200 || reply.status >= 300)
        throw QvError(QStringLiteral("Usuário e/ou Senha Inválidos.\n") + statusText(reply.status, reply.statusLine));
    const auto json = ParseTrackerJson(reply.body, QStringLiteral("Login"));
    return json.contains("user") ? json["user"] : nlohmann::json::object();
}

void TrackerHttp::DownloadAttachment(const QString& contentUrl, const QString& target) const {
    const QUrl base(baseUrl_);
    // Relative content URLs are resolved against the base, so "/attachments/5/a.png" points at the
    // tracker host.
    QUrl address = base.resolved(QUrl(contentUrl));
    if (address.scheme() != base.scheme() || address.host() != base.host() ||
        address.port(address.scheme() == QLatin1String("https") ? 443 : 80) !=
            base.port(base.scheme() == QLatin1String("https") ? 443 : 80))
        throw QvError(QStringLiteral("O anexo não está no servidor do Redmine e não foi baixado:\n%1")
                          .arg(address.toDisplayString(QUrl::RemoveUserInfo)));
    const Reply reply = perform(QStringLiteral("GET"), QString::fromLatin1(address.toEncoded()), {}, {}, {});
    if (reply.status < 200 || reply.status >= 300)
        throw QvError(QStringLiteral("Erro na Requisição - Download Arquivo\n") + statusText(reply.status, reply.statusLine));
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit())
        throw QvError(QStringLiteral("Não foi possível gravar o arquivo %1:\n%2").arg(target, file.errorString()));
}
