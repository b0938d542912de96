// The HTTP client against local peers on 127.0.0.1 (tests/peers/http_peer.py).
#include "LocalPeer.h"
#include "net/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void statusCodes_data();
    void statusCodes();
    void statusWithoutRaising();
    void postFormIsEncoded();
    void postJsonAndHeaders();
    void postMultipart();
    void basicAuth();
    void throughProxyWithCredentials();
    void cookiesStayWithTheClient();
    void redirectsWithinLimit();
    void tooManyRedirects();
    void redirectChecks_data();
    void redirectChecks();
    void totalTimeout();
    void refusedPort();
    void credentialsNeverInMessages();
    void largeBody();
    void progressAndCancel();
    void tlsWithTestCa();
    void tlsWithWrongCaRefused();
    void tlsWithoutExtraCaRefused();

private:
    QString url(const QString& path) const { return peer_->baseUrl() + path; }

    std::unique_ptr<LocalPeer> peer_;
    std::unique_ptr<LocalPeer> tlsPeer_;
    QTemporaryDir certs_;
};

void TestHttpClient::initTestCase() {
    peer_ = std::make_unique<LocalPeer>(QStringLiteral("http_peer.py"));
    QVERIFY2(peer_->isRunning(), qPrintable(peer_->error()));
    QVERIFY(certs_.isValid());
    QVERIFY(LocalPeer::makeTestCa(certs_.path(), QStringLiteral("good")));
    QVERIFY(LocalPeer::makeTestCa(certs_.path(), QStringLiteral("wrong")));
    tlsPeer_ = std::make_unique<LocalPeer>(
        QStringLiteral("http_peer.py"),
        QStringList{QStringLiteral("--cert"), certs_.filePath(QStringLiteral("good-server.pem")), QStringLiteral("--key"),
                    certs_.filePath(QStringLiteral("good-server.key"))});
    QVERIFY2(tlsPeer_->isRunning(), qPrintable(tlsPeer_->error()));
}

void TestHttpClient::statusCodes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("raises");
    QTest::newRow("200 ok") << 200 << false;
    QTest::newRow("201 created") << 201 << false;
    QTest::newRow("204 no content") << 204 << false;
    QTest::newRow("400 bad request") << 400 << true;
    QTest::newRow("404 not found") << 404 << true;
    QTest::newRow("500 server error") << 500 << true;
    QTest::newRow("503 unavailable") << 503 << true;
}

void TestHttpClient::statusCodes() {
    QFETCH(int, status);
    QFETCH(bool, raises);
    HttpClient http;
    const QString target = url(QStringLiteral("/status/%1").arg(status));
    try {
        const HttpResponse reply = http.get(target);
        QVERIFY(!raises);
        QCOMPARE(reply.status, status);
        QVERIFY(reply.statusLine.startsWith(QStringLiteral("HTTP/1.")));
        QVERIFY(reply.statusLine.contains(QString::number(status)));
    } catch (const EHttpError& error) {
        QVERIFY2(raises, qPrintable(error.text()));
        QCOMPARE(error.reason(), EHttpError::Reason::Status);
        QCOMPARE(error.status(), status);
        QVERIFY(error.text().startsWith(QStringLiteral("Erro na Requisição")));
        QVERIFY(error.text().contains(error.statusLine()));
        QVERIFY(error.text().contains(target));
        QCOMPARE(error.body(), QByteArray("status ") + QByteArray::number(status));
    }
}

void TestHttpClient::statusWithoutRaising() {
    HttpClient http;
    http.setRaiseForStatus(false);
    const HttpResponse reply = http.get(url(QStringLiteral("/status/422")));
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.body, QByteArray("status 422"));
}

