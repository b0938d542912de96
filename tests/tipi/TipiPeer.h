#pragma once

#include "LocalPeer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A local web folder with the TIPI files (tests/peers/tipi_files.py) and the product API,
// served by tests/peers/files_peer.py on 127.0.0.1.
class TipiPeer {
public:
    explicit TipiPeer(const QStringList& extraArguments = {});

    bool isRunning() const { return peer_ && peer_->isRunning(); }
    QString error() const { return error_; }
    QString baseUrl() const { return peer_->baseUrl(); }
    QString webFolder() const { return web_.path(); }
    // Writes the files; empty arguments give the realistic sizes.
    bool generate(const QStringList& arguments = {});
    // How the peer sends a file: "length", "chunked", "cut", "status:404", "stall"...
    void setBehaviour(const QString& name, const QString& mode);
    // Headers of the requests made so far to a path, one list of [name, value] per request.
    QList<QList<QPair<QString, QString>>> requestHeaders(const QString& path) const;

private:
    QTemporaryDir web_;
    std::unique_ptr<LocalPeer> peer_;
    QString error_;
    QStringList behaviours_;
};
