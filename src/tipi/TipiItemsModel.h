#pragma once

#include "data/DataSetModel.h"

#include <functional>

// The item grid's model: outside search mode every column is light yellow and read-only except
// "Aliq. RET", which is white and takes a rate; each accepted rate is posted and handed to
// the apply function at once.
class TipiItemsModel : public DataSetModel {
    Q_OBJECT

public:
    using Apply = std::function<void()>;
    explicit TipiItemsModel(ClientDataSet* dataSet, Apply apply, QObject* parent = nullptr);

    void setMaintenance(bool on);
    bool maintenance() const { return maintenance_; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool isRateColumn(int column) const;

    Apply apply_;
    bool maintenance_ = false;
};
