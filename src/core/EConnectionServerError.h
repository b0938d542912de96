#pragma once

#include "utils/QvError.h"

// The connection server named in Parametros.ini could not give the database to use.
// Program entry shows it in a box titled "Falha ao conectar." and ends the process.
class EConnectionServerError : public QvError {
public:
    using QvError::QvError;
};

// The user cancelled the company choice: program entry ends the process at once, exit code 0.
class ECompanyChoiceCancelled : public QvError {
public:
    ECompanyChoiceCancelled() : QvError(QStringLiteral("Escolha da empresa cancelada.")) {}
};
