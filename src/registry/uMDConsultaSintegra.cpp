/*
 * Fetches a company's or person's data from the registry that serves a UF: sourceOf maps the UF to
 * a source, ObterCaptcha loads that source's captcha image, and Consultar posts the document and
 * captcha and fills Resultado or adds to Mensagens. Both calls read the public UF field and
 * rebuild the shared HttpClient settings through prepareClient, so UF must be set before each.
 * Session wraps the client with a base address and a Referer per request, and the per-source
 * functions walk the registry pages through it. The CPF source keeps a view state from its captcha
 * page for exactly one query, and cancel() stops a transfer in progress through the progress
 * callback.
 */
#include "registry/uMDConsultaSintegra.h"

#include "net/HttpClient.h"
#include "registry/SintegraSession.h"
#include "utils/CpfCnpj.h"
#include "utils/QvError.h"

using namespace qv::registry;

namespace {

const QString MsgCaptchaVazio = QStringLiteral("Captcha não preenchido.");

// The words used in messages to name a source; the state sites are named by their site key.
QString sourceName(TMDConsultaSintegra::Source source) {
    switch (source) {
    case TMDConsultaSintegra::Source::Federal:
        return QStringLiteral("da Receita Federal (CNPJ)");
    case TMDConsultaSintegra::Source::CPF:
        return QStringLiteral("da Receita Federal (CPF)");
    default:
        return QStringLiteral("do Sintegra ") + TMDConsultaSintegra::siteKey(source);
    }
}

// The message for a source whose base address is empty, naming the ini key to set.
QString noAddressText(TMDConsultaSintegra::Source source) {
    return QStringLiteral("O endereço da consulta %1 não está configurado (Parametros.ini, [Registros] %2).")
        .arg(sourceName(source), RegistrySites::iniKey(TMDConsultaSintegra::siteKey(source)));
}

} // namespace

TMDConsultaSintegra::TMDConsultaSintegra(RegistrySites sites)
    : sites_(std::move(sites)), http_(std::make_unique<HttpClient>()) {}

TMDConsultaSintegra::~TMDConsultaSintegra() = default;

// The list includes the pseudo-UF "RF", and "CPF" picks the person service; BA, DF, GO, SE and PR
// have their own sites, and anything else gives None.
TMDConsultaSintegra::Source TMDConsultaSintegra::sourceOf(const QString& uf) {
    static const QStringList federal = {"AC", "AL", "AM", "AP", "CE", "ES", "MA", "MG", "MS", "MT", "PA", "PB",
                                        "PE", "PI", "RJ", "RN", "RO", "RR", "RS", "SC", "SP", "TO", "RF"};
    if (federal.contains(uf))
        return Source::Federal;
    if (uf == QStringLiteral("BA"))
        return Source::BA;
    if (uf == QStringLiteral("DF"))
        return Source::DF;
    if (uf == QStringLiteral("GO"))
        return Source::GO;
    if (uf == QStringLiteral("SE"))
        return Source::SE;
    if (uf == QStringLiteral("PR"))
        return Source::PR;
    if (uf == QStringLiteral("CPF"))
        return Source::CPF;
    return Source::None;
}

// Only these three sources take a typed captcha; the rest are queried with the document alone.
bool TMDConsultaSintegra::usesCaptcha(Source source) {
    return source == Source::Federal || source == Source::PR || source == Source::CPF;
}

// One key serves both to look up the base address and to name the ini entry in messages.
QString TMDConsultaSintegra::siteKey(Source source) {
    switch (source) {
    case Source::Federal:
        return QStringLiteral("CNPJ");
    case Source::CPF:
        return QStringLiteral("CPF");
    case Source::BA:
        return QStringLiteral("BA");
    case Source::DF:
        return QStringLiteral("DF");
    case Source::GO:
        return QStringLiteral("GO");
    case Source::PR:
        return QStringLiteral("PR");
    case Source::SE:
        return QStringLiteral("SE");
    case Source::None:
        break;
    }
    return {};
}

