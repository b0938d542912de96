#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "data/ClientDataSet.h"
class QLineEdit;

// Ties an edit to one field of a client dataset, as the suite's data-aware edits are: the edit
// shows the current row's value, and what the user types goes into the field while the dataset
// is being edited or inserted.
class FieldLink : public QObject {
    Q_OBJECT

public:
    explicit FieldLink(QLineEdit* edit);

    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    ClientDataSet* dataSet() const { return dataSet_; }
    const QString& fieldName() const { return fieldName_; }
    bool editing() const; // the dataset is being edited or inserted
    // Into the field while editing, else into the edit's text only.
    void write(const QString& text);

private:
    void reload();

    QLineEdit* edit_;
    QPointer<ClientDataSet> dataSet_;
    QString fieldName_;
    bool writing_ = false;
    bool loading_ = false;
};
