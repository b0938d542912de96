// The SMTP client against a real SMTP server (aiosmtpd, tests/peers/smtp_peer.py) on 127.0.0.1.
#include "LocalPeer.h"
#include "net/SmtpClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString user = QStringLiteral("loja@quorvel.test");
const QString password = QStringLiteral("s3nha-do-teste");

QByteArray simpleMessage(const QByteArray& subject) {
    return "From: loja@quorvel.test\r\nTo: cliente@quorvel.test\r\nSubject: " + subject + "\r\n\r\nCorpo\r\n";
}

} // namespace

class TestSmtpClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sendsInEveryMode_data();
    void sendsInEveryMode();
    void failures_data();
    void failures();
    void recipientRefusedLeavesTheClientUsable();
    void severalMessagesOnOneClient();
    void unsafeAddressesRefusedBeforeConnecting_data();
    void unsafeAddressesRefusedBeforeConnecting();

private:
    // A server in mode ("plain", "starttls", "tls", "silent") that receives into a folder of its own.
    // login: every client must log in (the account user / password).
    std::unique_ptr<LocalPeer> startServer(const QString& mode, const QStringList& extra = {}, bool login = true);
    SmtpServer serverFor(const LocalPeer& peer, SmtpSecurity security) const;
    QJsonObject received(int number) const;
    int receivedCount() const;

    QTemporaryDir certs_;
    std::unique_ptr<QTemporaryDir> out_;
};

void TestSmtpClient::initTestCase() {
    QVERIFY(certs_.isValid());
    QVERIFY(LocalPeer::makeTestCa(certs_.path(), QStringLiteral("good")));
    QVERIFY(LocalPeer::makeTestCa(certs_.path(), QStringLiteral("wrong")));
}

std::unique_ptr<LocalPeer> TestSmtpClient::startServer(const QString& mode, const QStringList& extra, bool login) {
    out_ = std::make_unique<QTemporaryDir>();
    QStringList arguments{QStringLiteral("--out"), out_->path(), QStringLiteral("--mode"), mode};
    if (login)
        arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    if (mode == QLatin1String("tls") || mode == QLatin1String("starttls"))
        arguments << QStringLiteral("--cert") << certs_.filePath(QStringLiteral("good-server.pem"))
                  << QStringLiteral("--key") << certs_.filePath(QStringLiteral("good-server.key"));
    return std::make_unique<LocalPeer>(QStringLiteral("smtp_peer.py"), arguments + extra);
}

SmtpServer TestSmtpClient::serverFor(const LocalPeer& peer, SmtpSecurity security) const {
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = peer.port();
    server.security = security;
    server.authenticate = true;
    server.user = user;
    server.password = password;
    server.connectTimeoutMs = 2000;
    server.extraCaFile = certs_.filePath(QStringLiteral("good-ca.pem"));
    return server;
}

