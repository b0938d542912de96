#include "common/TestProgramFolder.h"

#include "common/TestDatabase.h"
#include "utils/QvError.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw QvError(QStringLiteral("Cannot write %1").arg(path));
    file.write(text.toUtf8());
}

} // namespace

TestProgramFolder::TestProgramFolder(const QString& database) {
    if (!dir_.isValid())
        throw QvError(QStringLiteral("Cannot create a temporary program folder"));
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%1\n")
                 .arg(database));
    const QString credentials = QDir(dir_.path()).filePath(QStringLiteral("Credenciais.ini"));
    writeFile(credentials, QStringLiteral("[Credenciais]\nDB_PASSWORD_1=%1\n").arg(TestDatabase::password()));
    QFile::setPermissions(credentials, QFile::ReadOwner | QFile::WriteOwner);

    hadPreviousHome_ = qEnvironmentVariableIsSet("QUORVEL_HOME");
    previousHome_ = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", dir_.path().toUtf8());
}

TestProgramFolder::~TestProgramFolder() {
    if (hadPreviousHome_)
        qputenv("QUORVEL_HOME", previousHome_);
    else
        qunsetenv("QUORVEL_HOME");
}

void TestProgramFolder::writeIni(const QString& text) const {
    writeFile(QDir(dir_.path()).filePath(QStringLiteral("Parametros.ini")), text);
}

QProcessEnvironment TestProgramFolder::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_HOME"), dir_.path());
    return environment;
}
