#pragma once

#include "lookup/uMDComboEditPesq.h"

class ClientDataSet;
class FieldLink;
class TDBEdit;

// The data-aware lookup edit: bound to a field of a client dataset, one code at a time by default,
// and able to put the description into a data-aware edit's field instead of a plain edit.
class TMDDBComboEditPesq : public TMDComboEditPesq {
    Q_OBJECT

public:
    explicit TMDDBComboEditPesq(QWidget* parent = nullptr);

    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    TDBEdit* Descricao_DBEdit() const { return descricaoDBEdit_; }
    void setDescricao_DBEdit(TDBEdit* edit) { descricaoDBEdit_ = edit; }

    void LookupDescription() override;

protected:
    bool dataAware() const override { return true; }

private:
    void showDescription(const QString& description);

    FieldLink* link_;
    QPointer<TDBEdit> descricaoDBEdit_;
};
