#include "data/DataSetRoutines.h"

#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "data/DeltaRecord.h"
#include "data/Provider.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "utils/QvError.h"

#include <QTime>

namespace {

// Upper case of the ASCII letters only, as the suite's routines compare names.
QString upperAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

ProviderFlags keyOrSuffixFlags(const QString& fieldName, const QString& keys, const QString& suffix) {
    const QString name = upperAscii(fieldName);
    if (keys.contains(name))
        return ProviderFlags(InUpdate | InWhere | InKey);
    if (!suffix.isEmpty() && !name.endsWith(suffix))
        return {};
    return InUpdate;
}

// Restores a dataset's display controls however the block is left.
class ControlsDisabled {
    Q_DISABLE_COPY(ControlsDisabled)

public:
    explicit ControlsDisabled(ClientDataSet& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }

private:
    ClientDataSet& ds_;
};

void checkTimePart(int value) {
    if (value < 0 || value > 65535)
        throw ERangeError(QStringLiteral("Valor %1 fora do intervalo de 0 a 65535.").arg(value));
}

void bindAll(QObject* owner, SqlConnection* connection) {
    if (!owner)
        return;
    for (SqlQuery* query : owner->findChildren<SqlQuery*>())
        query->setConnection(connection);
    for (Provider* provider : owner->findChildren<Provider*>())
        provider->setConnection(connection);
}

} // namespace

int RecordCountOf(const ClientDataSet* dataSet) { return dataSet && dataSet->isActive() ? dataSet->recordCount() : 0; }

void ResetClientDataSet(ClientDataSet& dataSet, const QString& indexFieldNames, bool logChanges) {
    const bool wasFiltered = dataSet.isFiltered();
    if (wasFiltered)
        dataSet.setFiltered(false);
    if (dataSet.isActive())
        DeleteRecords(dataSet, true);
    else
        dataSet.createDataSet();
    if (!indexFieldNames.isEmpty())
        dataSet.setIndexFieldNames(indexFieldNames);
    dataSet.setLogChanges(logChanges);
    if (wasFiltered)
        dataSet.setFiltered(true);
}

void DeleteRecords(ClientDataSet& dataSet, bool all) {
    if (RecordCountOf(dataSet) == 0)
        return;
    if (!all) {
        DeleteCurrentRecord(dataSet);
        return;
    }
    // Row by row, nested rows first, is how the suite empties a dataset; in one pass the result
    // is the same (nested rows go with their row, deletions of stored rows are logged) without
    // the quadratic cost of removing 100,000 rows from the front one at a time.
    ControlsDisabled frozen(dataSet);
    dataSet.removeAll();
}

void DeleteCurrentRecord(ClientDataSet& dataSet) {
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const Field* f = dataSet.field(i);
        if (f->type() != FieldType::DataSet)
            continue;
        if (ClientDataSet* nested = f->nestedDataSet())
            DeleteRecords(*nested, true);
    }
    dataSet.remove();
}

void SetBooleanField(ClientDataSet& dataSet, bool value, const QString& fieldName) {
    try {
        dataSet.edit();
        dataSet.fieldByName(fieldName)->setAsBoolean(value);
        dataSet.post();
    } catch (const QvError&) {
        // Marking rows is best effort: a row that cannot take the mark keeps its value.
    }
}

void SetBooleanFieldAll(ClientDataSet& dataSet, bool value, const QString& fieldName) {
    if (RecordCountOf(dataSet) == 0)
        return;
    ControlsDisabled frozen(dataSet);
    struct BackToFirst {
        ClientDataSet& ds;
        ~BackToFirst() {
            try {
                ds.first();
            } catch (const QvError&) {
                // The original error is the one the caller must see.
            }
        }
    } backToFirst{dataSet};
    dataSet.first();
    while (!dataSet.eof()) {
        SetBooleanField(dataSet, value, fieldName);
        dataSet.next();
    }
}

void SetProviderFlags(DeltaRecord& delta, const QString& keyList, const QString& suffix) {
    const QString keys = upperAscii(keyList);
    const QString end = upperAscii(suffix.trimmed());
    for (int i = 0; i < delta.fieldCount(); ++i)
        delta.setProviderFlags(i, keyOrSuffixFlags(delta.fieldName(i), keys, end));
}

void SetProviderFlags(ClientDataSet& dataSet, const QString& keyList, const QString& suffix) {
    const QString keys = upperAscii(keyList);
    const QString end = upperAscii(suffix.trimmed());
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        dataSet.field(i)->setProviderFlags(keyOrSuffixFlags(dataSet.field(i)->name(), keys, end));
}

void MarkKeyFields(ClientDataSet& dataSet, const QString& fragment) {
    const QString part = fragment.toUpper();
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field* f = dataSet.field(i);
        // An empty fragment marks nothing, as a substring search for nothing finds nothing.
        const bool key = !part.isEmpty() && f->name().toUpper().contains(part);
        f->setProviderFlags(key ? ProviderFlags(InUpdate | InWhere | InKey) : ProviderFlags(InUpdate));
    }
}

void DetachDataControls(QObject* form) {
    if (!form)
        return;
    try {
        for (DataSetModel* model : form->findChildren<DataSetModel*>())
            model->detach();
    } catch (...) {
        // A form being destroyed has nothing left to report to; the first failure ends the walk.
    }
}

void DigitsOnlyKey(QChar& key, bool allowComma) {
    const bool keep = key.unicode() == 8 || (key >= QLatin1Char('0') && key <= QLatin1Char('9')) ||
                      (allowComma && key == QLatin1Char(','));
    if (!keep)
        key = QChar(0);
}

QDateTime SqlTimeStampOf(const QDate& date, int hour, int minute, int second) {
    checkTimePart(hour);
    checkTimePart(minute);
    checkTimePart(second);
    if (!date.isValid())
        throw ERangeError(QStringLiteral("Data inválida para o período."));
    const QTime time(hour, minute, second);
    if (!time.isValid())
        throw ERangeError(QStringLiteral("Hora inválida: %1:%2:%3.").arg(hour).arg(minute).arg(second));
    return QDateTime(date, time);
}

void FillClientDataSet(SqlConnection& connection, ClientDataSet& dataSet, const QString& sqlText) {
    SqlQuery query(&connection, sqlText);
    Provider provider(&query);
    provider.fill(dataSet);
}

void BindToConnection(QObject* form, SqlConnection* connection) { bindAll(form, connection); }

void BindAllToConnection(QObject* form, SqlConnection* connection) { bindAll(form, connection); }

void BindDataModule(QObject* dataModule, SqlConnection* connection) { bindAll(dataModule, connection); }
