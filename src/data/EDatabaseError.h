#pragma once

#include "utils/QvError.h"

#include <QSqlError>

// A failure reported by the database; text() is the database's own message.
class EDatabaseError : public QvError {
public:
    using QvError::QvError;
};

// The database's own text is what the user must see; Qt's driver text only adds noise.
inline QString DatabaseErrorText(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}
