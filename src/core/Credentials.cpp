/*
 * Finds an installation secret by key. find tries the environment variable first and only then the
 * program folder's file, and refuses the file when group or others may use it. secret turns an
 * absent value into an error that names the section, the file and the variable.
 */
#include "core/Credentials.h"

#include "core/ESistemaError.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>

Credentials::Credentials(const QString& programFolder) : folder_(programFolder) {}

QString Credentials::environmentName(const QString& key) {
    // Example: the key " db_pass " becomes QUORVEL_DB_PASS.
    return QStringLiteral("QUORVEL_") + key.trimmed().toUpper();
}

QString Credentials::filePath() const {
    return QDir(folder_).filePath(fileName());
}

void Credentials::checkPermissions() const {
    const QFile::Permissions open = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Any group or other bit refuses the file. Mode 0640 fails and 0600 passes.
    if (QFileInfo(filePath()).permissions() & open)
        throw ESistemaError(
            QStringLiteral("O arquivo %1 pode ser lido ou alterado por outros usuários e não será "
                           "usado. Restrinja o acesso ao dono com: chmod 600 %1")
                .arg(QDir::toNativeSeparators(filePath())));
}

std::optional<QString> Credentials::find(const QString& key) const {
    const QString name = environmentName(key);
    // A variable that is set wins even when its value is empty.
    if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
        return qEnvironmentVariable(name.toLocal8Bit().constData());
    // A missing file is not an error and skips the permission check.
    if (!QFileInfo::exists(filePath()))
        return std::nullopt;
    checkPermissions();
    return IniFile::load(filePath()).value(sectionName(), key);
}

QString Credentials::secret(const QString& key) const {
    if (const auto value = find(key))
        return *value;
    throw ESistemaError(
        QStringLiteral("Credencial %1 não encontrada: informe-a na seção [%2] do arquivo %3 "
                       "ou na variável de ambiente %4.")
            .arg(key, sectionName(), QDir::toNativeSeparators(filePath()), environmentName(key)));
}
