/*
 * Keeps a line edit and one dataset field in step. The dataset's current-row, row and state
 * signals call reload, which copies the field into the edit. Changes to the edit's text call write
 * while the dataset is editing or inserting. The loading_ and writing_ flags stop each direction
 * from feeding back into the other.
 */
#include "lookup/FieldLink.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <QLineEdit>

FieldLink::FieldLink(QLineEdit* edit) : QObject(edit), edit_(edit) {
    // Any change of the text, typed or set by a lookup, goes into the field while editing.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // loading_ is set while reload fills the edit, so a value loaded from the row is never
        // written back into it.
        if (!loading_ && editing())
            write(text);
    });
}

void FieldLink::setDataField(ClientDataSet* dataSet, const QString& fieldName) {
    // Every connection from the old dataset to this link is dropped first, so the old dataset can
    // no longer trigger a reload.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_) {
        connect(dataSet_, &ClientDataSet::currentRowChanged, this, &FieldLink::reload);
        connect(dataSet_, &ClientDataSet::rowChanged, this, &FieldLink::reload);
        connect(dataSet_, &ClientDataSet::stateChanged, this, &FieldLink::reload);
    }
    // Binding loads the current value at once, and a null dataset leaves the text as it is.
    reload();
}

bool FieldLink::editing() const {
    return dataSet_ && (dataSet_->state() == ClientDataSet::State::Edit ||
                        dataSet_->state() == ClientDataSet::State::Insert);
}

void FieldLink::write(const QString& text) {
    if (writing_)
        return;
    // Blocks reload and re-entry while the field is set, since setting it may raise the dataset
    // signals that reach reload.
    writing_ = true;
    if (editing()) {
        // The field is set only when its value differs, and an unknown field name is skipped.
        if (Field* f = dataSet_->findField(fieldName_); f && f->asString() != text)
            f->setAsString(text);
    }
    // From textChanged the text already matches and nothing is set; other callers also get the
    // text into the edit, even outside editing.
    if (edit_->text() != text)
        edit_->setText(text);
    writing_ = false;
}

void FieldLink::reload() {
    // Nothing loads while a write is running or the dataset is missing or inactive; an unknown
    // field shows an empty text.
    if (writing_ || !dataSet_ || !dataSet_->isActive())
        return;
    Field* f = dataSet_->findField(fieldName_);
    const QString text = f ? f->asString() : QString();
    if (edit_->text() != text) {
        loading_ = true;
        edit_->setText(text);
        loading_ = false;
    }
}
