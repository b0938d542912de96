#pragma once

#include "common/SistemaFolder.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// A program folder for the whole program: Parametros.ini naming a database (Devart driver,
// Firebird 3, CHAVE=1) and a private Credenciais.ini with its password. While it lives,
// QUORVEL_HOME points at it (the previous value comes back afterwards).
class TestProgramFolder {
    Q_DISABLE_COPY(TestProgramFolder)

public:
    // database: what [Paths] DB must hold (the test database, or a file that is missing).
    explicit TestProgramFolder(const QString& database);
    ~TestProgramFolder();

    QString path() const { return folder_.path(); }
    // Replaces Parametros.ini with the given text.
    void writeIni(const QString& text) const { folder_.writeIni(text); }
    // The current environment with QUORVEL_HOME set to this folder, for child processes.
    QProcessEnvironment environment() const;

private:
    SistemaFolder folder_;
    QByteArray previousHome_;
    bool hadPreviousHome_ = false;
};
