/*
 * Writes the folder's two configuration files, and each write replaces the whole file, so
 * writeStandard's credentials overwrite any that were written before it.
 */
#include "common/SistemaFolder.h"

#include "common/TestDatabase.h"

SistemaFolder::SistemaFolder() = default;

void SistemaFolder::writeIni(const QByteArray& bytes) const {
    QFile file(dir_.filePath(QStringLiteral("Parametros.ini")));
    // qFatal ends the whole test process, so no test can go on with a missing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write Parametros.ini");
    file.write(bytes);
}

void SistemaFolder::writeCredentials(const QString& text, QFile::Permissions permissions) const {
    const QString path = dir_.filePath(QStringLiteral("Credenciais.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write Credenciais.ini");
    file.write(text.toUtf8());
    // The file is closed before setPermissions, so the finished file gets the permissions.
    file.close();
    QFile::setPermissions(path, permissions);
}

void SistemaFolder::writeAllPasswords() const {
    writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=senha-1\nDB_PASSWORD_2=senha-2\n"
                                    "DB_PASSWORD_3=senha-3\nDB_PASSWORD_OTHER=senha-outra\n"));
}

void SistemaFolder::writeStandard(const QString& database, const QString& extraIni) const {
    writeIni(QStringLiteral("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\nCHAVE=1\n[Paths]\nDB=%1\n%2")
                 .arg(database, extraIni));
    // Only DB_PASSWORD_1 is written; calling writeAllPasswords afterwards replaces it with all
    // four entries.
    writeCredentials(QStringLiteral("[Credenciais]\nDB_PASSWORD_1=%1\n").arg(TestDatabase::password()));
}
