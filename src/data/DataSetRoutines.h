#pragma once

// The dataset routines every screen shares. They keep no state between calls.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

class ClientDataSet;
class DeltaRecord;
class QObject;
class SqlConnection;

// Record count of an active dataset; 0 for a closed or missing one.
int RecordCountOf(const ClientDataSet* dataSet);
inline int RecordCountOf(const ClientDataSet& dataSet) { return RecordCountOf(&dataSet); }

// Leaves the dataset active and empty (its rows deleted as DeleteRecords does, so with the log
// on, stored rows become logged deletions; a closed dataset is created from its fields), sets
// the index field names when not empty and the change-log flag; a filtered dataset stays filtered.
void ResetClientDataSet(ClientDataSet& dataSet, const QString& indexFieldNames = {}, bool logChanges = true);
// The current row (all = false, its nested rows first) or every visible row (all = true),
// with the display controls disabled meanwhile.
void DeleteRecords(ClientDataSet& dataSet, bool all);
void DeleteCurrentRecord(ClientDataSet& dataSet);
// Edit, set, post; any error is ignored.
void SetBooleanField(ClientDataSet& dataSet, bool value, const QString& fieldName);
// SetBooleanField on every row; ends on the first row.
void SetBooleanFieldAll(ClientDataSet& dataSet, bool value, const QString& fieldName);

// For a provider's before-update hook: a field whose upper-case name occurs inside the key
// list (a substring test) is key (InUpdate | InWhere | InKey); with a suffix, a field whose
// name does not end in it gets no flags; every other field InUpdate.
void SetProviderFlags(DeltaRecord& delta, const QString& keyList, const QString& suffix);
void SetProviderFlags(ClientDataSet& dataSet, const QString& keyList, const QString& suffix);
// Fields whose upper-case name contains the fragment: InUpdate | InWhere | InKey; others InUpdate.
void MarkKeyFields(ClientDataSet& dataSet, const QString& fragment);

// Cuts every DataSetModel among the form's descendants from its dataset. Never throws.
void DetachDataControls(QObject* form);

// Key filter of numeric edits: keeps backspace, 0-9 and (allowComma) ','; any other key
// becomes QChar(0), which swallows it.
void DigitsOnlyKey(QChar& key, bool allowComma = false);

// The day at the given time (fraction 0). ERangeError for a part outside 0..65535, and for a
// day or time of day that does not exist (a timestamp column could not hold it).
QDateTime SqlTimeStampOf(const QDate& date, int hour, int minute, int second);

// Runs the statement on the connection and loads all its rows into the dataset (replacing
// its rows). Throws EDatabaseError.
void FillClientDataSet(SqlConnection& connection, ClientDataSet& dataSet, const QString& sqlText);

// Every SqlQuery and Provider among the form's descendants gets the connection.
void BindToConnection(QObject* form, SqlConnection* connection);
void BindAllToConnection(QObject* form, SqlConnection* connection);
void BindDataModule(QObject* dataModule, SqlConnection* connection);
