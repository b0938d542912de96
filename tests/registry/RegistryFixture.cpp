/*
 * Creates a CA for the run whose server certificate names one "<site>.localhost" host per site,
 * then starts registry_sites.py with that certificate and key. Every helper builds its own
 * HttpClient that trusts the run's CA file and sends a control GET to one site. If certificate
 * creation fails, peer_ stays null and error_ says why.
 */
#include "RegistryFixture.h"

#include "net/HttpClient.h"

#include <QJsonDocument>

const QString RegistryFixture::Captcha = QStringLiteral("K7M2Q");

namespace {
// These are the host labels. "img" is the host that serves the placeholder image and takes the
// reset.
const QStringList Sites = {"cnpj", "cpf", "ba", "df", "go", "pr", "se", "img"};
}

RegistryFixture::RegistryFixture() {
    QStringList hosts;
    for (const QString& site : Sites)
        hosts << site + QStringLiteral(".localhost");
    if (!LocalPeer::makeTestCa(dir_.path(), QStringLiteral("registry"), hosts)) {
        error_ = QStringLiteral("make_test_ca.py failed");
        return;
    }
    peer_ = std::make_unique<LocalPeer>(
        QStringLiteral("registry_sites.py"),
        QStringList{"--cert", dir_.filePath("registry-server.pem"), "--key", dir_.filePath("registry-server.key")});
    if (!peer_->isRunning())
        error_ = peer_->error();
}

QString RegistryFixture::siteUrl(const QString& site) const {
    return QStringLiteral("https://%1.localhost:%2").arg(site).arg(peer_->port());
}

RegistrySites RegistryFixture::sites() const {
    RegistrySites s;
    for (const char* key : {"CNPJ", "CPF", "BA", "DF", "GO", "PR", "SE"})
        s.base.insert(QString::fromLatin1(key), siteUrl(QString::fromLatin1(key).toLower()));
    s.placeholderImage = siteUrl("img") + "/imgs/captcha_padrao.png";
    s.extraCaFile = dir_.filePath("registry-ca.pem");
    return s;
}

QJsonArray RegistryFixture::log(const QString& site) const {
    HttpClient http;
    http.setExtraCaFile(dir_.filePath("registry-ca.pem"));
    // QJsonDocument::array() returns an empty array when the body is not a JSON array.
    return QJsonDocument::fromJson(http.get(siteUrl(site) + "/_log").body).array();
}

void RegistryFixture::reset() const {
    HttpClient http;
    http.setExtraCaFile(dir_.filePath("registry-ca.pem"));
    http.get(siteUrl("img") + "/_reset");
}

void RegistryFixture::delay(const QString& site, int ms) const {
    HttpClient http;
    http.setExtraCaFile(dir_.filePath("registry-ca.pem"));
    http.get(siteUrl(site) + "/_delay?ms=" + QString::number(ms));
}
