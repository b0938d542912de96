/*
 * Starts one Python test server script as a child process, waits for it to print a line "PORT
 * <n>", and kills the process when the object is destroyed. port_ stays 0 whenever start-up fails,
 * which is what isRunning() reads, and error_ then holds the reason. The static helpers find the
 * scripts folder from a macro set at build time, run the CA script to completion, and ask the
 * kernel for a free loopback port.
 */
#include "LocalPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef QV_TEST_PEERS_DIR
#error QV_TEST_PEERS_DIR must name tests/peers
#endif

// The #error above stops any build that does not define QV_TEST_PEERS_DIR, so this path always
// comes from the build.
QString LocalPeer::peersFolder() {
    return QStringLiteral(QV_TEST_PEERS_DIR);
}

// Waits up to 10 s for the process to start, then up to 20 s for the PORT line. Any other lines on
// standard output are read and dropped.
LocalPeer::LocalPeer(const QString& script, const QStringList& arguments) : process_(std::make_unique<QProcess>()) {
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setProgram(QStringLiteral("/usr/bin/python3"));
    process_->setArguments(QStringList{QDir(peersFolder()).filePath(script)} + arguments);
    process_->start();
    if (!process_->waitForStarted(10000)) {
        error_ = process_->errorString();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    while (timer.elapsed() < 20000) {
        // Only whole lines: an unbuffered peer may write "PORT", " " and the number one by one,
        // and a busy machine hands them over in pieces.
        if (process_->canReadLine()) {
            // trimmed() strips the newline. "PORT 8080\n" becomes "PORT 8080", mid(5) leaves
            // "8080", and toInt() gives 8080. Text that is not a number gives 0, so isRunning()
            // stays false.
            line = process_->readLine().trimmed();
            if (line.startsWith("PORT ")) {
                port_ = line.mid(5).toInt();
                return;
            }
            continue;
        }
        // The 200 ms limit brings the loop back to the 20 s check even when the peer stays silent.
        process_->waitForReadyRead(200);
        // The loop stops early only when the process has exited and no whole line is left in the
        // buffer.
        if (process_->state() != QProcess::Running && !process_->canReadLine())
            break;
    }
    // Reached on timeout or early exit. The peer's standard error usually explains why.
    error_ = QStringLiteral("peer did not start: ") + QString::fromUtf8(process_->readAllStandardError());
}

// Killing and then waiting up to 5 s reaps the process before the QProcess is destroyed.
LocalPeer::~LocalPeer() {
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QString LocalPeer::baseUrl(bool tls) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

bool LocalPeer::makeTestCa(const QString& folder, const QString& name, const QStringList& hostNames) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QDir(peersFolder()).filePath(QStringLiteral("make_test_ca.py")), folder, name} +
                      hostNames);
    // Succeeds only if the script ends within 60 s, normally, with exit code 0.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Binding to port 0 makes the kernel choose a free port, and getsockname reads which one it chose.
// Closing the socket frees the port again, so nothing listens on it afterwards. Returns 1 if the
// socket or the bind fails.
int LocalPeer::unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}
