/*
 * Sets up everything the tracker tests need. It reads the tracker address and named keys from the
 * folder given by QV_TRACKER_DIR, starts the support peer script in front of the tracker, and
 * builds a test database plus a program folder whose ini and credentials point at it. The
 * constructor stops at the first missing piece, leaving ready_ false with the reason in problem_,
 * so callers check ready() before using sistema() or db(). The accessors then hand out tracker
 * clients keyed as admin or site, settings for the code under test, and queries to the peer's own
 * endpoints.
 */
#include "TrackerSite.h"

#include "core/UGlobal.h"
#include "data/SqlConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

namespace {
// Both values go to the peer on its command line and into settings(), so the peer and the code
// under test share them.
const QString kSalt = QStringLiteral("sal-de-teste");
const QString kRequesterPassword = QStringLiteral("senha-dos-solicitantes");
} // namespace

TrackerSite::TrackerSite() {
    const QString dir = qEnvironmentVariable("QV_TRACKER_DIR");
    QFile url(QDir(dir).filePath(QStringLiteral("url")));
    QFile keys(QDir(dir).filePath(QStringLiteral("keys.env")));
    // The || chain stops at an empty variable before any file is opened. Any failure leaves a
    // single hint in problem_.
    if (dir.isEmpty() || !url.open(QIODevice::ReadOnly) || !keys.open(QIODevice::ReadOnly)) {
        problem_ = QStringLiteral("no test tracker: run scripts/tracker-server start DIR and set QV_TRACKER_DIR");
        return;
    }
    trackerUrl_ = QString::fromUtf8(url.readAll()).trimmed();
    // Reads keys.env one line at a time. Lines starting with '#' or without '=' are skipped; the
    // name is the text before the first '=' and the value is the rest, trimmed. For example,
    // "A=b=c" gives A → "b=c". A repeated name keeps its last value.
    for (const QByteArray& line : keys.readAll().split('\n'))
        if (!line.startsWith('#') && line.contains('='))
            keys_.insert(QString::fromUtf8(line.left(line.indexOf('='))), QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed());
    // key() returns an empty string for a name absent from keys.env, so a missing key is passed to
    // the peer as an empty argument.
    support_ = std::make_unique<LocalPeer>(QStringLiteral("support_peer.py"),
                                           QStringList{QStringLiteral("--tracker"), trackerUrl_, QStringLiteral("--admin-key"),
                                                       key(QStringLiteral("QV_TRACKER_ADMIN_KEY")), QStringLiteral("--salt"), kSalt,
                                                       QStringLiteral("--password"), kRequesterPassword, QStringLiteral("--hide"),
                                                       key(QStringLiteral("QV_TRACKER_OUTSIDER_LOGIN"))});
    // If the peer did not start, its error becomes problem_ and nothing after this is built.
    if (!support_->isRunning()) {
        problem_ = support_->error();
        return;
    }
    database_ = std::make_unique<TestDatabase>();
    folderFiles_ = std::make_unique<SistemaFolder>();
    folderPath_ = folderFiles_->path();
    // Both the DB and ACESSO paths get the test database's connection string; the password goes in
    // the separate credentials file.
    folderFiles_->writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%1\nACESSO=%1\n")
                               .arg(database_->connectionString()));
    folderFiles_->writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=%1\n").arg(TestDatabase::password()));
    // build() runs only after both files are written. other_ is a second connection to the same
    // database, used by the tests to check rows.
    sistema_ = folderFiles_->build();
    sistema_->CreateConnections();
    other_ = database_->connect();
    ready_ = true;
}

// Each pointer is checked because the constructor may have returned before creating it.
TrackerSite::~TrackerSite() {
    if (other_)
        other_->close();
    if (sistema_)
        sistema_->CloseConnections();
}

// The integration and mail addresses both point at the peer, so the code under test reaches the
// support service only through it.
TrackerSettings TrackerSite::settings() const {
    TrackerSettings s;
    s.trackerUrl = trackerUrl_;
    s.integrationUrl = supportUrl();
    s.mailUrl = supportUrl();
    s.sharedApiKey = key(QStringLiteral("QV_TRACKER_SITE_KEY"));
    s.tokenSalt = kSalt;
    s.requesterPassword = kRequesterPassword;
    return s;
}

TrackerHttp TrackerSite::admin() const {
    return TrackerHttp(trackerUrl_, key(QStringLiteral("QV_TRACKER_ADMIN_KEY")));
}

TrackerHttp TrackerSite::site() const {
    return TrackerHttp(trackerUrl_, key(QStringLiteral("QV_TRACKER_SITE_KEY")));
}

// Reads the peer's log of the requests it received, using an empty key.
nlohmann::json TrackerSite::supportRequests() const {
    TrackerHttp peer(supportUrl(), {});
    const auto json = peer.TrackerGet(peer.url(QStringLiteral("/peer/pedidos")), QStringLiteral("pedidos"));
    return json;
}

// Asks the peer for the last code it produced for `email` and returns that reply's "codigo" text.
QString TrackerSite::lastCode(const QString& email) const {
    TrackerHttp peer(supportUrl(), {});
    return JsonText(peer.TrackerGet(peer.url(QStringLiteral("/peer/codigo"), {{QStringLiteral("email"), email}}),
                                    QStringLiteral("codigo")),
                    "codigo");
}

void OnModal(const QString& title, std::function<void(QWidget*)> action) {
    // Parented to qApp, so a timer whose window never appears is freed with the application. It
    // matches the exact title and handles only the first match.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, title, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->windowTitle() != title || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

QString RunTag() {
    // Computed once per process, so every call in a run returns the same text: a random number
    // below 100,000,000 written in lowercase base 36, at most six characters long (36^5 =
    // 60,466,176 is less than 10^8).
    static const QString tag = QString::number(QRandomGenerator::global()->bounded(100000000), 36);
    return tag;
}