// Run before every operation, so a proxy change on the component takes effect on the next call.
void TMDConsultaSintegra::prepareClient() {
    HttpClient& http = *http_;
    http.setConnectTimeoutMs(10000);
    http.setTotalTimeoutMs(15000);
    http.setExtraCaFile(sites_.extraCaFile);
    http.setUserAgent(QStringLiteral("Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                     "Chrome/60.0.3112.90 Safari/537.36"));
    http.setHeader(QStringLiteral("Accept"),
                   QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,"
                                  "*/*;q=0.8"));
    http.clearBasicAuth();
    http.setFollowRedirects(true);
    // HTTP error statuses become exceptions, which the quiet requests turn into empty pages.
    http.setRaiseForStatus(true);
    HttpProxy proxy;
    proxy.host = ProxyServer.trimmed();
    proxy.port = ProxyPort;
    // Credentials go to the proxy only when there is a user and a real port to send them to.
    if (!ProxyUsername.isEmpty() && ProxyPort > 0) {
        proxy.user = ProxyUsername;
        proxy.password = ProxyPassword;
    }
    http.setProxy(proxy);
    // Returning false aborts the transfer, so cancel() from another thread ends a request without
    // waiting for the timeout.
    http.setProgress([this](qint64, qint64, qint64, qint64) { return !cancelled_.load(); });
}

void TMDConsultaSintegra::ObterCaptcha() {
    const Source source = sourceOf(UF);
    // An unknown UF changes nothing, not even the image.
    if (source == Source::None)
        return;
    prepareClient();
    if (!usesCaptcha(source)) {
        imagem_ = QImage();
        // Sources without a captcha show the configured placeholder, or no image when none is set.
        if (!sites_.placeholderImage.isEmpty()) {
            Session placeholder(*http_, QString());
            imagem_ = placeholder.image(sites_.placeholderImage);
        }
        return;
    }
    const QString base = sites_.baseOf(siteKey(source));
    // A missing address is thrown as an error here; Consultar reports the same case through
    // Mensagens instead.
    if (base.isEmpty())
        throw QvError(noAddressText(source));
    Session session(*http_, base);
    // Cleared before the request, so a failed load leaves no earlier image behind.
    imagem_ = QImage();
    if (source == Source::Federal)
        imagem_ = captchaFederal(session);
    else if (source == Source::PR)
        imagem_ = captchaPR(session);
    else
        imagem_ = captchaCpf(*this, session);
}

bool TMDConsultaSintegra::Consultar(const QString& document, const QString& captcha) {
    // Messages are only ever from this query: each call starts with an empty list.
    Mensagens.clear();
    const Source source = sourceOf(UF);
    if (source == Source::None)
        return false;
    // An empty captcha is refused before any request is made.
    if (usesCaptcha(source) && captcha.trimmed().isEmpty()) {
        Mensagens << MsgCaptchaVazio;
        return false;
    }
    const QString base = sites_.baseOf(siteKey(source));
    if (base.isEmpty()) {
        Mensagens << noAddressText(source);
        Resultado.clear();
        return false;
    }
    prepareClient();
    Session session(*http_, base);
    // The document is passed on unformatted.
    const QString bare = desFormataCGCCPF(document);
    bool found = false;
    switch (source) {
    case Source::Federal:
        found = consultarFederal(*this, session, bare, captcha.trimmed());
        break;
    case Source::CPF:
        found = consultarCpf(*this, session, bare, captcha.trimmed());
        break;
    case Source::BA:
        found = consultarBA(*this, session, bare);
        break;
    case Source::DF:
        found = consultarDF(*this, session, bare);
        break;
    case Source::GO:
        found = consultarGO(*this, session, bare);
        break;
    case Source::PR:
        found = consultarPR(*this, session, bare, captcha.trimmed());
        break;
    case Source::SE:
        found = consultarSE(*this, session, bare);
        break;
    case Source::None:
        break;
    }
    if (!found) {
        // Never leave the previous company's data where a caller may take it for this one.
        Resultado.clear();
        // A search function that gave no reason of its own gets the general not-found text, chosen
        // by whether a captcha was involved.
        if (Mensagens.isEmpty())
            Mensagens << (usesCaptcha(source) ? MsgConsultaNaoEncontrada : MsgSemCadastro);
    }
    return found;
}

// --- Session ---------------------------------------------------------------------------------

namespace qv::registry {

void Session::setReferer(const QString& refererPath) {
    // The header is removed when no referer is given, so one request's Referer never carries over
    // to the next.
    if (refererPath.isEmpty())
        http_.removeHeader(QStringLiteral("Referer"));
    else
        http_.setHeader(QStringLiteral("Referer"), url(refererPath));
}

Page Session::get(const QString& path, const QString& refererPath) {
    setReferer(refererPath);
    return pageOf(http_.get(url(path)));
}

Page Session::post(const QString& path, const HttpFormFields& fields, const QString& refererPath) {
    setReferer(refererPath);
    return pageOf(http_.postForm(url(path), fields));
}

namespace {

// A request whose failure the registry's flow shrugs off: an empty page instead. A cancel
// still ends the operation.
template <typename Request>
Page quietly(Request request) {
    // Only EHttpError is caught; any other exception passes through.
    try {
        return request();
    } catch (const EHttpError& e) {
        if (e.reason() == EHttpError::Reason::Cancelled)
            throw;
        // An empty page, which the caller's checks on the page text then treat as not found.
        return {};
    }
}

} // namespace

Page Session::getQuietly(const QString& path, const QString& refererPath) {
    return quietly([&] { return get(path, refererPath); });
}

Page Session::postQuietly(const QString& path, const HttpFormFields& fields, const QString& refererPath) {
    return quietly([&] { return post(path, fields, refererPath); });
}

// The request is sent with no Referer.
QImage Session::image(const QString& path) {
    setReferer({});
    const QString address = url(path);
    const HttpResponse response = http_.get(address);
    QImage picture = QImage::fromData(response.body);
    // A body that isn't a decodable image is an error that names the address.
    if (picture.isNull())
        throw QvError(QStringLiteral("Erro na Requisição: %1 não trouxe uma imagem.").arg(HttpClient::displayUrl(address)));
    return picture;
}

// Finds the label, then takes the text between start and end, searching from the label on: label
// "UF" followed by "<b>MG</b>" gives "MG". A missing label gives an empty text.
QString fieldAfter(const QString& page, const QString& label, const QString& start, const QString& end) {
    const qsizetype at = page.indexOf(label);
    return at < 0 ? QString() : ExtrairEntre(page, start, at, end);
}

// --- Federal CNPJ card -------------------------------------------------------------------------

namespace {
const QString CnpjRoot = QStringLiteral("/Servicos/cnpjreva/");
const QString CpfRoot = QStringLiteral("/Aplicacoes/ATCTA/CPF/");
} // namespace

QImage captchaFederal(Session& s) {
    const Page page = s.get(CnpjRoot + "Cnpjreva_Solicitacao_CS.asp");
    const qsizetype at = page.text.indexOf(QStringLiteral("<img id=\"imgCaptcha\""));
    // The src starts with "./": the text after the dot is appended to "/Servicos/cnpjreva".
    const QString src = at < 0 ? QString() : DecodificarHtml(ExtrairEntre(page.text, "src=\".", at, "\">"));
    if (src.isEmpty())
        throw QvError(QStringLiteral("Erro na Requisição: a página da Receita Federal não trouxe o captcha."));
    return s.image(QStringLiteral("/Servicos/cnpjreva") + src);
}

bool consultarFederal(TMDConsultaSintegra& c, Session& s, const QString& cnpj, const QString& captcha) {
    if (cnpj.isEmpty()) {
        c.Mensagens << QStringLiteral("CNPJ não preenchido.");
        return false;
    }
    // The four requests are made in this order, and their own failures are ignored; only the title
    // of the last page decides whether a card was found.
    s.postQuietly(CnpjRoot + "valida.asp", {{"origem", "comprovante"},
                                            {"cnpj", cnpj},
                                            {"txtTexto_captcha_serpro_gov_br", captcha},
                                            {"submit1", "Consultar"},
                                            {"search_type", "cnpj"}});
    const QString referer = CnpjRoot + "Cnpjreva_Solicitacao_CS.asp";
    s.getQuietly(CnpjRoot + "Cnpjreva_Vstatus.asp?origem=comprovante&cnpj=" + cnpj, referer);
    s.getQuietly(CnpjRoot + "Cnpjreva_Campos.asp", referer);
    const Page page = s.getQuietly(CnpjRoot + "Cnpjreva_Comprovante.asp", referer);
    const QString text = DecodificarHtml(page.text);
    if (!text.contains(QStringLiteral("<title>Comprovante de Inscrição e de Situação Cadastral</title>")))
        return false;
    auto bold = [&](const QString& label) { return fieldAfter(text, label, "<b>", "</b>"); };
    TConsulta& r = c.Resultado;
    r.clear();
    // Dots are removed: "30.140-071" becomes "30140-071", which at nine characters FormatCep
    // leaves as it is.
    r.CEP = bold("CEP").remove(u'.');
    r.Municipio = bold("MUNICÍPIO");
    r.UF = bold("UF");
    r.Bairro = bold("BAIRRO/DISTRITO");
    r.Logradouro = bold("LOGRADOURO");
    // The label includes the line break that follows it, so only a heading that ends there
    // matches.
    r.Numero = bold("NÚMERO\r\n");
    r.Complemento = bold("COMPLEMENTO");
    r.Telefone = bold("TELEFONE");
    r.DataInscricao = bold("DATA DE ABERTURA");
    r.RazaoSocial = bold("NOME EMPRESARIAL");
    r.Situacao = bold("SITUAÇÃO CADASTRAL\r\n");
    r.Email = bold("ENDEREÇO ELETRÔNICO");
    return true;
}

// --- Federal CPF service -----------------------------------------------------------------------

QImage captchaCpf(TMDConsultaSintegra& c, Session& s) {
    // Cleared first, so a failed load leaves no view state and consultarCpf asks for a new
    // captcha.
    c.viewState.clear();
    const Page page = s.get(CpfRoot + "ConsultaPublica.asp");
    c.viewState = fieldAfter(page.text, "<input type=hidden id=viewstate", "value='", "'>");
    const qsizetype at = page.text.indexOf(QStringLiteral("<img border='0' id='imgcaptcha'"));
    const QString src = at < 0 ? QString() : DecodificarHtml(ExtrairEntre(page.text, "src='", at, "'><br/>"));
    if (src.isEmpty())
        throw QvError(QStringLiteral("Erro na Requisição: a página da Receita Federal não trouxe o captcha."));
    // A src without a leading slash gets one before it is joined to the base.
    return s.image(src.startsWith(u'/') ? src : u'/' + src);
}

bool consultarCpf(TMDConsultaSintegra& c, Session& s, const QString& cpf, const QString& captcha) {
    // Without a view state from a captcha load the query is refused before any request.
    if (c.viewState.isEmpty()) {
        c.Mensagens << QStringLiteral("Imagem inválida, atualize o Captcha.");
        return false;
    }
    if (cpf.isEmpty()) {
        c.Mensagens << QStringLiteral("CPF não preenchido.");
        return false;
    }
    const QString viewState = c.viewState;
    // Cleared before posting, so a second query needs a new captcha load even when this one fails.
    c.viewState.clear(); // good for one query only
    const Page page = s.post(CpfRoot + "ConsultaPublicaExibir.asp", {{"txtCPF", cpf},
                                                                     {"viewstate", viewState},
                                                                     {"captcha", captcha},
                                                                     {"captchaAudio", ""},
                                                                     {"Enviar", "Consultar"}});
    const QString text = DecodificarHtml(page.text);
    if (text.contains(QStringLiteral("Nome da Pessoa Física:"))) {
        c.Resultado.clear();
        // The name is the text between the colon after the label and the closing span.
        c.Resultado.RazaoSocial = fieldAfter(text, "Nome da Pessoa Física", ":", "</span>");
        return true;
    }
    // The h4 text is the default error, replaced by the fieldset title when the error block is
    // present. The result is URL-decoded and trimmed and added only when not empty, otherwise
    // Consultar adds its general message.
    QString error = ExtrairEntre(text, "<h4>", 0, "</h4>");
    if (text.contains(QStringLiteral("<div id=\"idMensagemErro\">")))
        error = ExtrairEntre(text, "<span class='tituloFieldset fcr'>", 0, "</span>");
    if (!urlDecoded(error).trimmed().isEmpty())
        c.Mensagens << urlDecoded(error).trimmed();
    return false;
}

} // namespace qv::registry
