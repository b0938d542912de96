/*
 * Adapts a ClientDataSet to DataCursor. The QPointer turns null if the dataset is destroyed, and
 * the walking and value calls check for that and for a closed dataset.
 */
#include "reports/engine/ClientDataSetCursor.h"

#include "data/ClientDataSet.h"
#include "data/DisplayFormat.h"

namespace qv::report {

ClientDataSetCursor::ClientDataSetCursor(ClientDataSet* dataSet) : dataSet_(dataSet) {}

void ClientDataSetCursor::first() {
    if (dataSet_ && dataSet_->isActive())
        dataSet_->first();
}

void ClientDataSetCursor::next() {
    if (dataSet_ && dataSet_->isActive())
        dataSet_->next();
}

bool ClientDataSetCursor::eof() const {
    // A missing, closed or empty dataset reports eof at once, so a band over it runs no rows.
    return !dataSet_ || !dataSet_->isActive() || dataSet_->eof() || dataSet_->isEmpty();
}

int ClientDataSetCursor::fieldCount() const {
    return dataSet_ ? dataSet_->fieldCount() : 0;
}

QString ClientDataSetCursor::fieldName(int index) const {
    return dataSet_->field(index)->name();
}

int ClientDataSetCursor::fieldIndex(const QString& name) const {
    return dataSet_ ? dataSet_->fieldIndex(name) : -1;
}

QVariant ClientDataSetCursor::value(int index) const {
    // An empty or closed dataset yields NULL instead of reading a value.
    if (!dataSet_ || !dataSet_->isActive() || dataSet_->isEmpty())
        return {};
    return dataSet_->value(index);
}

FieldType ClientDataSetCursor::fieldType(int index) const {
    return dataSet_->field(index)->type();
}

// Formats with the field's own scale and display format, so report text matches what the dataset's
// grids show.
QString ClientDataSetCursor::formatValue(int index, const QVariant& value, const QLocale& locale) const {
    const Field* f = dataSet_->field(index);
    return DisplayFormat::format(value, f->type(), f->scale(), f->displayFormat(), locale);
}

void ClientDataSetCursor::beginWalk() {
    // disabled_ keeps the disable and enable calls paired: a second beginWalk does nothing, and
    // endWalk re-enables only after a matching begin.
    if (dataSet_ && !disabled_) {
        dataSet_->disableControls();
        disabled_ = true;
    }
}

void ClientDataSetCursor::endWalk() {
    if (dataSet_ && disabled_)
        dataSet_->enableControls();
    // The flag resets even when the dataset has gone, so a later walk can disable controls again.
    disabled_ = false;
}

} // namespace qv::report
