/*
 * Line edit bound to a dataset field through a FieldLink that is its child object.
 */
#include "lookup/DBEdit.h"

#include "lookup/FieldLink.h"

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this)) {}

void TDBEdit::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    link_->setDataField(dataSet, fieldName);
}