void TestHttpClient::postFormIsEncoded() {
    HttpClient http;
    const HttpResponse reply =
        http.postForm(url(QStringLiteral("/echo")), {{QStringLiteral("programa"), QStringLiteral("ZVK")},
                                                     {QStringLiteral("form"), QStringLiteral("A&B=Ç ã")}});
    const QJsonObject echo = QJsonDocument::fromJson(reply.body).object();
    QCOMPARE(echo.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(echo.value(QStringLiteral("body")).toString(), QStringLiteral("programa=ZVK&form=A%26B%3D%C3%87%20%C3%A3"));
    QCOMPARE(echo.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")).toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
}

void TestHttpClient::postJsonAndHeaders() {
    HttpClient http;
    http.setHeader(QStringLiteral("X-Redmine-API-Key"), QStringLiteral("first"));
    http.setHeader(QStringLiteral("x-redmine-api-key"), QStringLiteral("second")); // replaces
    const HttpResponse reply = http.postJson(url(QStringLiteral("/echo")), R"({"a":1})");
    const QJsonObject echo = QJsonDocument::fromJson(reply.body).object();
    const QJsonObject headers = echo.value(QStringLiteral("headers")).toObject();
    QCOMPARE(echo.value(QStringLiteral("body")).toString(), QStringLiteral(R"({"a":1})"));
    QCOMPARE(headers.value(QStringLiteral("x-redmine-api-key")).toString(), QStringLiteral("second"));
    QVERIFY(headers.value(QStringLiteral("Content-Type")).toString().startsWith(QStringLiteral("application/json")));
    QCOMPARE(reply.header("content-type"), QByteArray("application/json"));

    const HttpResponse put = http.put(url(QStringLiteral("/echo")), "x", QStringLiteral("text/plain"));
    QCOMPARE(QJsonDocument::fromJson(put.body).object().value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
}

void TestHttpClient::postMultipart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anexo.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("conteudo do arquivo");
    file.close();
    HttpClient http;
    const HttpResponse reply = http.postMultipart(
        url(QStringLiteral("/echo")),
        {HttpFormPart::field(QStringLiteral("assunto"), QStringLiteral("Teste")),
         HttpFormPart::fileData(QStringLiteral("imagem"), QStringLiteral("tela.jpg"), "JPEGDATA", QStringLiteral("image/jpeg")),
         HttpFormPart::file(QStringLiteral("anexo"), path)});
    const QJsonObject echo = QJsonDocument::fromJson(reply.body).object();
    const QString body = echo.value(QStringLiteral("body")).toString();
    QVERIFY(echo.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")).toString().startsWith(
        QStringLiteral("multipart/form-data; boundary=")));
    QVERIFY(body.contains(QStringLiteral("name=\"assunto\"")));
    QVERIFY(body.contains(QStringLiteral("Teste")));
    QVERIFY(body.contains(QStringLiteral("filename=\"tela.jpg\"")));
    QVERIFY(body.contains(QStringLiteral("Content-Type: image/jpeg")));
    QVERIFY(body.contains(QStringLiteral("filename=\"anexo.txt\"")));
    QVERIFY(body.contains(QStringLiteral("conteudo do arquivo")));
}

void TestHttpClient::basicAuth() {
    HttpClient http;
    QVERIFY_THROWS_EXCEPTION(EHttpError, http.get(url(QStringLiteral("/auth"))));
    http.setBasicAuth(QStringLiteral("quorvel"), QStringLiteral("segredo"));
    QCOMPARE(http.get(url(QStringLiteral("/auth"))).body, QByteArray("welcome"));
    http.setBasicAuth(QStringLiteral("quorvel"), QStringLiteral("errada"));
    try {
        http.get(url(QStringLiteral("/auth")));
        QFAIL("no error");
    } catch (const EHttpError& error) {
        QCOMPARE(error.status(), 401);
        QVERIFY(!error.text().contains(QStringLiteral("errada")));
    }
}

void TestHttpClient::throughProxyWithCredentials() {
    HttpClient http;
    http.setProxy({QStringLiteral("127.0.0.1"), peer_->port(), QStringLiteral("proxyuser"), QStringLiteral("proxysenha")});
    // The host does not exist: only the proxy can answer (curl leaves the name to the proxy).
    const HttpResponse reply = http.get(QStringLiteral("http://quorvel-teste.invalid/echo"));
    const QJsonObject echo = QJsonDocument::fromJson(reply.body).object();
    QVERIFY(echo.value(QStringLiteral("proxied")).toBool());
    QCOMPARE(echo.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Proxy-Authorization")).toString(),
             QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("proxyuser:proxysenha").toBase64()));
}

void TestHttpClient::cookiesStayWithTheClient() {
    HttpClient http;
    http.get(url(QStringLiteral("/cookie/set")));
    QCOMPARE(http.get(url(QStringLiteral("/cookie/get"))).body, QByteArray("session=abc123"));
    QVERIFY(!http.cookieLines().isEmpty());
    HttpClient other;
    QCOMPARE(other.get(url(QStringLiteral("/cookie/get"))).body, QByteArray());
    http.clearCookies();
    QCOMPARE(http.get(url(QStringLiteral("/cookie/get"))).body, QByteArray());
}

void TestHttpClient::redirectsWithinLimit() {
    HttpClient http;
    const HttpResponse reply = http.get(url(QStringLiteral("/redirect/3")));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray("arrived"));
    QCOMPARE(reply.redirectCount, 3);
    QVERIFY(reply.effectiveUrl.endsWith(QStringLiteral("/redirect/0")));
}

