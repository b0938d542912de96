#pragma once

#include <QString>
#include <memory>

class TSistema;
class TdmIbAcesso;

// The requester's name and e-mail in the current user's row of the user table (USUARIOS,
// through the access module the ticket window keeps for itself while open).
class RequesterRecord {
public:
    RequesterRecord(TSistema& sistema, QString userName);
    ~RequesterRecord();

    struct Values {
        bool found = false;
        QString fullName;
        QString email;
    };
    Values Load();
    // Writes both into the user's row; true when that changed the row (false when there is
    // no such row or nothing differed).
    bool Save(const QString& fullName, const QString& email);

private:
    std::unique_ptr<TdmIbAcesso> access_;
    QString userName_;
};
