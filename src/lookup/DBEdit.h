#pragma once

#include <QLineEdit>

class ClientDataSet;
class FieldLink;

// A data-aware edit: shows a field of the current row and writes what is typed into it while the
// dataset is being edited or inserted.
class TDBEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDBEdit(QWidget* parent = nullptr);

    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    FieldLink& link() const { return *link_; }

private:
    FieldLink* link_;
};
