#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ClientDataSet;
class DeltaRecord;
class SqlConnection;
class SqlQuery;

// The change log: records written by the database's procedure GRAVALOG.
//
// Unlike the suite's writers, these run on the connection they are given and open no
// transaction of their own, so a caller that writes a change inside a transaction (a provider's
// apply, UpdateTransaction, the screen-parameters save) writes its log records in that same
// transaction, before the commit: the change and its records are committed together or not at
// all. Both writers cut the same fields the same way (CutLogFields).
namespace changelog {

// GRAVALOG's texts cut as the DmGlobal writer does: CHAVE 30, ARQ 25, CAMPO 30, USUARIO 20,
// VRANT and VRATU 100 characters. Shorter texts pass unchanged.
struct LogFields {
    QString key;
    QString table;
    QString column;
    QString user;
    QString before;
    QString after;
};
LogFields CutLogFields(const QString& key, const QString& table, const QString& column, const QString& user,
                       const QString& before, const QString& after);
QString Cut(const QString& text, int length);

// Runs GRAVALOG once on the connection (inside its transaction, if one is open). A null
// serverTime lets the procedure take CURRENT_TIMESTAMP.
void ExecuteGravaLog(SqlConnection& connection, const LogFields& fields, const QDateTime& serverTime);

// The key-field table of the change-set logger (upper-case table name -> key columns, in order;
// PADRONIZ_PRODUTO_CUSTOS names PADRONIZ_PC twice, as the suite's table does).
const QHash<QString, QStringList>& KeyFieldTable();

// The value of one column of a delta image as the log writes it (empty for NULL).
QString ValueText(const DeltaRecord& record, int fieldIndex, bool newImage);

// Secret values (passwords, keys) are logged as "alterado", never with their text. The parameter
// catalogue installs a predicate that recognises its secrets among PARAM rows; without one no
// value counts as secret.
inline constexpr char kSecretLogText[] = "alterado";
using SecretValuePredicate = std::function<bool(const QString& table, const DeltaRecord& record, const QString& column)>;
void SetSecretValuePredicate(SecretValuePredicate predicate);
bool IsSecretValue(const QString& table, const DeltaRecord& record, const QString& column);

} // namespace changelog

// The writer of the global data module (DmGlobal): WriteLogRecord, KeyFieldsOf,
// PrimaryKeyColumns and LogChanges, on one connection with one user name.
class TChangeLogWriter {
public:
    // userName: the context's UserName (empty in this program). One writer may serve a whole
    // save: its GRAVALOG statement is prepared once per transaction and reused for every record.
    TChangeLogWriter(SqlConnection& connection, const QString& userName);
    ~TChangeLogWriter();

    SqlConnection& connection() const { return connection_; }

    // One record: every text cut, DATA = the database server's time.
    void WriteLogRecord(const QString& key, const QString& table, const QString& column, const QString& before,
                        const QString& after);

    // The key-field table, else the table's primary key, else the given index fields.
    QStringList KeyFieldsOf(const QString& table, const QStringList& indexFields = {});
    // RDB$ primary-key columns of the table, in key order, trimmed (read once per table).
    QStringList PrimaryKeyColumns(const QString& table);

    // The records of one written delta record (the hook of a provider's apply): deleted and
    // inserted rows once ("EXCLUIDO" / "INSERIDO"), a modified row one record per column whose
    // text changed; ITENSPV_EMBALAGEM and LANCTO with their own texts (see LogChanges).
    // The key comes from the row as it was (as it is, for an inserted row); DATA is the database
    // server's time, read once per call.
    void LogChanges(const QString& table, const DeltaRecord& record, const QStringList& indexFields = {});
    // Every pending change of the dataset, in change-log order; nothing when there is none.
    void LogChanges(const QString& table, const ClientDataSet& dataSet);

private:
    void LogChanges(const QString& table, const DeltaRecord& record, const QStringList& indexFields,
                    const QDateTime& when);
    QDateTime serverTime();
    void execute(const changelog::LogFields& fields, const QDateTime& serverTime);

    SqlConnection& connection_;
    QString userName_;
    std::unique_ptr<SqlQuery> gravaLog_;
};

// The hook the provider's apply and UpdateTransaction call once per written delta record, on
// the connection of the transaction, before it commits. The user name is the context's
// (SistemaIfCreated()->UserName(); empty without a context). For a save of many rows, a
// TChangeLogWriter kept for the save is cheaper (it prepares GRAVALOG once).
void LogChanges(SqlConnection& connection, const QString& table, const DeltaRecord& record);
