/*
 * Builds the NCM list file from a paged JSON product API, and resolves the key and secret that the
 * API needs. ResolveApiNcmCredentials prefers the parameter values and fills each empty one from
 * the Credentials store. NcmListBuilder then posts one ListarNCM request per page with those
 * values and turns each answer into "code;DESCRIPTION" lines. The page count comes from the first
 * answer. Requests run one after another, and an HTTP or JSON failure becomes a QvError that ends
 * the build.
 */
#include "tipi/NcmListBuilder.h"

#include "core/Credentials.h"
#include "net/HttpClient.h"
#include "utils/TextRoutines.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tipi {

// With both values empty the text reads "Falta a chave (APP_KEY) e o segredo (APP_SECRET) ...".
// The text is empty exactly when complete() is true.
QString ApiNcmCredentials::missingText() const {
    QStringList missing;
    if (appKey.isEmpty())
        missing << QStringLiteral("a chave (APP_KEY)");
    if (appSecret.isEmpty())
        missing << QStringLiteral("o segredo (APP_SECRET)");
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Falta %1 da API de produtos: informe-os nos parâmetros do grupo API_NCM ou em "
                          "Credenciais.ini (%2, %3).")
        .arg(missing.join(QStringLiteral(" e ")), ApiKeySecretName, ApiSecretSecretName);
}

ApiNcmCredentials ResolveApiNcmCredentials(const QString& paramKey, const QString& paramSecret,
                                           const Credentials* credentials) {
    // Each value is resolved on its own, so the key can come from the parameters and the secret
    // from the store. A parameter holding only spaces counts as empty. With a null credentials
    // pointer only the parameters are used.
    ApiNcmCredentials result{paramKey.trimmed(), paramSecret.trimmed()};
    if (credentials) {
        if (result.appKey.isEmpty())
            result.appKey = credentials->find(ApiKeySecretName).value_or(QString()).trimmed();
        if (result.appSecret.isEmpty())
            result.appSecret = credentials->find(ApiSecretSecretName).value_or(QString()).trimmed();
    }
    return result;
}

NcmListBuilder::NcmListBuilder(QString apiBaseUrl, ApiNcmCredentials credentials)
    : credentials_(std::move(credentials)) {
    while (apiBaseUrl.endsWith(QLatin1Char('/')))
        apiBaseUrl.chop(1);
    url_ = apiBaseUrl + QStringLiteral("/api/v1/produtos/ncm/");
}

QByteArray NcmListBuilder::RequestBody(int page) const {
    // Page numbers start at 1, as Build uses them. The single param object is sent inside an
    // array.
    QJsonObject param{{QStringLiteral("nPagina"), page}, {QStringLiteral("nRegPorPagina"), RecordsPerPage}};
    QJsonObject body{{QStringLiteral("call"), QStringLiteral("ListarNCM")},
                     {QStringLiteral("app_key"), credentials_.appKey},
                     {QStringLiteral("app_secret"), credentials_.appSecret},
                     {QStringLiteral("param"), QJsonArray{param}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString NcmListBuilder::CleanDescription(const QString& description) {
    QString text = ToPlainAscii(description);
    // Removing ";" keeps a description from adding a field to the ";"-separated line. For example,
    // "Cavalos - reprodutores" becomes "CAVALOS  REPRODUTORES", where the spaces around the sign
    // remain.
    for (const char* sign : {"--", "-", "=", ";"})
        text.remove(QLatin1String(sign));
    return text.toUpper();
}

QStringList NcmListBuilder::LinesOf(const QJsonObject& answer, int* pageCount) {
    QStringList lines;
    for (const QJsonValue& value : answer.value(QStringLiteral("listaNCM")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString code = item.value(QStringLiteral("cCodigo")).toString().remove(QLatin1Char('.'));
        // Codes arrive dotted ("0101.21.00" gives "01012100"). Codes whose length is neither 4 nor
        // 8 are dropped.
        if ((code.size() != 4 && code.size() != 8) || code == QLatin1String("00000000"))
            continue;
        lines << code + QLatin1Char(';') + CleanDescription(item.value(QStringLiteral("cDescricao")).toString());
    }
    if (pageCount)
        *pageCount = answer.value(QStringLiteral("nTotPaginas")).toInt();
    return lines;
}

QJsonObject NcmListBuilder::requestPage(int page) const {
    // Each page uses a new client: 15 s to connect and 120 s for the whole request.
    HttpClient http;
    http.setConnectTimeoutMs(15000);
    http.setTotalTimeoutMs(120000);
    try {
        // postRaw sends this one Content-Type header and no other.
        const HttpResponse response =
            http.postRaw(url_, RequestBody(page), QStringLiteral("application/json;charset=utf-8"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
        // A valid JSON answer that is not an object, such as an array, is also refused.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw QvError(QStringLiteral("Erro na Requisição.\nResposta inválida da API de produtos: %1")
                              .arg(error.errorString()));
        return document.object();
    } catch (const EHttpError& error) {
        throw QvError(QStringLiteral("Erro na Requisição.\n") + error.text());
    }
}

QStringList NcmListBuilder::Build(const PageDone& pageDone) {
    QStringList lines{QStringLiteral("NCM;DESCRICAO")};
    int pageCount = 0;
    // Page 1 is requested before the loop because its answer gives the page count. With a count of
    // 0 or 1 the loop does not run.
    lines += LinesOf(requestPage(1), &pageCount);
    if (pageDone)
        pageDone(1, pageCount);
    // The count from page 1 stays fixed, and later answers' counts are ignored. With a count of 3,
    // pageDone receives (1,3), (2,3) and (3,3). A throw on any page discards the lines gathered so
    // far.
    for (int page = 2; page <= pageCount; ++page) {
        int ignored = 0;
        lines += LinesOf(requestPage(page), &ignored);
        if (pageDone)
            pageDone(page, pageCount);
    }
    return lines;
}

} // namespace tipi
