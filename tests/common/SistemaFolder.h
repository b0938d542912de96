#pragma once

#include "core/UGlobal.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A program folder in a temporary directory with its Parametros.ini and Credenciais.ini, so a
// test can build its own system context without touching the program's global one.
class SistemaFolder {
public:
    SistemaFolder();

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    void writeIni(const QByteArray& bytes) const;
    void writeIni(const QString& text) const { writeIni(text.toUtf8()); }
    void writeCredentials(const QString& text,
                          QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) const;
    // The four database passwords with distinct values "senha-1", "senha-2", "senha-3", "senha-outra".
    void writeAllPasswords() const;

    // A Devart/Firebird 3 installation on the given database, CHAVE=1 and the test password.
    // extraIni is appended to Parametros.ini.
    void writeStandard(const QString& database, const QString& extraIni = {}) const;

    std::unique_ptr<TSistema> build() const { return std::make_unique<TSistema>(path()); }

private:
    QTemporaryDir dir_;
};
