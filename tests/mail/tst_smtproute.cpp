// The SMTP route against a real SMTP server (aiosmtpd) on 127.0.0.1: what each recipient
// receives, the send log, ErrosEmail.txt, and the SMTP parameter group as a run reads it.
#include "LocalPeer.h"
#include "core/Credentials.h"
#include "mail/EmailErrors.h"
#include "mail/SmtpRoute.h"
#include "utils/QvError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The same account is passed to the server's --user/--password options and placed in the settings,
// so the login and the envelope sender must both equal it.
const QString user = QStringLiteral("loja@quorvel.test");
const QString password = QStringLiteral("s3nha-do-teste");

// Returns an empty array when the file cannot be opened, so a missing errors file or message JSON
// compares as empty instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY in a void helper returns only from this helper; the failure is still recorded, but the
// calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lower-case hex, the form compared with each part's sha256 in the server's JSON.
QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

// Every test starts its own server process with fresh output and program folders, so message
// counts, logs and the errors file never carry over between rows.
class TestSmtpRoute : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messagePerRecipientInPartOrder();
    void oneRecipientFailsOthersGoOut_data();
    void oneRecipientFailsOthersGoOut();
    void connectionFailureEndsTheRun_data();
    void connectionFailureEndsTheRun();
    void portsAndSecurity_data();
    void portsAndSecurity();
    void nonIntegerSettingsRefused_data();
    void nonIntegerSettingsRefused();
    void makerAccountUsesItsStoredPassword();

private:
    std::unique_ptr<LocalPeer> startServer(const QString& mode, const QStringList& extra = {});
    SmtpSettings settingsFor(const LocalPeer& peer, bool ssl) const;
    QJsonObject received(int number) const;
    int receivedCount() const;

    // Created once in initTestCase and holding the test CA and server key pair used by every TLS
    // run.
    QTemporaryDir certs_;
    QTemporaryDir files_;
    // Recreated by each startServer; reassigning the unique_ptr destroys the previous directory
    // and its files.
    std::unique_ptr<QTemporaryDir> out_;
    // Passed to SmtpRoute as the program folder; EmailErrorsFilePath derives the errors file's
    // location from it.
    std::unique_ptr<QTemporaryDir> programFolder_;
    // Lines reported through setLogLine during the current run; cleared by startServer.
    QStringList log_;
};

void TestSmtpRoute::initTestCase() {
    QVERIFY(certs_.isValid() && files_.isValid());
    // The "good" prefix names the files read later: good-server.pem and .key by startServer, and
    // good-ca.pem by settingsFor.
    QVERIFY(LocalPeer::makeTestCa(certs_.path(), QStringLiteral("good")));
}

// Replaces the output and program folders and clears the log before launching, so received() and
// receivedCount() only see this server's messages; extra arguments follow the fixed ones.
std::unique_ptr<LocalPeer> TestSmtpRoute::startServer(const QString& mode, const QStringList& extra) {
    out_ = std::make_unique<QTemporaryDir>();
    programFolder_ = std::make_unique<QTemporaryDir>();
    log_.clear();
    QStringList arguments{QStringLiteral("--out"),  out_->path(), QStringLiteral("--mode"),     mode,
                          QStringLiteral("--user"), user,         QStringLiteral("--password"), password};
    // Only the tls and starttls modes receive a certificate and key; the plain and silent modes
    // run without one.
    if (mode == QLatin1String("tls") || mode == QLatin1String("starttls"))
        arguments << QStringLiteral("--cert") << certs_.filePath(QStringLiteral("good-server.pem"))
                  << QStringLiteral("--key") << certs_.filePath(QStringLiteral("good-server.key"));
    return std::make_unique<LocalPeer>(QStringLiteral("smtp_peer.py"), arguments + extra);
}

// The settings are built with fromGroup from KEY=VALUE lines, in the same way a run reads its
// parameter group; ssl true writes SSL=S, and the port is taken from the running peer.
SmtpSettings TestSmtpRoute::settingsFor(const LocalPeer& peer, bool ssl) const {
    SmtpSettings settings = SmtpSettings::fromGroup(
        {QStringLiteral("HOST=127.0.0.1"), QStringLiteral("PORTA=%1").arg(peer.port()),
         QStringLiteral("USUARIO=") + user, QStringLiteral("EMAIL_REMETENTE=") + user,
         QStringLiteral("NOME_REMETENTE=Calçados Serra Azul"),
         QStringLiteral("SSL=") + (ssl ? QStringLiteral("S") : QStringLiteral("N")),
         QStringLiteral("AUTENTICAR=1")});
    // Set after parsing so the client can verify the server certificate issued by the test CA.
    settings.extraCaFile = certs_.filePath(QStringLiteral("good-ca.pem"));
    return settings;
}