QJsonObject TestSmtpClient::received(int number) const {
    QFile file(QDir(out_->path()).filePath(QStringLiteral("%1.json").arg(number, 3, 10, QLatin1Char('0'))));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

int TestSmtpClient::receivedCount() const {
    return int(QDir(out_->path()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

void TestSmtpClient::sendsInEveryMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<SmtpSecurity>("security");
    QTest::addColumn<QString>("onlyAuth");
    QTest::addColumn<bool>("login");
    QTest::newRow("plain, no STARTTLS offered, no login")
        << QStringLiteral("plain") << SmtpSecurity::Opportunistic << QString() << false;
    QTest::newRow("STARTTLS offered and used")
        << QStringLiteral("starttls") << SmtpSecurity::Opportunistic << QString() << true;
    QTest::newRow("implicit TLS") << QStringLiteral("tls") << SmtpSecurity::Implicit << QString() << true;
    QTest::newRow("server offering AUTH LOGIN only")
        << QStringLiteral("tls") << SmtpSecurity::Implicit << QStringLiteral("LOGIN") << true;
    QTest::newRow("server offering AUTH PLAIN only")
        << QStringLiteral("starttls") << SmtpSecurity::Opportunistic << QStringLiteral("PLAIN") << true;
}

void TestSmtpClient::sendsInEveryMode() {
    QFETCH(QString, mode);
    QFETCH(SmtpSecurity, security);
    QFETCH(QString, onlyAuth);
    QFETCH(bool, login);
    const auto peer = startServer(
        mode, onlyAuth.isEmpty() ? QStringList() : QStringList{QStringLiteral("--only-auth"), onlyAuth}, login);
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));

    SmtpServer server = serverFor(*peer, security);
    server.authenticate = login;
    SmtpClient smtp(server);
    smtp.send(user, {QStringLiteral("cliente@quorvel.test"), QStringLiteral("outro@quorvel.test")},
              simpleMessage("Teste"));

    const QJsonObject message = received(1);
    QCOMPARE(message.value(QStringLiteral("mail_from")).toString(), user);
    QCOMPARE(message.value(QStringLiteral("login")).toString(), login ? user : QString());
    QCOMPARE(message.value(QStringLiteral("rcpt_tos")).toArray(),
             QJsonArray({QStringLiteral("cliente@quorvel.test"), QStringLiteral("outro@quorvel.test")}));
    QCOMPARE(message.value(QStringLiteral("subject")).toString(), QStringLiteral("Teste"));
}

void TestSmtpClient::failures_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<SmtpSecurity>("security");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("refusedPort");
    QTest::addColumn<ESmtpError::Reason>("reason");
    QTest::addColumn<QString>("textStart");

    const QString good = QStringLiteral("good-ca.pem");
    const QString wrong = QStringLiteral("wrong-ca.pem");
    QTest::newRow("refused connection")
        << QStringLiteral("plain") << SmtpSecurity::Opportunistic << good << password << true
        << ESmtpError::Reason::Connect << QStringLiteral("Não foi possível conectar ao servidor de email");
    QTest::newRow("server never greets")
        << QStringLiteral("silent") << SmtpSecurity::Opportunistic << good << password << false
        << ESmtpError::Reason::Connect << QStringLiteral("Não foi possível conectar ao servidor de email");
    QTest::newRow("bad password") << QStringLiteral("starttls") << SmtpSecurity::Opportunistic << good
                                  << QStringLiteral("errada") << false << ESmtpError::Reason::Login
                                  << QStringLiteral("O servidor de email");
    // No STARTTLS offered (or struck from the answer on the way): the login is never sent.
    QTest::newRow("login over a server without STARTTLS")
        << QStringLiteral("plain") << SmtpSecurity::Opportunistic << good << password << false
        << ESmtpError::Reason::Tls << QStringLiteral("O servidor de email smtp://127.0.0.1");
    QTest::newRow("implicit TLS, unknown CA")
        << QStringLiteral("tls") << SmtpSecurity::Implicit << wrong << password << false
        << ESmtpError::Reason::Tls << QStringLiteral("Falha na conexão segura (TLS)");
    QTest::newRow("implicit TLS, system store only")
        << QStringLiteral("tls") << SmtpSecurity::Implicit << QString() << password << false
        << ESmtpError::Reason::Tls << QStringLiteral("Falha na conexão segura (TLS)");
    // Offered STARTTLS is not optional: a certificate that does not verify ends the connection
    // rather than falling back to sending the password in the clear.
    QTest::newRow("STARTTLS, unknown CA")
        << QStringLiteral("starttls") << SmtpSecurity::Opportunistic << wrong << password << false
        << ESmtpError::Reason::Tls << QStringLiteral("Falha na conexão segura (TLS)");
    QTest::newRow("implicit TLS against a plain server")
        << QStringLiteral("plain") << SmtpSecurity::Implicit << good << password << false
        << ESmtpError::Reason::Tls << QStringLiteral("Falha na conexão segura (TLS)");
}

