#pragma once

#include <QString>
#include <optional>

class TZVKConnection;

// The database a station works on when Parametros.ini names a connection server.
struct ServerDatabaseChoice {
    QString databasePath;
    // The chosen company's catalogue (type C); nothing when it has none.
    std::optional<QString> catalogueDatabasePath;
    QString password;
};

// The start-up choice: fetches the list from `host` and takes the company's main database,
// asking the user when the first company has several. The suite's own main program ("zvk")
// never asks; this one does. Throws EConnectionServerError with what went wrong (the server's
// failure, no company, no main database) or ECompanyChoiceCancelled.
ServerDatabaseChoice ChooseServerDatabase(TZVKConnection& client, const QString& host,
                                          const QString& programFileName);