void TestHttpClient::tooManyRedirects() {
    HttpClient http;
    http.setMaxRedirects(2);
    try {
        http.get(url(QStringLiteral("/redirect/5")));
        QFAIL("no error");
    } catch (const EHttpError& error) {
        QCOMPARE(error.reason(), EHttpError::Reason::Transport);
        QVERIFY(!error.transportText().isEmpty());
        QVERIFY(error.text().contains(error.transportText()));
    }
    http.setFollowRedirects(false);
    QCOMPARE(http.get(url(QStringLiteral("/redirect/1"))).status, 302);
}

// Where a redirect may lead: never from https down to http, and what the caller added never to
// another server (another port of 127.0.0.1 is another server).
void TestHttpClient::redirectChecks_data() {
    QTest::addColumn<bool>("fromTls");
    QTest::addColumn<QString>("target"); // "same", "other" (plain peer's /echo) or "tls" (TLS peer's /echo)
    QTest::addColumn<bool>("basicAuth");
    QTest::addColumn<bool>("ownHeader");
    QTest::addColumn<QString>("refusal"); // empty: followed
    QTest::addColumn<bool>("credentialsArrive");
    QTest::newRow("https to http refused") << true << "other" << false << false << "de https para" << false;
    QTest::newRow("https to http refused, with a login") << true << "other" << true << false << "de https para"
                                                          << false;
    QTest::newRow("http to https followed") << false << "tls" << false << false << "" << false;
    QTest::newRow("same server: login and header go along") << false << "same" << true << true << "" << true;
    QTest::newRow("another server: followed without the login") << false << "tls" << true << false << ""
                                                                 << false;
    QTest::newRow("another server: own header refused") << false << "tls" << false << true
                                                        << "para outro servidor" << false;
}

void TestHttpClient::redirectChecks() {
    QFETCH(bool, fromTls);
    QFETCH(QString, target);
    QFETCH(bool, basicAuth);
    QFETCH(bool, ownHeader);
    QFETCH(QString, refusal);
    QFETCH(bool, credentialsArrive);
    const QString start = fromTls ? tlsPeer_->baseUrl(true) : peer_->baseUrl();
    const QString to = target == QLatin1String("tls") ? tlsPeer_->baseUrl(true) + QStringLiteral("/echo")
                       : target == QLatin1String("same") ? start + QStringLiteral("/echo")
                                                         : peer_->baseUrl() + QStringLiteral("/echo");
    HttpClient http;
    http.setExtraCaFile(certs_.filePath(QStringLiteral("good-ca.pem")));
    if (basicAuth)
        http.setBasicAuth(QStringLiteral("quorvel"), QStringLiteral("segredo"));
    if (ownHeader)
        http.setHeader(QStringLiteral("X-Redmine-API-Key"), QStringLiteral("chave-secreta"));
    const QString url = start + QStringLiteral("/goto?to=") + QString::fromLatin1(QUrl::toPercentEncoding(to));
    if (!refusal.isEmpty()) {
        try {
            http.get(url);
            QFAIL("the redirect was followed");
        } catch (const EHttpError& error) {
            QCOMPARE(error.reason(), EHttpError::Reason::Transport);
            QVERIFY2(error.text().startsWith(QStringLiteral("Erro na Requisição")), qPrintable(error.text()));
            QVERIFY2(error.text().contains(refusal), qPrintable(error.text()));
            QVERIFY(!error.text().contains(QStringLiteral("segredo")));
        }
        return;
    }
    const HttpResponse reply = http.get(url);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.redirectCount, 1);
    const QJsonObject headers =
        QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.contains(QStringLiteral("Authorization")), credentialsArrive && basicAuth);
    QCOMPARE(headers.contains(QStringLiteral("X-Redmine-API-Key")), credentialsArrive && ownHeader);
}

void TestHttpClient::totalTimeout() {
    HttpClient http;
    http.setTotalTimeoutMs(300);
    QElapsedTimer timer;
    timer.start();
    try {
        http.get(url(QStringLiteral("/slow/3000")));
        QFAIL("no error");
    } catch (const EHttpError& error) {
        QCOMPARE(error.reason(), EHttpError::Reason::Timeout);
        QVERIFY(error.text().startsWith(QStringLiteral("Erro na Requisição")));
    }
    QVERIFY(timer.elapsed() < 2500);
    // The same client works again afterwards.
    http.setTotalTimeoutMs(5000);
    QCOMPARE(http.get(url(QStringLiteral("/slow/10"))).body, QByteArray("slow"));
}

