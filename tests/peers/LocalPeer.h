#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// One of the Python test servers of tests/peers, started on 127.0.0.1 on a free port and
// stopped (its process killed) when the object goes. Nothing ever leaves the machine.
class LocalPeer {
    Q_DISABLE_COPY(LocalPeer)

public:
    // script: file name inside tests/peers (e.g. "http_peer.py"); arguments after it.
    LocalPeer(const QString& script, const QStringList& arguments = {});
    ~LocalPeer();

    bool isRunning() const { return port_ > 0; }
    int port() const { return port_; }
    const QString& error() const { return error_; }
    // "http://127.0.0.1:<port>" (or https when started with a certificate).
    QString baseUrl(bool tls = false) const;

    static QString peersFolder();
    // Runs make_test_ca.py: writes <name>-ca.pem, <name>-server.pem/.key into folder; the server
    // certificate also names the host names given (e.g. "ba.localhost").
    static bool makeTestCa(const QString& folder, const QString& name, const QStringList& hostNames = {});
    // A port on 127.0.0.1 that nothing listens on (bound and released at once).
    static int unusedPort();

private:
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString error_;
};
