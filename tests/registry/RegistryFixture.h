#pragma once

#include "LocalPeer.h"
#include "registry/RegistrySites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <memory>

// The registry stand-ins (tests/peers/registry_sites.py) over TLS with a CA made for the run:
// one server, one host name per site (cnpj.localhost, ba.localhost, ...).
class RegistryFixture {
public:
    RegistryFixture();
    bool isRunning() const { return peer_ && peer_->isRunning(); }
    QString error() const { return error_; }

    // Every source's address, the placeholder image and the CA file.
    RegistrySites sites() const;
    QString siteUrl(const QString& site) const;
    // The requests a site received since the last reset.
    QJsonArray log(const QString& site) const;
    void reset() const;
    // The site waits this long before each later answer (until the next reset).
    void delay(const QString& site, int ms) const;

    static const QString Captcha;

private:
    QTemporaryDir dir_;
    std::unique_ptr<LocalPeer> peer_;
    QString error_;
};
