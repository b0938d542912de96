/*
 * Wraps a local HTTP test peer serving a temporary web folder: construction starts files_peer.py
 * rooted there, generate fills the folder by running a second script, setBehaviour rewrites
 * behaviours.json inside it, and requestHeaders reads back the peer's record of requests.
 */
#include "TipiPeer.h"

#include "net/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

TipiPeer::TipiPeer(const QStringList& extraArguments) {
    peer_ = std::make_unique<LocalPeer>(QStringLiteral("files_peer.py"),
                                        QStringList{QStringLiteral("--root"), web_.path()} + extraArguments);
    error_ = peer_->error();
}

bool TipiPeer::generate(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QDir(LocalPeer::peersFolder()).filePath(QStringLiteral("tipi_files.py")), web_.path()}
                      + arguments);
    // A process that fails to start, runs longer than 60 seconds or exits non-zero counts as a
    // failure, and whatever the script wrote to stderr becomes the error.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        error_ = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

void TipiPeer::setBehaviour(const QString& name, const QString& mode) {
    QJsonObject behaviours;
    QFile file(QDir(web_.path()).filePath(QStringLiteral("behaviours.json")));
    if (file.open(QIODevice::ReadOnly))
        behaviours = QJsonDocument::fromJson(file.readAll()).object();
    // Missing or unparsable JSON gives an empty object, so names set by earlier calls are kept and
    // the new name is merged in.
    file.close();
    behaviours.insert(name, mode);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(behaviours).toJson());
}

QList<QList<QPair<QString, QString>>> TipiPeer::requestHeaders(const QString& path) const {
    HttpClient http;
    const QJsonArray requests = QJsonDocument::fromJson(http.get(baseUrl() + QStringLiteral("/requests")).body).array();
    QList<QList<QPair<QString, QString>>> result;
    for (const QJsonValue& request : requests) {
        if (request[QStringLiteral("path")].toString() != path)
            continue;
        QList<QPair<QString, QString>> headers;
        // Each header arrives as a [name, value] array, and the requests keep the order in which
        // the peer lists them.
        for (const QJsonValue& header : request[QStringLiteral("headers")].toArray())
            headers.append({header[0].toString(), header[1].toString()});
        result.append(headers);
    }
    return result;
}
