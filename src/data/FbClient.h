#pragma once

// The data module's own door to Firebird's object-oriented client API. Internal: no header
// outside src/data includes this one, so only the data target sees the client library.

#include "data/EDatabaseError.h"

#include <firebird/Interface.h>

#include <QString>
#include <vector>

class FbStatement;

namespace fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status vector for one call site; check() turns an error into EDatabaseError.
class Status {
    Q_DISABLE_COPY(Status)

public:
    Status();
    ~Status();

    Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
    bool failed() const;
    // Throws EDatabaseError when the last call failed. `table` names the table a write was
    // aimed at, for the lock time-out message.
    void check(const QString& table = {});
    EDatabaseError error(const QString& table = {});

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// The conflict said as the lock time-out it was (see FbStatement).
EDatabaseError lockTimeoutError(const EDatabaseError& conflict, const QString& table);

// Every transaction of the program: read committed, record version, waiting on locks at most
// lockTimeoutSeconds (0 = for ever).
Firebird::ITransaction* startTransaction(Firebird::IAttachment* attachment, bool readOnly, int lockTimeoutSeconds);

// Ends a transaction that must not survive, whatever state its attachment is in.
void rollbackQuietly(Firebird::ITransaction*& transaction);

// Releases an interface whatever state its attachment is in (a lost connection included).
template <typename T>
void releaseQuietly(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

} // namespace fb

// One attachment and the transactions of a connection. Statements enrol while they hold
// handles, so the session can close their cursors before a transaction ends and free them
// before the attachment goes.
class FbSession {
    Q_DISABLE_COPY(FbSession)

public:
    FbSession() = default;
    ~FbSession();

    bool attached() const { return attachment_ != nullptr; }
    void attach(const QString& databaseAddress, const QString& user, const QString& password, const QString& role);
    void detach();
    // After a lost connection: every handle is dropped without asking the server.
    void abandon();

    Firebird::IAttachment* attachment() const { return attachment_; }
    int lockTimeoutSeconds = 10;

    // The read-only read-committed transaction that serves SELECTs outside an explicit
    // transaction. Read-only read-committed transactions are pre-committed in Firebird: it
    // never holds back garbage collection, so it lives as long as the attachment.
    Firebird::ITransaction* readTransaction();
    Firebird::ITransaction* readTransactionIfStarted() const { return read_; }

    bool inTransaction() const { return explicit_ != nullptr; }
    Firebird::ITransaction* explicitTransaction() const { return explicit_; }
    void begin();
    void commit();
    void rollback();

    void enrol(FbStatement* statement);
    void withdraw(FbStatement* statement);

private:
    void closeCursorsOf(Firebird::ITransaction* transaction);

    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* read_ = nullptr;
    Firebird::ITransaction* explicit_ = nullptr;
    std::vector<FbStatement*> statements_;
};
