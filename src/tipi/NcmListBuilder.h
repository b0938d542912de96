#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class Credentials;

namespace tipi {

// Key and secret of the outside product API: PARAM group API_NCM (APP_KEY, APP_SECRET) when
// set, otherwise Credenciais.ini / the environment (API_NCM_APP_KEY, API_NCM_APP_SECRET).
// There is no built-in value.
struct ApiNcmCredentials {
    QString appKey;
    QString appSecret;
    bool complete() const { return !appKey.isEmpty() && !appSecret.isEmpty(); }
    // What the user must fill in; empty when complete.
    QString missingText() const;
};
inline const QString ApiKeySecretName = QStringLiteral("API_NCM_APP_KEY");
inline const QString ApiSecretSecretName = QStringLiteral("API_NCM_APP_SECRET");
ApiNcmCredentials ResolveApiNcmCredentials(const QString& paramKey, const QString& paramSecret,
                                           const Credentials* credentials);

// The NCM list read page by page from the product API ("/api/v1/produtos/ncm/", call
// "ListarNCM", 50 records per page), as the lines of LISTA_NCM.csv.
class NcmListBuilder {
public:
    // pageDone(page, pageCount) after every page.
    using PageDone = std::function<void(int page, int pageCount)>;

    NcmListBuilder(QString apiBaseUrl, ApiNcmCredentials credentials);

    // "NCM;DESCRICAO" and one line per taken code. Throws QvError: "Erro na Requisição." + line break +
    // the request's own message for an HTTP failure.
    QStringList Build(const PageDone& pageDone = {});

    // The body of one page's request.
    QByteArray RequestBody(int page) const;
    // The lines one answer gives (without the header); pageCount receives "nTotPaginas".
    static QStringList LinesOf(const QJsonObject& answer, int* pageCount);
    // "cDescricao" as it goes into the file: plain ASCII, "--", "-", "=", ";" removed, upper case.
    static QString CleanDescription(const QString& description);

    static constexpr int RecordsPerPage = 50;

private:
    QJsonObject requestPage(int page) const;

    QString url_;
    ApiNcmCredentials credentials_;
};

} // namespace tipi
