#pragma once

#include <QString>
#include <optional>

// Secrets of the installation: section [Credenciais] of Credenciais.ini in the program folder,
// or an environment variable named QUORVEL_<KEY>, which wins over the file. Like .pgpass, the
// file is refused when its group or others may read or write it. Values are never logged.
class Credentials {
public:
    explicit Credentials(const QString& programFolder);

    static QString fileName() { return QStringLiteral("Credenciais.ini"); }
    static QString sectionName() { return QStringLiteral("Credenciais"); }
    static QString environmentName(const QString& key);
    QString filePath() const;

    // The secret, or nothing when neither the environment nor the file holds it.
    // Throws ESistemaError when the file has to be read and is open to others.
    std::optional<QString> find(const QString& key) const;
    // As find(), but an absent secret is an ESistemaError naming the key.
    QString secret(const QString& key) const;

private:
    void checkPermissions() const;

    QString folder_;
};
