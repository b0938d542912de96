/*
 * Starts a local helper server process for tests and gives clients what they need to reach it. The
 * constructor makes a random 4096-byte key table and a random password (16 bytes, so 32 hex
 * characters). It writes a JSON list of companies with their databases, plus the key table, into
 * dir_. It then launches connection_server_peer.py through LocalPeer with paths, user, password
 * and any extra arguments, and records the port. host() and credentialLines() turn that state into
 * client settings.
 */
#include "ConnectionServerPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Returns true only if the file opens and the whole buffer is written; the constructor does
    // not check the result.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

ConnectionServerPeer::ConnectionServerPeer(const QList<ServerCompany>& companies, const QStringList& extraArguments)
    : keyTable_(randomBytes(4096)), user_(QStringLiteral("zvk")),
      password_(QString::fromLatin1(randomBytes(16).toHex())) {
    QJsonArray list;
    for (const ServerCompany& company : companies) {
        QJsonArray bancos;
        for (const ServerDatabase& database : company)
            bancos.append(QJsonObject{{QStringLiteral("id"), database.id},
                                      {QStringLiteral("host"), database.host},
                                      {QStringLiteral("password"), database.password},
                                      {QStringLiteral("type"), database.type},
                                      {QStringLiteral("description"), database.description},
                                      {QStringLiteral("parent"), database.parent}});
        // Every company gets the same name; only its bancos array differs.
        list.append(QJsonObject{{QStringLiteral("nome"), QStringLiteral("Empresa")}, {QStringLiteral("bancos"), bancos}});
    }
    const QString listPath = dir_.filePath(QStringLiteral("list.json"));
    writeFile(listPath, QJsonDocument(list).toJson());
    writeFile(keyTablePath(), keyTable_);
    // Limits the key table file to read and write by its owner.
    QFile::setPermissions(keyTablePath(), QFile::ReadOwner | QFile::WriteOwner);
    peer_ = std::make_unique<LocalPeer>(QStringLiteral("connection_server_peer.py"),
                                        QStringList{QStringLiteral("--list"), listPath, QStringLiteral("--key-table"),
                                                    keyTablePath(), QStringLiteral("--user"), user_,
                                                    QStringLiteral("--password"), password_}
                                            + extraArguments);
    // The port is read after the peer has been started, and host() uses it to build a loopback
    // address.
    port_ = peer_->port();
}

QString ConnectionServerPeer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString ConnectionServerPeer::keyTablePath() const {
    return dir_.filePath(QStringLiteral("zvkserver.key"));
}

// Produces three newline-terminated KEY=value lines: the user, the password and the key table
// path.
QString ConnectionServerPeer::credentialLines() const {
    return QStringLiteral("ZVKSERVER_USUARIO=%1\nZVKSERVER_SENHA=%2\nZVKSERVER_TABELA=%3\n")
        .arg(user_, password_, keyTablePath());
}
