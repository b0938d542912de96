#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class SqlConnection;

// Source tree root (QV_SOURCE_DIR, set by CTest).
QString testSourceDir();

// A fresh database built from db/schema.sql in a temporary folder. The schema is run through
// isql-fb once per test process into a template file that every instance copies, so each test
// case starts clean for the price of a file copy. When QV_TEST_FB_SERVER names a loopback
// server ("127.0.0.1/3051"), the copy is opened through that server instead of the embedded engine.
class TestDatabase {
    Q_DISABLE_COPY(TestDatabase)

public:
    // extraScript: SQL run by isql-fb after the schema (e.g. db/demo.sql); part of the template key.
    explicit TestDatabase(const QString& extraScriptPath = {});
    ~TestDatabase();

    const QString& filePath() const { return filePath_; }
    // What a connection or Parametros.ini must name to reach this database.
    QString connectionString() const;
    bool usesServer() const;
    static QString serverAddress();
    static QString user();
    static QString password();
    QString folder() const { return dir_.path(); }

    // A new configured (not yet opened) connection to this database.
    std::unique_ptr<SqlConnection> connect(const QString& connectionName = {}) const;

    // Runs a script through isql-fb against a database file (embedded). Throws QvError on failure.
    static void runIsql(const QString& databasePath, const QString& scriptText);

private:
    QTemporaryDir dir_;
    QString filePath_;
};
