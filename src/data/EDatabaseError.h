#pragma once

#include "utils/QvError.h"

#include <QString>

// A failure reported by the database. text() is what the operator reads: for the failures an
// operator can act on (a lock held too long, a lost connection, a missing or unusable database
// file) a Portuguese sentence with the database's own text below; otherwise the database's own
// text. The codes are kept for the log and for recognising conflicts: never match message text.
class EDatabaseError : public QvError {
public:
    enum class Kind {
        Other,
        Conflict,       // update conflict or deadlock: another transaction changed or holds the row
        LockTimeout,    // waited the lock time-out for another transaction's row
        LostConnection, // the server went away; the next statement reconnects
        MissingFile,    // the database file does not exist
        NotADatabase,   // the file is not a Firebird database
        CannotWrite,    // the file or the database is read-only for the engine
        TextNotStorable // a character the column's character set cannot hold
    };

    explicit EDatabaseError(const QString& text) : QvError(text), databaseText_(text) {}
    EDatabaseError(const QString& text, Kind kind, int sqlCode, long long gdsCode, const QString& databaseText)
        : QvError(text), kind_(kind), sqlCode_(sqlCode), gdsCode_(gdsCode), databaseText_(databaseText) {}

    Kind kind() const noexcept { return kind_; }
    // Another transaction stood in the way (conflict, deadlock or lock time-out): trying again
    // later may succeed.
    bool isConcurrencyConflict() const noexcept { return kind_ == Kind::Conflict || kind_ == Kind::LockTimeout; }
    int sqlCode() const noexcept { return sqlCode_; }
    long long gdsCode() const noexcept { return gdsCode_; }
    const QString& databaseText() const noexcept { return databaseText_; }
    // The transaction a conflict was with, as the database names it; 0 when none is named.
    long long otherTransaction() const noexcept { return otherTransaction_; }
    void setOtherTransaction(long long id) noexcept { otherTransaction_ = id; }

private:
    Kind kind_ = Kind::Other;
    int sqlCode_ = 0;
    long long gdsCode_ = 0;
    QString databaseText_;
    long long otherTransaction_ = 0;
};