void TestHttpClient::refusedPort() {
    HttpClient http;
    const QString target = QStringLiteral("http://127.0.0.1:%1/x").arg(LocalPeer::unusedPort());
    try {
        http.get(target);
        QFAIL("no error");
    } catch (const EHttpError& error) {
        QCOMPARE(error.reason(), EHttpError::Reason::Transport);
        QCOMPARE(error.status(), 0);
        QVERIFY(error.text().contains(target));
        QVERIFY2(error.transportText().contains(QStringLiteral("onnect")), qPrintable(error.transportText()));
    }
}

void TestHttpClient::credentialsNeverInMessages() {
    HttpClient http;
    const QString target = QStringLiteral("http://usuario:senhasecreta@127.0.0.1:%1/status/404").arg(peer_->port());
    try {
        http.get(target);
        QFAIL("no error");
    } catch (const EHttpError& error) {
        QVERIFY(!error.text().contains(QStringLiteral("senhasecreta")));
        QVERIFY(!error.url().contains(QStringLiteral("senhasecreta")));
        QVERIFY(!error.text().contains(QStringLiteral("usuario")));
    }
    QCOMPARE(HttpClient::displayUrl(QStringLiteral("https://a:b@host/p?q=1")), QStringLiteral("https://host/p?q=1"));
}

void TestHttpClient::largeBody() {
    HttpClient http;
    const int size = 24 * 1024 * 1024 + 17;
    const HttpResponse reply = http.get(url(QStringLiteral("/big/%1").arg(size)));
    QCOMPARE(reply.body.size(), qsizetype(size));
    for (qsizetype i : {qsizetype(0), qsizetype(250), qsizetype(251), qsizetype(size - 1)})
        QCOMPARE(static_cast<unsigned char>(reply.body.at(i)), static_cast<unsigned char>(i % 251));

    QByteArray upload(8 * 1024 * 1024, 'u');
    const HttpResponse echoed = http.postRaw(url(QStringLiteral("/echo")), upload, QStringLiteral("text/plain"));
    QCOMPARE(QJsonDocument::fromJson(echoed.body).object().value(QStringLiteral("body")).toString().size(),
             qsizetype(upload.size()));
}

void TestHttpClient::progressAndCancel() {
    HttpClient http;
    qint64 lastDownloaded = 0;
    qint64 total = 0;
    int calls = 0;
    bool monotonic = true;
    http.setProgress([&](qint64 downloaded, qint64 downloadTotal, qint64, qint64) -> bool {
        ++calls;
        monotonic = monotonic && downloaded >= lastDownloaded;
        lastDownloaded = downloaded;
        total = downloadTotal;
        return true;
    });
    http.get(url(QStringLiteral("/drip/40000/8/30")));
    QVERIFY(calls > 1);
    QVERIFY(monotonic);
    QCOMPARE(lastDownloaded, qint64(40000));
    QCOMPARE(total, qint64(40000));

    http.setProgress([](qint64 downloaded, qint64, qint64, qint64) { return downloaded < 10000; });
    QElapsedTimer timer;
    timer.start();
    try {
        http.get(url(QStringLiteral("/drip/100000/20/100")));
        QFAIL("no error");
    } catch (const EHttpError& error) {
        QCOMPARE(error.reason(), EHttpError::Reason::Cancelled);
        QVERIFY(error.text().startsWith(QStringLiteral("Erro na Requisição")));
    }
    QVERIFY(timer.elapsed() < 1800);
}

void TestHttpClient::tlsWithTestCa() {
    HttpClient http;
    http.setExtraCaFile(certs_.filePath(QStringLiteral("good-ca.pem")));
    const HttpResponse reply = http.get(tlsPeer_->baseUrl(true) + QStringLiteral("/status/200"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray("status 200"));
}

void TestHttpClient::tlsWithWrongCaRefused() {
    HttpClient http;
    http.setExtraCaFile(certs_.filePath(QStringLiteral("wrong-ca.pem")));
    try {
        http.get(tlsPeer_->baseUrl(true) + QStringLiteral("/status/200"));
        QFAIL("a peer signed by another authority was accepted");
    } catch (const EHttpError& error) {
        QCOMPARE(error.reason(), EHttpError::Reason::Transport);
        QVERIFY(error.text().startsWith(QStringLiteral("Erro na Requisição")));
    }
}

void TestHttpClient::tlsWithoutExtraCaRefused() {
    HttpClient http; // system store only
    QVERIFY_THROWS_EXCEPTION(EHttpError, http.get(tlsPeer_->baseUrl(true) + QStringLiteral("/status/200")));
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
