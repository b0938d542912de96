/*
 * Builds test databases from templates: each distinct extra script gets one template, made by
 * isql-fb running the schema and that script in a temporary folder for the whole process. Each
 * instance then copies its template into its own folder. Connection strings and passwords follow
 * environment variables, choosing a loopback server or the embedded engine.
 */
#include "common/TestDatabase.h"

#include "data/SqlConnection.h"
#include "utils/QvError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// As a function-local static, the template folder is created on first use and removed when the
// process exits.
QTemporaryDir& templateDir() {
    static QTemporaryDir dir;
    return dir;
}

QString templateFor(const QString& extraScript) {
    // The cache is keyed by extra script path, and the empty key is the plain schema.
    static QHash<QString, QString> templates;
    auto it = templates.find(extraScript);
    if (it != templates.end())
        return it.value();
    // Templates are named by how many exist so far: template0.fdb for the first, template1.fdb for
    // the next distinct script.
    const QString path = templateDir().filePath(QStringLiteral("template%1.fdb").arg(templates.size()));
    // The script creates the database itself, which is why runIsql is given no database path
    // below.
    QString script = QStringLiteral("SET SQL DIALECT 3;\nSET NAMES UTF8;\n"
                                    "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 8192 "
                                    "DEFAULT CHARACTER SET WIN1252;\n")
                         .arg(path);
    script += readFile(testSourceDir() + QStringLiteral("/db/schema.sql"));
    if (!extraScript.isEmpty())
        script += QLatin1Char('\n') + readFile(extraScript);
    script += QStringLiteral("\nCOMMIT;\n");
    TestDatabase::runIsql(QString(), script);
    // The template is cached only after runIsql returns; runIsql throws when it fails, so a failed
    // build is never cached.
    templates.insert(extraScript, path);
    return path;
}

} // namespace

// QV_SOURCE_DIR overrides the compile-time source directory when it is set and not empty.
QString testSourceDir() {
    const QString dir = qEnvironmentVariable("QV_SOURCE_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStringLiteral(QV_TEST_SOURCE_DIR);
}

TestDatabase::TestDatabase(const QString& extraScriptPath) {
    const QString source = templateFor(extraScriptPath);
    filePath_ = dir_.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(source, filePath_))
        throw QvError(QStringLiteral("Cannot copy the template database to %1").arg(filePath_));
    QFile::setPermissions(filePath_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDatabase::~TestDatabase() = default;

QString TestDatabase::serverAddress() { return qEnvironmentVariable("QV_TEST_FB_SERVER"); }

bool TestDatabase::usesServer() const { return !serverAddress().isEmpty(); }

QString TestDatabase::connectionString() const {
    return usesServer() ? serverAddress() + QLatin1Char(':') + filePath_ : filePath_;
}

QString TestDatabase::user() { return QStringLiteral("SYSDBA"); }

QString TestDatabase::password() {
    const QString chosen = qEnvironmentVariable("QV_TEST_FB_PASSWORD");
    if (!chosen.isEmpty())
        return chosen;
    // The loopback server makes up its own SYSDBA password and leaves it, owner-only, in its folder.
    const QString server = serverAddress();
    if (!server.isEmpty()) {
        const QString port = server.section(QLatin1Char('/'), 1);
        QString root = qEnvironmentVariable("QV_FB_SERVER_ROOT");
        if (root.isEmpty())
            root = QStringLiteral("/tmp/quorvel-fbserver-") + port;
        QFile file(root + QStringLiteral("/sysdba.password"));
        if (!file.open(QIODevice::ReadOnly))
            throw QvError(QStringLiteral("Cannot read the test server's password in %1").arg(file.fileName()));
        // Trimmed so that a trailing newline in the file does not become part of the password.
        return QString::fromUtf8(file.readAll()).trimmed();
    }
    // The embedded engine does not check passwords; configuration files still need one.
    return QStringLiteral("embedded-test");
}

std::unique_ptr<SqlConnection> TestDatabase::connect(const QString& connectionName) const {
    // Without a name, a fresh UUID is used, so separate calls get distinct connection names.
    const QString name = connectionName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : connectionName;
    auto connection = std::make_unique<SqlConnection>(name);
    connection->configure(connectionString(), user(), password());
    return connection;
}

void TestDatabase::runIsql(const QString& databasePath, const QString& scriptText) {
    QProcess isql;
    // -q runs quietly, -b stops at the first error and -ch UTF8 matches the UTF-8 script written
    // to stdin.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8")};
    // With an empty path, no database is named, and the script has to connect or create one
    // itself.
    if (!databasePath.isEmpty())
        args << QStringLiteral("-user") << QStringLiteral("SYSDBA") << databasePath;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), args);
    if (!isql.waitForStarted(10000))
        throw QvError(QStringLiteral("isql-fb could not be started"));
    isql.write(scriptText.toUtf8());
    // Closing stdin ends the script input, so isql-fb can finish.
    isql.closeWriteChannel();
    isql.waitForFinished(300000);
    const QString output = QString::fromUtf8(isql.readAll());
    // Failure is a crash, a nonzero exit or a "Statement failed" line in the merged output; all of
    // these throw with that output.
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || output.contains(QLatin1String("Statement failed")))
        throw QvError(QStringLiteral("isql-fb failed: %1").arg(output));
}