void TestSmtpClient::failures() {
    QFETCH(QString, mode);
    QFETCH(SmtpSecurity, security);
    QFETCH(QString, caFile);
    QFETCH(QString, typedPassword);
    QFETCH(bool, refusedPort);
    QFETCH(ESmtpError::Reason, reason);
    QFETCH(QString, textStart);

    const auto peer = startServer(mode);
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    SmtpServer server = serverFor(*peer, security);
    server.extraCaFile = caFile.isEmpty() ? QString() : certs_.filePath(caFile);
    server.password = typedPassword;
    // Short only where the wait is the point: a TLS handshake on a loaded machine takes longer.
    server.connectTimeoutMs = mode == QLatin1String("silent") ? 500 : 10000;
    if (refusedPort)
        server.port = LocalPeer::unusedPort();

    SmtpClient smtp(server);
    try {
        smtp.send(user, {QStringLiteral("cliente@quorvel.test")}, simpleMessage("Teste"));
        QFAIL("the send should have failed");
    } catch (const ESmtpError& error) {
        QCOMPARE(error.reason(), reason);
        QVERIFY(error.connectionFailed());
        QVERIFY2(error.text().startsWith(textStart), qPrintable(error.text()));
        QVERIFY2(!error.text().contains(typedPassword), qPrintable(error.text()));
    }
    QCOMPARE(receivedCount(), 0);
}

void TestSmtpClient::recipientRefusedLeavesTheClientUsable() {
    const auto peer = startServer(QStringLiteral("starttls"),
                                  {QStringLiteral("--refuse"), QStringLiteral("nao@quorvel.test")});
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    SmtpClient smtp(serverFor(*peer, SmtpSecurity::Opportunistic));
    try {
        smtp.send(user, {QStringLiteral("nao@quorvel.test")}, simpleMessage("Recusado"));
        QFAIL("the recipient should have been refused");
    } catch (const ESmtpError& error) {
        QCOMPARE(error.reason(), ESmtpError::Reason::Recipient);
        QVERIFY(!error.connectionFailed());
        QVERIFY2(error.text().contains(QStringLiteral("550")), qPrintable(error.text()));
    }
    smtp.send(user, {QStringLiteral("sim@quorvel.test")}, simpleMessage("Aceito"));
    QCOMPARE(receivedCount(), 1);
    QCOMPARE(received(1).value(QStringLiteral("rcpt_tos")).toArray(),
             QJsonArray({QStringLiteral("sim@quorvel.test")}));
}

void TestSmtpClient::severalMessagesOnOneClient() {
    const auto peer = startServer(QStringLiteral("tls"));
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    SmtpClient smtp(serverFor(*peer, SmtpSecurity::Implicit));
    for (int i = 1; i <= 3; ++i)
        smtp.send(user, {QStringLiteral("c%1@quorvel.test").arg(i)},
                  simpleMessage("M" + QByteArray::number(i)));
    smtp.disconnect();
    smtp.send(user, {QStringLiteral("c4@quorvel.test")}, simpleMessage("M4"));
    QCOMPARE(receivedCount(), 4);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(received(i).value(QStringLiteral("subject")).toString(), QStringLiteral("M%1").arg(i));
}

void TestSmtpClient::unsafeAddressesRefusedBeforeConnecting_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("line feed in recipient")
        << user << QStringLiteral("a@quorvel.test\nRCPT TO:<b@quorvel.test>");
    QTest::newRow("carriage return in sender")
        << QStringLiteral("loja@quorvel.test\rDATA") << QStringLiteral("a@x.test");
    QTest::newRow("bracket adds a parameter") << user << QStringLiteral("a@quorvel.test> NOTIFY=NEVER");
    QTest::newRow("empty recipient") << user << QStringLiteral("  ");
}

void TestSmtpClient::unsafeAddressesRefusedBeforeConnecting() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    const auto peer = startServer(QStringLiteral("plain"));
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    SmtpClient smtp(serverFor(*peer, SmtpSecurity::Opportunistic));
    try {
        smtp.send(from, {to}, simpleMessage("Teste"));
        QFAIL("the address should have been refused");
    } catch (const ESmtpError& error) {
        QCOMPARE(error.reason(), ESmtpError::Reason::Input);
        QVERIFY(!error.text().contains(QLatin1Char('\n')));
    }
    QCOMPARE(receivedCount(), 0);
}

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
