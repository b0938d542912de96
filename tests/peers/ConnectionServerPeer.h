#pragma once

#include "LocalPeer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// One database of a company the stand-in connection server lists.
struct ServerDatabase {
    QString type; // "G", "C", ...
    QString host;
    QString password;
    QString description;
    int id = 0;
    int parent = 0;
};
using ServerCompany = QList<ServerDatabase>;

// connection_server_peer.py serving the given companies, encoded with a key table of its own
// (random for every peer) and guarded by a random account. Stopped when the object goes.
class ConnectionServerPeer {
    Q_DISABLE_COPY(ConnectionServerPeer)

public:
    // extraArguments: --mode, --delay-ms, --encoding, ... of the peer.
    explicit ConnectionServerPeer(const QList<ServerCompany>& companies, const QStringList& extraArguments = {});

    bool isRunning() const { return peer_ && peer_->isRunning(); }
    QString error() const { return peer_ ? peer_->error() : QStringLiteral("stopped"); }
    int port() const { return port_; }
    // "127.0.0.1:<port>", as [ZVKSERVER] HOST holds it; after stop() nothing listens there.
    QString host() const;
    void stop() { peer_.reset(); }

    const QByteArray& keyTable() const { return keyTable_; }
    QString keyTablePath() const;
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }
    // Credenciais.ini lines (no section header) giving the account and the table to the program.
    QString credentialLines() const;

private:
    QTemporaryDir dir_;
    QByteArray keyTable_;
    QString user_;
    QString password_;
    std::unique_ptr<LocalPeer> peer_;
    int port_ = 0;
};