// The server writes one JSON file per message, numbered with three zero-padded digits: message 1
// is 001.json. A missing file yields an empty object.
QJsonObject TestSmtpRoute::received(int number) const {
    return QJsonDocument::fromJson(
               readAll(QDir(out_->path())
                           .filePath(QStringLiteral("%1.json").arg(number, 3, 10, QLatin1Char('0')))))
        .object();
}

int TestSmtpRoute::receivedCount() const {
    return int(QDir(out_->path()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

void TestSmtpRoute::messagePerRecipientInPartOrder() {
    const auto peer = startServer(QStringLiteral("tls"));
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    // The large PDF and the distinct filler byte in each file make a truncated attachment or
    // swapped parts fail their digest checks.
    const QByteArray pdf = QByteArray("%PDF-1.4 relatório ") + QByteArray(300000, '\x07');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\x01');
    const QByteArray jpg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(7000, '\x02');
    writeFile(files_.filePath(QStringLiteral("export.pdf")), pdf);
    writeFile(files_.filePath(QStringLiteral("logo.png")), png);
    writeFile(files_.filePath(QStringLiteral("foto.jpg")), jpg);
    const QString logo = files_.filePath(QStringLiteral("logo.png"));
    const QString photo = files_.filePath(QStringLiteral("foto.jpg"));

    EmailDraft draft;
    // The second entry is one recipient entry holding two addresses separated by ';'; it becomes
    // one message with two RCPT TO addresses, as received(2) shows.
    draft.recipients = {QStringLiteral("compras@cliente.test"), QStringLiteral("a@rep.test;b@rep.test")};
    draft.subject = QStringLiteral("Enviar Relatório de Produção");
    draft.html = QStringLiteral("<p>Relatório em Anexo...</p><img src=\"%1\" /><img src=\"%2\" />"
                                "<img src=\"https://example.test/marca.png\" />")
                     .arg(logo, photo);
    // The attachment path is wrapped in quotes, and the part filename must still come out as plain
    // export.pdf.
    draft.attachment = QStringLiteral("\"%1\"").arg(files_.filePath(QStringLiteral("export.pdf")));
    // Only the two local images are inserted; the https image is not, so it must stay a link.
    draft.insertedImages = {logo, photo};

    // SSL=S with the tls-mode server, so the connection is TLS from the start.
    SmtpRoute route(settingsFor(*peer, true), password, programFolder_->path());
    route.setLogLine([this](const QString& line) { log_ << line; });
    const EmailRunResult result = route.send(draft);

    // sent keeps the entries exactly as given, including the ';' entry unsplit.
    QCOMPARE(result.sent, draft.recipients);
    QVERIFY(result.failed.isEmpty());
    // Two lines per entry, each indented with three spaces, in recipient order.
    QCOMPARE(log_, QStringList({QStringLiteral("   Enviando email para compras@cliente.test"),
                                QStringLiteral("   Email enviado com sucesso para compras@cliente.test"),
                                QStringLiteral("   Enviando email para a@rep.test;b@rep.test"),
                                QStringLiteral("   Email enviado com sucesso para a@rep.test;b@rep.test")}));
    // No errors file is written when every recipient succeeds.
    QVERIFY(!QFile::exists(EmailErrorsFilePath(programFolder_->path())));
    QCOMPARE(receivedCount(), 2);
    QCOMPARE(received(1).value(QStringLiteral("rcpt_tos")).toArray(),
             QJsonArray({QStringLiteral("compras@cliente.test")}));
    QCOMPARE(received(2).value(QStringLiteral("rcpt_tos")).toArray(),
             QJsonArray({QStringLiteral("a@rep.test"), QStringLiteral("b@rep.test")}));

    for (int n = 1; n <= 2; ++n) {
        const QJsonObject message = received(n);
        QCOMPARE(message.value(QStringLiteral("login")).toString(), user);
        QCOMPARE(message.value(QStringLiteral("mail_from")).toString(), user);
        QCOMPARE(message.value(QStringLiteral("subject")).toString(), draft.subject);
        QCOMPARE(message.value(QStringLiteral("from")).toString(),
                 QStringLiteral("Calçados Serra Azul <%1>").arg(user));
        QCOMPARE(message.value(QStringLiteral("reply_to")).toString(), user);
        QVERIFY(message.value(QStringLiteral("has_date")).toBool());
        QCOMPARE(message.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/mixed"));

        const QJsonArray parts = message.value(QStringLiteral("parts")).toArray();
        // The expected part order is the attachment, the inline images in content-id order, an
        // empty text/plain part, then the HTML.
        QCOMPARE(parts.size(), 5);
        const auto part = [&](int i, const char* key) {
            return parts.at(i).toObject().value(QLatin1String(key));
        };
        QCOMPARE(part(0, "type").toString(), QStringLiteral("application/pdf"));
        QCOMPARE(part(0, "disposition").toString(), QStringLiteral("attachment"));
        QCOMPARE(part(0, "filename").toString(), QStringLiteral("export.pdf"));
        QCOMPARE(part(0, "sha256").toString(), sha256(pdf));
        QCOMPARE(part(1, "type").toString(), QStringLiteral("image/png"));
        QCOMPARE(part(1, "content_id").toString(), QStringLiteral("<000001>"));
        QCOMPARE(part(1, "disposition").toString(), QStringLiteral("inline"));
        QCOMPARE(part(1, "encoding").toString(), QStringLiteral("base64"));
        QCOMPARE(part(1, "sha256").toString(), sha256(png));
        QCOMPARE(part(2, "type").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(part(2, "content_id").toString(), QStringLiteral("<000002>"));
        QCOMPARE(part(2, "sha256").toString(), sha256(jpg));
        QCOMPARE(part(3, "type").toString(), QStringLiteral("text/plain"));
        QCOMPARE(part(3, "text").toString().trimmed(), QString());
        QCOMPARE(part(4, "type").toString(), QStringLiteral("text/html"));
        const QString html = part(4, "text").toString();
        QVERIFY2(html.contains(QStringLiteral("<img src=\"cid:000001\" /><img src=\"cid:000002\" />")),
                 qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("https://example.test/marca.png")));
        QVERIFY(html.contains(QStringLiteral("Relatório em Anexo...")));
        // The rewritten HTML must not reveal the local folder where the images were stored.
        QVERIFY(!html.contains(files_.path()));
    }
}

// The columns are the failing entry, an optional attachment, the start of the error line, and how
// many messages the server should receive.
void TestSmtpRoute::oneRecipientFailsOthersGoOut_data() {
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QString>("errorStart");
    QTest::addColumn<int>("delivered");
    QTest::newRow("recipient refused by the server")
        << QStringLiteral("nao@cliente.test") << QString()
        << QStringLiteral("O servidor de email recusou o endereço") << 2;
    QTest::newRow("address that is not plain") << QStringLiteral("Fulano <f@cliente.test>") << QString()
                                               << QStringLiteral("Endereço de email inválido") << 2;
    // Here the unreadable attachment fails all three recipients, so nothing is delivered and the
    // errors file lists all of them.
    QTest::newRow("unreadable attachment fails every message")
        << QStringLiteral("b@cliente.test") << QStringLiteral("/nao/existe.pdf")
        << QStringLiteral("Não foi possível ler o arquivo \"/nao/existe.pdf\"") << 0;
}

void TestSmtpRoute::oneRecipientFailsOthersGoOut() {
    QFETCH(QString, bad);
    QFETCH(QString, attachment);
    QFETCH(QString, errorStart);
    QFETCH(int, delivered);
    // --refuse makes the server reject that one address; the starttls mode is paired with SSL=N in
    // settingsFor.
    const auto peer = startServer(QStringLiteral("starttls"),
                                  {QStringLiteral("--refuse"), QStringLiteral("nao@cliente.test")});
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    // Content from an earlier run must be replaced; the comparison below expects only this run's
    // failures.
    writeFile(EmailErrorsFilePath(programFolder_->path()), "from an earlier run\n");

    EmailDraft draft;
    draft.recipients = {QStringLiteral("a@cliente.test"), bad, QStringLiteral("c@cliente.test")};
    draft.subject = QStringLiteral("Aviso");
    draft.html = QStringLiteral("<p>Oi</p>");
    draft.attachment = attachment;
    SmtpRoute route(settingsFor(*peer, false), password, programFolder_->path());
    route.setLogLine([this](const QString& line) { log_ << line; });
    const EmailRunResult result = route.send(draft);

    QCOMPARE(receivedCount(), delivered);
    // When something was delivered only the bad entry fails; otherwise every recipient fails, in
    // draft order.
    const QStringList failed = delivered ? QStringList{bad} : draft.recipients;
    QCOMPARE(result.failed, failed);
    // One failed entry per line, each line ending in a newline.
    QCOMPARE(QString::fromUtf8(readAll(EmailErrorsFilePath(programFolder_->path()))),
             failed.join(u'\n') + u'\n');
    // The "Falha" line must be followed at once by the line carrying the error text.
    const qsizetype at = log_.indexOf(QStringLiteral("   Falha no envio para ") + bad);
    QVERIFY2(at >= 0, qPrintable(log_.join(u'\n')));
    QVERIFY2(log_.value(at + 1).startsWith(QStringLiteral("   ERRO: ") + errorStart),
             qPrintable(log_.value(at + 1)));
    // The recipient after the failing one must still be attempted.
    QVERIFY(log_.contains(QStringLiteral("   Enviando email para c@cliente.test")));
}

// Each row must end the whole run at the first recipient with an ESmtpError.
void TestSmtpRoute::connectionFailureEndsTheRun_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("refusedPort");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("refused connection") << QStringLiteral("plain") << password << true
                                        << QStringLiteral("Não foi possível conectar ao servidor de email");
    QTest::newRow("bad password") << QStringLiteral("starttls") << QStringLiteral("errada") << false
                                  << QStringLiteral("O servidor de email smtp://127.0.0.1");
    // Authentication is requested, but the plain server offers no STARTTLS, and the error is
    // expected to start like the one for a wrong password.
    QTest::newRow("login, server without STARTTLS") << QStringLiteral("plain") << password << false
                                                    << QStringLiteral("O servidor de email smtp://127.0.0.1");
    // The 6 s connection time-out of every run.
    QTest::newRow("server never greets") << QStringLiteral("silent") << password << false
                                         << QStringLiteral("Não foi possível conectar ao servidor de email");
}

void TestSmtpRoute::connectionFailureEndsTheRun() {
    QFETCH(QString, mode);
    QFETCH(QString, typedPassword);
    QFETCH(bool, refusedPort);
    QFETCH(QString, errorStart);
    const auto peer = startServer(mode);
    QVERIFY2(peer->isRunning(), qPrintable(peer->error()));
    SmtpSettings settings = settingsFor(*peer, false);
    if (refusedPort)
        settings.port = LocalPeer::unusedPort();

    EmailDraft draft;
    draft.recipients = {QStringLiteral("a@cliente.test"), QStringLiteral("b@cliente.test")};
    draft.subject = QStringLiteral("Aviso");
    SmtpRoute route(settings, typedPassword, programFolder_->path());
    route.setLogLine([this](const QString& line) { log_ << line; });
    try {
        route.send(draft);
        QFAIL("the run should have ended");
    } catch (const ESmtpError& error) {
        QVERIFY2(error.text().startsWith(errorStart), qPrintable(error.text()));
        // Neither the typed password nor a wrong one may appear in the error text.
        QVERIFY(!error.text().contains(typedPassword));
    }
    QCOMPARE(receivedCount(), 0);
    QCOMPARE(log_.size(), 3); // the first recipient: sending, failed, the error
    // The errors file lists every recipient, including the second one, which was never attempted.
    QCOMPARE(QString::fromUtf8(readAll(EmailErrorsFilePath(programFolder_->path()))),
             QStringLiteral("a@cliente.test\nb@cliente.test\n"));
}

// Only upper-case S selects implicit TLS; with it, 587 and 25 become 465, while any other port is
// kept.
void TestSmtpRoute::portsAndSecurity_data() {
    QTest::addColumn<QString>("ssl");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expectedPort");
    QTest::addColumn<SmtpSecurity>("security");
    QTest::newRow("SSL, 587 becomes 465")
        << QStringLiteral("S") << QStringLiteral("587") << 465 << SmtpSecurity::Implicit;
    QTest::newRow("SSL, 25 becomes 465")
        << QStringLiteral("S") << QStringLiteral("25") << 465 << SmtpSecurity::Implicit;
    QTest::newRow("SSL, 2525 stays") << QStringLiteral("S") << QStringLiteral("2525") << 2525
                                     << SmtpSecurity::Implicit;
    QTest::newRow("no SSL, 587 stays")
        << QStringLiteral("N") << QStringLiteral("587") << 587 << SmtpSecurity::Opportunistic;
    QTest::newRow("lower-case s is not SSL")
        << QStringLiteral("s") << QStringLiteral("25") << 25 << SmtpSecurity::Opportunistic;
}

void TestSmtpRoute::portsAndSecurity() {
    QFETCH(QString, ssl);
    QFETCH(QString, port);
    QFETCH(int, expectedPort);
    QFETCH(SmtpSecurity, security);
    const SmtpSettings settings = SmtpSettings::fromGroup(
        {QStringLiteral("HOST=mail.test"), QStringLiteral("PORTA=") + port, QStringLiteral("SSL=") + ssl,
         QStringLiteral("AUTENTICAR=0"), QStringLiteral("VERSAO_SSL=2")});
    const SmtpServer server = settings.server(QStringLiteral("x"));
    QCOMPARE(server.port, expectedPort);
    QCOMPARE(server.security, security);
    // The connection time-out is 6000 ms no matter what the group contains, and AUTENTICAR=0 turns
    // authentication off.
    QCOMPARE(server.connectTimeoutMs, 6000);
    QVERIFY(!server.authenticate);
}

// PORTA and AUTENTICAR must parse as integers, and a missing PORTA must also make fromGroup throw.
void TestSmtpRoute::nonIntegerSettingsRefused_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("authenticate");
    QTest::newRow("PORTA not a number") << QStringLiteral("smtp") << QStringLiteral("1");
    QTest::newRow("PORTA missing") << QString() << QStringLiteral("1");
    QTest::newRow("AUTENTICAR not a number") << QStringLiteral("25") << QStringLiteral("S");
}

void TestSmtpRoute::nonIntegerSettingsRefused() {
    QFETCH(QString, port);
    QFETCH(QString, authenticate);
    QStringList group{QStringLiteral("HOST=mail.test"), QStringLiteral("AUTENTICAR=") + authenticate};
    // A null port means the PORTA key is left out of the group entirely.
    if (!port.isNull())
        group << QStringLiteral("PORTA=") + port;
    // The failure is an EConvertError, not an ESmtpError.
    QVERIFY_THROWS_EXCEPTION(EConvertError, SmtpSettings::fromGroup(group));
}

// The credentials file is written with owner-only permissions before the store is built. The
// stored maker password replaces the typed one only when the configured user equals the stored
// account exactly; a different case or another account keeps the typed password.
void TestSmtpRoute::makerAccountUsesItsStoredPassword() {
    QTemporaryDir folder;
    QFile credentials(QDir(folder.path()).filePath(Credentials::fileName()));
    QVERIFY(credentials.open(QIODevice::WriteOnly));
    credentials.write(
        "[Credenciais]\nEMAIL_CONTA_FABRICANTE=envio@fabricante.test\nEMAIL_SENHA_FABRICANTE=guardada\n");
    credentials.close();
    QVERIFY(credentials.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const Credentials store(folder.path());

    SmtpSettings settings;
    settings.user = QStringLiteral("envio@fabricante.test");
    QCOMPARE(settings.loginPassword(QStringLiteral("digitada"), store), QStringLiteral("guardada"));
    settings.user = QStringLiteral("ENVIO@fabricante.test"); // compared as configured, exactly
    QCOMPARE(settings.loginPassword(QStringLiteral("digitada"), store), QStringLiteral("digitada"));
    settings.user = QStringLiteral("loja@quorvel.test");
    QCOMPARE(settings.loginPassword(QStringLiteral("digitada"), store), QStringLiteral("digitada"));
}

QTEST_GUILESS_MAIN(TestSmtpRoute)
#include "tst_smtproute.moc"
