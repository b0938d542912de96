#pragma once

#include "registry/RegistrySites.h"
#include "registry/TConsulta.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class HttpClient;

// Reads a company's registration data from the public registries (the federal CNPJ card, the
// Sintegra sites of BA, DF, GO, PR and SE) or a person's name from the federal CPF service, as a
// browser would, with the user typing the captcha those pages ask for. The source follows UF.
//
// One HTTP client lives as long as the component, so the cookies and page tokens of ObterCaptcha
// carry over to the Consultar that follows it. One thread at a time may use the component (the
// registry window's workers); cancel() may be called from any thread.
//
// Requests verify TLS against the system store (plus the sites' optional CA file), time out
// after 10 s without a connection and 15 s in all, and read each page in its own charset.
class TMDConsultaSintegra {
public:
    enum class Source { None, Federal, BA, DF, GO, PR, SE, CPF };

    explicit TMDConsultaSintegra(RegistrySites sites = {});
    ~TMDConsultaSintegra();
    TMDConsultaSintegra(const TMDConsultaSintegra&) = delete;
    TMDConsultaSintegra& operator=(const TMDConsultaSintegra&) = delete;

    // Published settings.
    QString UF;
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUsername;
    QString ProxyPassword;

    // After Consultar: the data found, or the source's messages (empty when found).
    TConsulta Resultado;
    QStringList Mensagens;

    // The captcha picture ObterCaptcha loaded (the placeholder for sources without a captcha;
    // null when nothing was loaded). Shown by the caller on its user-interface thread.
    const QImage& Imagem() const { return imagem_; }

    // Loads the captcha of UF's source. Throws QvError (EHttpError for the web) on failure, and
    // when the source has no address configured.
    void ObterCaptcha();
    // Queries UF's source for the document (CNPJ, or with UF "CPF" a CPF; mask or not). True
    // when the company was found: Resultado holds its data and Mensagens is empty. Otherwise
    // Resultado is empty and Mensagens says why (missing input, the page's error texts, a wrong
    // captcha). Throws on the failure of a request whose answer it needs.
    bool Consultar(const QString& document, const QString& captcha);

    // Stops the running request, and every later one until resetCancel(); the operation then
    // throws EHttpError (Cancelled). The owner resets before it starts an operation, so a
    // cancel that comes before the worker's first request is not lost.
    void cancel() { cancelled_ = true; }
    void resetCancel() { cancelled_ = false; }

    static Source sourceOf(const QString& uf);
    static bool usesCaptcha(Source source);
    // The key under which RegistrySites holds the source's address ("CNPJ", "BA", ...).
    static QString siteKey(Source source);
    const RegistrySites& sites() const { return sites_; }
    HttpClient& http() { return *http_; }

    // Tokens that one page hands to the next request.
    QString viewState; // CPF service
    QString transId;   // SE

    void setImagem(const QImage& image) { imagem_ = image; }

private:
    void prepareClient();

    RegistrySites sites_;
    std::unique_ptr<HttpClient> http_;
    QImage imagem_;
    std::atomic<bool> cancelled_{false};
};

// The fallbacks when a page shows neither the data nor an error text of its own.
inline const QString MsgConsultaNaoEncontrada = QStringLiteral("Captcha incorreto ou consulta não encontrada.");
inline const QString MsgSemCadastro = QStringLiteral("Consulta não encontrada.");
