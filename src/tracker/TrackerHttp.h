#pragma once

#include "net/HttpTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

using QueryItems = QList<QPair<QString, QString>>;

// One query-string or form value percent-encoded as a UTF-8 URI component: only letters,
// digits and "-._~" stay, so "+", "&", "#", "=" and accents arrive as typed.
QString EncodeComponent(const QString& value);
// base + path + "?" + the encoded items ("name=value" joined by "&"); no "?" without items.
QString UrlWithQuery(const QString& base, const QString& path, const QueryItems& query);

// The requests the ticket windows share, to the tracker and to the maker's support service.
// Blocking: callers run them off the GUI thread (RunOffGui). The tracker's key travels in the
// X-Redmine-API-Key header, never in the address; HTTPS peers are verified against the system
// store. Replies are read as UTF-8 JSON.
class TrackerHttp {
public:
    TrackerHttp(QString baseUrl, QString apiKey, QString extraCaFile = {});

    const QString& baseUrl() const { return baseUrl_; }
    const QString& apiKey() const { return apiKey_; }
    void setApiKey(const QString& key) { apiKey_ = key; }
    QString url(const QString& path, const QueryItems& query = {}) const { return UrlWithQuery(baseUrl_, path, query); }

    // GET; an HTTP error status fails with "Erro na Requisição - " + label + line break + the
    // status line; transport failures pass on as they are (EHttpError).
    nlohmann::json TrackerGet(const QString& url, const QString& label, const QueryItems& headers = {}) const;
    // Every page of a listing (limit/offset) until total_count: the entries of arrayKey in order.
    std::vector<nlohmann::json> TrackerGetAll(const QString& path, QueryItems query, const std::string& arrayKey,
                                              const QString& label, int pageSize = 100) const;
    // POST of a JSON body; an HTTP error status fails with "Erro na Requisição." + line break +
    // the status line (and the tracker's own error texts when it gives them).
    nlohmann::json TrackerPostJson(const QString& url, const QByteArray& body) const;
    // PUT of a JSON body, same rule as TrackerPostJson.
    void TrackerPutJson(const QString& url, const QByteArray& body) const;
    // Form-encoded POST (fields in order, UTF-8), same rule as TrackerPostJson.
    void PostForm(const QString& url, const HttpFormFields& fields, const QueryItems& headers = {}) const;
    // Posts the file's bytes to /uploads.json under `name` and returns the token. An HTTP or
    // connection failure fails with "Erro ao gerar Token do arquivo " + name + line break + text.
    QString UploadAttachment(const QString& path, const QString& name) const;
    // GET /users/current.json with the user's name and password: the reply's "user".
    nlohmann::json LogOn(const QString& user, const QString& password) const;
    // Downloads an attachment into `target` (replaced). Only addresses of the tracker itself
    // (same scheme, host and port) are fetched: the key goes nowhere else.
    void DownloadAttachment(const QString& contentUrl, const QString& target) const;

private:
    struct Reply {
        int status = 0;
        QString statusLine;
        QByteArray body;
    };
    Reply perform(const QString& method, const QString& url, const QByteArray& body, const QString& contentType,
                  const QueryItems& headers, const QString& basicUser = {}, const QString& basicPassword = {}) const;
    static void raiseForWrite(const Reply& reply);

    QString baseUrl_;
    QString apiKey_;
    QString extraCaFile_;
};

// The JSON of a reply body; a body that is no JSON object fails naming the label.
nlohmann::json ParseTrackerJson(const QByteArray& body, const QString& label);
// Text of a JSON member (string, number or null) as Qt text.
QString JsonText(const nlohmann::json& object, const char* key);
int JsonInt(const nlohmann::json& object, const char* key);
