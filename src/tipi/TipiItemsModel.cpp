/*
 * Wraps a ClientDataSet as a DataSetModel with a maintenance flag, and while the flag is off every
 * call goes straight to the base class. While it is on, the ALIQ_RET_TT column is white and
 * editable and every other column is pale yellow. An accepted rate is written to its row and
 * posted, and then the apply function given to the constructor runs. If apply throws, the data
 * set's updates are cancelled and the exception goes on.
 */
#include "tipi/TipiItemsModel.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "kit/Guard.h"
#include "utils/MessageBoxes.h"

#include <QColor>

namespace {
const QString RateField = QStringLiteral("ALIQ_RET_TT");
}

TipiItemsModel::TipiItemsModel(ClientDataSet* dataSet, Apply apply, QObject* parent)
    : DataSetModel(dataSet, parent), apply_(std::move(apply)) {}

// Setting the same value does nothing. A new value resets the model, so views ask again for
// colours and flags, which both depend on the flag.
void TipiItemsModel::setMaintenance(bool on) {
    if (maintenance_ == on)
        return;
    beginResetModel();
    maintenance_ = on;
    endResetModel();
}

bool TipiItemsModel::isRateColumn(int column) const {
    const Field* field = fieldAt(column);
    return field && field->name().compare(RateField, Qt::CaseInsensitive) == 0;
}

QVariant TipiItemsModel::data(const QModelIndex& index, int role) const {
    if (maintenance_ && role == Qt::BackgroundRole && index.isValid())
        return isRateColumn(index.column()) ? QColor(Qt::white) : QColor(254, 254, 221);
    // In maintenance mode the rate editor starts from ValueRole data rather than from the base
    // class's EditRole data.
    if (maintenance_ && role == Qt::EditRole && isRateColumn(index.column()))
        return DataSetModel::data(index, ValueRole);
    return DataSetModel::data(index, role);
}

Qt::ItemFlags TipiItemsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = DataSetModel::flags(index);
    if (maintenance_ && isRateColumn(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TipiItemsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !maintenance_ || !isRateColumn(index.column()) || !dataSet())
        return false;
    QVariant rate;
    QString text = value.toString().trimmed();
    // Blank text leaves rate as an invalid QVariant, and that is what the field receives.
    if (!text.isEmpty()) {
        // "1.234,56" as typed here, or "1234.56".
        if (text.contains(QLatin1Char(',')))
            text = text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        // For example, '1.234,56' loses its dot and becomes '1234.56'. Text without a comma, such
        // as '1234.56', is parsed as typed.
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok) {
            ShowWarning(QStringLiteral("'%1' não é um valor válido.").arg(value.toString()));
            return false;
        }
        rate = number;
    }
    ClientDataSet& ds = *dataSet();
    return RunGuarded([&] {
        ds.moveTo(index.row());
        ds.edit();
        ds.setValue(RateField, rate);
        ds.post();
        try {
            apply_();
        } catch (...) {
            ds.cancelUpdates();
            throw;
        }
    });
}
