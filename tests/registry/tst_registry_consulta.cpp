// The registry component against local stand-ins of every registry site (TLS, a CA made for
// the run): each source's found, error and wrong-captcha pages, the inputs it checks, the tokens
// and cookies it carries from the captcha load to the query, and the reading of the pages.

#include "LocalPeer.h"
#include "RegistryFixture.h"
#include "net/HttpClient.h"
#include "net/HttpTypes.h"
#include "registry/HtmlText.h"
#include "registry/uMDConsultaSintegra.h"
#include "utils/QvError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Lets TConsulta be used as a QTest data column in found_data.
Q_DECLARE_METATYPE(TConsulta)

namespace {

// Good is the company every site knows. NoPhone is one whose pages lack the phone label. Alnum is
// an alphanumeric CNPJ. Unknown is a number the sites answer with not-found pages.
const QString Good = QStringLiteral("11222333000181");
const QString NoPhone = QStringLiteral("34028316000103");
const QString Alnum = QStringLiteral("12.ABC.345/01DE-35");
const QString Unknown = QStringLiteral("99888777000100");

// The company the sites know as 11222333000181, as each source reads it.
TConsulta company(const QString& uf) {
    // These are the fields shared by all sources. The branches below drop or change the fields a
    // given source does not show or writes differently.
    TConsulta r;
    r.CEP = "30140071";
    r.Municipio = "BELO HORIZONTE";
    r.UF = "MG";
    r.Bairro = "CENTRO";
    r.Logradouro = "RUA SÃO JOÃO";
    r.Numero = "1234";
    r.Complemento = "SALA 2";
    r.Telefone = "(31) 3222-4455";
    r.DataInscricao = "01/02/2003";
    r.RazaoSocial = "CALÇADOS AÇÃO & CIA LTDA";
    r.InscricaoEstadual = "062.307.904/0081";
    r.Situacao = "ATIVA";
    r.RegimeApuracao = "NORMAL";
    r.Email = "contato@acao.example";
    // MG goes through the federal source, which writes the CEP with a hyphen and gives no state
    // registration or regime. The state sources keep the digits-only "30140071".
    if (uf == "MG") {
        r.CEP = "30140-071";
        r.InscricaoEstadual.clear();
        r.RegimeApuracao.clear();
    } else if (uf == "BA" || uf == "PR") {
        r.RegimeApuracao.clear();
    } else if (uf == "DF") {
        r.InscricaoEstadual = "07.471.234/001-55";
        r.Email.clear();
    } else if (uf == "GO") {
        r.InscricaoEstadual = "10.123.456-7";
        r.Email.clear();
    } else if (uf == "SE") {
        r.InscricaoEstadual = "27.123.456-0";
        r.Email.clear();
        r.RegimeApuracao.clear();
    }
    return r;
}

QString describe(const TConsulta& r) {
    // Joins the fields with " | " so a failed comparison prints both records.
    return r.texts().join(" | ");
}

} // namespace

class TstRegistryConsulta : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // One fixture serves every test, so the CA and the server are created only once.
        fixture_ = std::make_unique<RegistryFixture>();
        QVERIFY2(fixture_->isRunning(), qPrintable(fixture_->error()));
    }
    // Clears the sites' logs before each test, so log() counts only that test's requests.
    void init() { fixture_->reset(); }

    void sourceOfUf_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<int>("source");
        using S = TMDConsultaSintegra::Source;
        // UFs without a state source, and "RF", all go to the federal source.
        for (const char* uf : {"AC", "MG", "RS", "SP", "TO", "RF"})
            QTest::newRow(uf) << uf << int(S::Federal);
        QTest::newRow("BA") << "BA" << int(S::BA);
        QTest::newRow("DF") << "DF" << int(S::DF);
        QTest::newRow("GO") << "GO" << int(S::GO);
        QTest::newRow("PR") << "PR" << int(S::PR);
        QTest::newRow("SE") << "SE" << int(S::SE);
        QTest::newRow("CPF") << "CPF" << int(S::CPF);
        // "mg" gives None, so the UF match is case-sensitive.
        QTest::newRow("lower case") << "mg" << int(S::None);
        QTest::newRow("empty") << "" << int(S::None);
        QTest::newRow("XX") << "XX" << int(S::None);
    }
    void sourceOfUf() {
        QFETCH(QString, uf);
        QFETCH(int, source);
        QCOMPARE(int(TMDConsultaSintegra::sourceOf(uf)), source);
    }

    // The captcha (or placeholder) loads, the query finds the company and every field is read.
    void found_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<TConsulta>("expected");
        // These are the image sizes the sites serve. The federal captcha is 40×12, the JPEG
        // captcha used by PR and CPF is 60×16, and the placeholder shown for sources without a
        // captcha is 30×10.
        const QSize captcha(40, 12), jpeg(60, 16), placeholder(30, 10);
        QTest::newRow("federal, MG") << "MG" << Good << RegistryFixture::Captcha << captcha << company("MG");
        QTest::newRow("federal, masked CNPJ, RF")
            << "RF" << "11.222.333/0001-81" << RegistryFixture::Captcha << captcha << company("MG");
        // BA, DF and GO take no captcha, so an empty text is passed.
        QTest::newRow("BA, redirect to a relative target") << "BA" << Good << "" << placeholder << company("BA");
        QTest::newRow("DF, two steps") << "DF" << Good << "" << placeholder << company("DF");
        QTest::newRow("GO, masked CNPJ sent") << "GO" << Good << "" << placeholder << company("GO");
        QTest::newRow("PR, own captcha") << "PR" << Good << RegistryFixture::Captcha << jpeg << company("PR");
        // SE is given "ignored" to show that the captcha text plays no part in its query.
        QTest::newRow("SE, transaction id") << "SE" << Good << "ignored" << placeholder << company("SE");
        TConsulta person;
        person.RazaoSocial = "JOSÉ DA SILVA SAURO";
        // The CPF source fills only RazaoSocial. Every other field must stay empty.
        QTest::newRow("CPF") << "CPF" << "123.456.789-09" << RegistryFixture::Captcha << jpeg << person;
        TConsulta alnum = company("MG");
        alnum.RazaoSocial = "NOVA TRILHA CALÇADOS LTDA";
        alnum.Logradouro = "RUA OSCAR FREIRE";
        alnum.Numero = "920";
        alnum.Complemento.clear();
        alnum.Bairro = "JARDIM PAULISTA";
        alnum.CEP = "01426-001";
        alnum.Municipio = "SÃO PAULO";
        alnum.UF = "SP";
        alnum.Telefone = "(11) 3062-4040";
        alnum.DataInscricao = "03/08/2026";
        alnum.Email = "compras@novatrilha.example";
        // SP has no state source, so the alphanumeric CNPJ goes through the federal source.
        QTest::newRow("federal, alphanumeric CNPJ") << "SP" << Alnum << RegistryFixture::Captcha << captcha << alnum;
    }
    void found() {
        QFETCH(QString, uf);
        QFETCH(QString, document);
        QFETCH(QString, captcha);
        QFETCH(QSize, image);
        QFETCH(TConsulta, expected);
        TMDConsultaSintegra c(fixture_->sites());
        c.UF = uf;
        // The leftover Reserva and message are set before the query. Comparing with an expected
        // record that has an empty Reserva, and with an empty message list, shows that the query
        // clears both.
        c.Resultado.Reserva = "left from before";
        c.Mensagens << "old message";
        // The image is fetched before the query, as the window does. Its size shows which image
        // was served.
        c.ObterCaptcha();
        QCOMPARE(c.Imagem().size(), image);
        QVERIFY(c.Consultar(document, captcha));
        QCOMPARE(c.Mensagens, QStringList());
        QVERIFY2(c.Resultado == expected, qPrintable(describe(c.Resultado) + "\n != " + describe(expected)));
    }

    // What the sites check, seen from their side: the form fields, the Referer, the browser's
    // headers and the cookie of the captcha page.
    void requestsCarryWhatTheSitesNeed() {
        TMDConsultaSintegra c(fixture_->sites());
        c.UF = "MG";
        c.ObterCaptcha();
        QVERIFY(c.Consultar("11.222.333/0001-81", RegistryFixture::Captcha));
        const QJsonArray cnpj = fixture_->log("cnpj");
        // One captcha load and one query make six requests on the cnpj host. Index 2 is the
        // validation form post, index 3 the status page, and indexes 3 to 5 must all carry the
        // request page as Referer.
        QCOMPARE(cnpj.size(), 6);
        const QJsonObject valida = cnpj.at(2).toObject();
        QCOMPARE(valida.value("path").toString(), QStringLiteral("/Servicos/cnpjreva/valida.asp"));
        // The masked "11.222.333/0001-81" goes out as the digits of Good.
        QCOMPARE(valida.value("form").toObject().value("cnpj").toString(), Good);
        // The session cookie from the captcha page must come back with the form.
        QVERIFY(valida.value("cookie").toString().contains("ASPSESSIONIDCNPJ=s1"));
        QVERIFY(valida.value("user_agent").toString().startsWith("Mozilla/5.0 (Windows NT 6.1; Win64; x64)"));
        QVERIFY(valida.value("accept").toString().startsWith("text/html,application/xhtml+xml"));
        QCOMPARE(cnpj.at(3).toObject().value("path").toString(),
                 "/Servicos/cnpjreva/Cnpjreva_Vstatus.asp?origem=comprovante&cnpj=" + Good);
        for (int i = 3; i < 6; ++i)
            QCOMPARE(cnpj.at(i).toObject().value("referer").toString(),
                     fixture_->siteUrl("cnpj") + "/Servicos/cnpjreva/Cnpjreva_Solicitacao_CS.asp");

        c.UF = "GO";
        // The same object is reused for another UF. GO works without a captcha load.
        QVERIFY(c.Consultar(Good, {}));
        const QJsonObject go = fixture_->log("go").at(0).toObject().value("form").toObject();
        // GO receives the masked form even though Good is passed as digits: "11222333000181"
        // becomes "11.222.333/0001-81" in both fields.
        QCOMPARE(go.value("tCNPJ").toString(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(go.value("tDoc").toString(), QStringLiteral("11.222.333/0001-81"));

        c.UF = "PR";
        c.ObterCaptcha();
        QVERIFY(c.Consultar(Good, RegistryFixture::Captcha));
        // Index 2 in the PR log is the query post, after the page and its captcha.
        const QJsonObject pr = fixture_->log("pr").at(2).toObject();
        QCOMPARE(pr.value("form").toObject().value("data[Sintegra1][Cnpj]").toString(),
                 QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(pr.value("referer").toString(), fixture_->siteUrl("pr") + "/sintegra/sintegra1");
    }

    // Pages without the data: the site's own texts, or a fallback; never the previous data.
    void notFound_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<QStringList>("messages");
        // A wrong captcha and an unknown CNPJ on the federal source end in the same message.
        QTest::newRow("federal, wrong captcha") << "MG" << Good << "WRONG" << QStringList{MsgConsultaNaoEncontrada};
        QTest::newRow("federal, unknown CNPJ") << "SP" << Unknown << RegistryFixture::Captcha
                                               << QStringList{MsgConsultaNaoEncontrada};
        QTest::newRow("BA, undeclared UTF-8")
            << "BA" << Unknown << "" << QStringList{"Contribuinte não encontrado", "Verifique o CNPJ"};
        QTest::newRow("DF") << "DF" << Unknown << "" << QStringList{"Nenhum contribuinte encontrado."};
        QTest::newRow("GO, &nbsp; removed") << "GO" << Unknown << "" << QStringList{"Contribuinte não cadastrado"};
        QTest::newRow("PR, wrong captcha") << "PR" << Good << "WRONG" << QStringList{"Código da imagem inválido."};
        QTest::newRow("PR, unknown CNPJ") << "PR" << Unknown << RegistryFixture::Captcha
                                          << QStringList{"CNPJ não cadastrado."};
        QTest::newRow("SE, after the redirect") << "SE" << Unknown << "" << QStringList{"CNPJ não habilitado"};
        QTest::newRow("CPF, wrong captcha (redirect)")
            << "CPF" << "12345678909" << "WRONG"
            << QStringList{"Os caracteres da imagem não foram preenchidos corretamente."};
        QTest::newRow("CPF, unknown") << "CPF" << "11111111111" << RegistryFixture::Captcha
                                      << QStringList{"CPF incorreto"};
    }
    void notFound() {
        QFETCH(QString, uf);
        QFETCH(QString, document);
        QFETCH(QString, captcha);
        QFETCH(QStringList, messages);
        TMDConsultaSintegra c(fixture_->sites());
        c.UF = uf;
        c.ObterCaptcha();
        // The record is filled beforehand so the check below proves that a failed query empties
        // it.
        c.Resultado = company("BA"); // a previous company's data
        // Every row here fails and must leave exactly the site's texts in Mensagens.
        QVERIFY(!c.Consultar(document, captcha));
        QCOMPARE(c.Mensagens, messages);
        QVERIFY2(c.Resultado == TConsulta(), qPrintable(describe(c.Resultado)));
    }

    // Inputs are checked before anything is sent.
    void missingInputs_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("site");
        QTest::newRow("federal, nothing") << "MG" << "" << "" << "Captcha não preenchido." << "cnpj";
        QTest::newRow("federal, no CNPJ") << "MG" << "" << "K7M2Q" << "CNPJ não preenchido." << "cnpj";
        // A captcha of one space counts as missing.
        QTest::newRow("PR, no captcha") << "PR" << Good << " " << "Captcha não preenchido." << "pr";
        // No ObterCaptcha call comes first here, so the CPF source has no state to send and asks
        // for a new captcha.
        QTest::newRow("CPF, no captcha loaded") << "CPF" << "12345678909" << "K7M2Q"
                                                << "Imagem inválida, atualize o Captcha." << "cpf";
        QTest::newRow("CPF, nothing") << "CPF" << "" << "" << "Captcha não preenchido." << "cpf";
    }
    void missingInputs() {
        QFETCH(QString, uf);
        QFETCH(QString, document);
        QFETCH(QString, captcha);
        QFETCH(QString, message);
        QFETCH(QString, site);
        TMDConsultaSintegra c(fixture_->sites());
        c.UF = uf;
        QVERIFY(!c.Consultar(document, captcha));
        QCOMPARE(c.Mensagens, QStringList{message});
        // An empty log shows the check happened before any request.
        QCOMPARE(fixture_->log(site).size(), 0);
    }

    // The CPF service's view state serves one query: a second one needs a new captcha.
    void cpfViewStateServesOneQuery() {
        TMDConsultaSintegra c(fixture_->sites());
        c.UF = "CPF";
        c.ObterCaptcha();
        // ObterCaptcha must have loaded the CPF page's view state.
        QVERIFY(!c.viewState.isEmpty());
        QVERIFY(c.Consultar("12345678909", RegistryFixture::Captcha));
        // Repeating with the same state fails and gives the message below.
        QVERIFY(!c.Consultar("12345678909", RegistryFixture::Captcha));
        QCOMPARE(c.Mensagens, QStringList{"Imagem inválida, atualize o Captcha."});
        c.ObterCaptcha();
        QVERIFY(c.Consultar("12345678909", RegistryFixture::Captcha));
    }

    // A label missing from the page leaves its field empty; the others are read.
    void missingLabelLeavesItsFieldEmpty_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("captcha");
        // CPF is not in the list. The captcha is passed for every row, and sources that do not use
        // it ignore it.
        for (const char* uf : {"MG", "BA", "DF", "GO", "PR", "SE"})
            QTest::newRow(uf) << uf << RegistryFixture::Captcha;
    }
    void missingLabelLeavesItsFieldEmpty() {
        QFETCH(QString, uf);
        QFETCH(QString, captcha);
        TMDConsultaSintegra c(fixture_->sites());
        c.UF = uf;
        c.ObterCaptcha();
        QVERIFY(c.Consultar(NoPhone, captcha));
        QCOMPARE(c.Resultado.Telefone, QString());
        QCOMPARE(c.Resultado.RazaoSocial, QStringLiteral("SOLADOS PARANÁ LTDA"));
        QCOMPARE(c.Resultado.Municipio, QStringLiteral("CURITIBA"));
    }

    // Nothing is contacted for a source the site has not configured, and it says so.
    void unconfiguredSource() {
        RegistrySites sites = fixture_->sites();
        // DF is removed altogether and the CNPJ address is emptied. The test treats both as
        // unconfigured.
        sites.base.remove("DF");
        sites.base.insert("CNPJ", "");
        TMDConsultaSintegra c(sites);
        c.UF = "DF";
        c.Resultado = company("DF");
        QVERIFY(!c.Consultar(Good, {}));
        QCOMPARE(c.Mensagens.size(), 1);
        // The message names the setting to fill.
        QVERIFY2(c.Mensagens.first().contains("[Registros] SintegraDF"), qPrintable(c.Mensagens.first()));
        QVERIFY(c.Resultado == TConsulta());
        c.UF = "MG";
        // With an empty federal address, the captcha load throws a QvError instead of reporting a
        // message.
        QVERIFY_THROWS_EXCEPTION(QvError, c.ObterCaptcha());
        // Without a placeholder address the sources without captcha simply show none.
        sites.placeholderImage.clear();
        TMDConsultaSintegra noImage(sites);
        noImage.UF = "BA";
        noImage.ObterCaptcha();
        QVERIFY(noImage.Imagem().isNull());
        // No request reaches the image host either.
        QCOMPARE(fixture_->log("img").size(), 0);
    }

    // TLS is verified: without the run's CA the sites are refused.
    void tlsIsVerified() {
        RegistrySites sites = fixture_->sites();
        // Without the extra CA the run's certificates cannot be verified, so Consultar throws
        // EHttpError.
        sites.extraCaFile.clear();
        TMDConsultaSintegra c(sites);
        c.UF = "DF";
        QVERIFY_THROWS_EXCEPTION(EHttpError, c.Consultar(Good, {}));
    }

    // Proxy credentials go out only with a user name and a proxy port above 0.
    void proxyCredentials_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("portInProperty");
        QTest::addColumn<bool>("sent");
        QTest::newRow("user and port") << "proxyuser" << true << true;
        QTest::newRow("no user") << "" << true << false;
        QTest::newRow("port 0 (port in the address)") << "proxyuser" << false << false;
    }
    void proxyCredentials() {
        QFETCH(QString, user);
        QFETCH(bool, portInProperty);
        QFETCH(bool, sent);
        LocalPeer proxy(QStringLiteral("http_peer.py"));
        QVERIFY2(proxy.isRunning(), qPrintable(proxy.error()));
        RegistrySites sites;
        // The target is an unused port on df.localhost. The request only has to reach the proxy,
        // which records it.
        sites.base.insert("DF", QStringLiteral("http://df.localhost:%1").arg(LocalPeer::unusedPort()));
        TMDConsultaSintegra c(sites);
        c.UF = "DF";
        // The port is given either in ProxyPort, or inside the address with ProxyPort 0. The third
        // row expects no credentials in the second form.
        c.ProxyServer = portInProperty ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.1:%1").arg(proxy.port());
        c.ProxyPort = portInProperty ? proxy.port() : 0;
        c.ProxyUsername = user;
        c.ProxyPassword = "proxysecret";
        try {
            // Only the request the proxy records matters here, not what Consultar returns.
            c.Consultar(Good, {});
        } catch (const EHttpError&) {
            // The peer answers the proxied page with its own 404; only its record matters.
        }
        HttpClient http;
        const QJsonObject last =
            QJsonDocument::fromJson(http.get(proxy.baseUrl() + "/last-request").body).object();
        QVERIFY2(last.value("proxied").toBool(), qPrintable(QJsonDocument(last).toJson()));
        const QJsonObject headers = last.value("headers").toObject();
        bool found = false;
        for (auto it = headers.begin(); it != headers.end(); ++it)
            found = found || it.key().compare("Proxy-Authorization", Qt::CaseInsensitive) == 0;
        QCOMPARE(found, sent);
    }

    void decodificarHtml_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("letters") << "CAL&Ccedil;ADOS S&Atilde;O Jo&atilde;o &uuml;" << "CALÇADOS SÃO João ü";
        // Decoding is a single pass. "&amp;lt;" becomes "&lt;", not "<".
        QTest::newRow("one pass") << "&amp;lt; &amp;amp;" << "&lt; &amp;";
        QTest::newRow("markup") << "&lt;b&gt; &quot;x&quot; &#39;y&apos;" << "<b> \"x\" 'y'";
        QTest::newRow("decimal entities") << "&#227;&#65;&#124;&#255;" << "ãA|ÿ";
        QTest::newRow("hexadecimal entity") << "&#xE7;&#X41;" << "çA";
        // &nbsp; is left as written.
        QTest::newRow("&nbsp; stays") << "A&nbsp;B" << "A&nbsp;B";
        // Unknown names, malformed or zero numeric entities, and a bare "&" all stay unchanged.
        QTest::newRow("unknown and broken") << "AT&T &bogus; &#; &#xZZ; &#0; &" << "AT&T &bogus; &#; &#xZZ; &#0; &";
    }
    void decodificarHtml() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodificarHtml(text), decoded);
        // For every row, DecodificarHtml applied to the output of DecodificarHtml(decoded, false)
        // must give decoded back.
        QCOMPARE(DecodificarHtml(DecodificarHtml(decoded, false)), decoded);
    }

    void extrairEntre_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("value");
        QTest::newRow("trimmed") << "a<b> x </b>" << "<b>" << 0 << "</b>" << "x";
        // With from at 2 the first "<b>" at index 0 is skipped. The search finds the second one at
        // index 8 and returns "2".
        QTest::newRow("after from") << "<b>1</b><b>2</b>" << "<b>" << 2 << "</b>" << "2";
        QTest::newRow("no start") << "abc" << "<b>" << 0 << "</b>" << "";
        // A start marker with no end marker gives an empty string, just as a missing start does.
        QTest::newRow("no end") << "<b>abc" << "<b>" << 0 << "</b>" << "";
        QTest::newRow("empty value") << "<b></b>" << "<b>" << 0 << "</b>" << "";
    }
    void extrairEntre() {
        QFETCH(QString, page);
        QFETCH(QString, start);
        QFETCH(int, from);
        QFETCH(QString, end);
        QFETCH(QString, value);
        QCOMPARE(ExtrairEntre(page, start, from, end), value);
    }

    // Markers are searched in the page's own charset.
    void pageCharset_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        QTest::newRow("header UTF-8") << QByteArray("Situa\xC3\xA7\xC3\xA3o") << QByteArray("text/html; charset=UTF-8")
                                      << "Situação";
        QTest::newRow("header Latin-1") << QByteArray("Situa\xE7\xE3o") << QByteArray("text/html; charset=ISO-8859-1")
                                        << "Situação";
        // When the header names no charset, the meta tag in the body decides it, and the tag
        // itself stays in the text.
        QTest::newRow("meta UTF-8") << QByteArray("<meta charset=\"utf-8\">Situa\xC3\xA7\xC3\xA3o")
                                    << QByteArray("text/html") << "<meta charset=\"utf-8\">Situação";
        // With no charset in the header or the body, the bytes are read as Windows-1252, where
        // 0x93 and 0x94 are curly quotes.
        QTest::newRow("none: Windows-1252") << QByteArray("Situa\xE7\xE3o \x93x\x94") << QByteArray()
                                            << "Situação “x”";
    }
    void pageCharset() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(qv::registry::pageOf(body, contentType).text, text);
    }

private:
    std::unique_ptr<RegistryFixture> fixture_;
};

// A GUI-less main, since this file creates no widgets.
QTEST_GUILESS_MAIN(TstRegistryConsulta)
#include "tst_registry_consulta.moc"
