/*
 * Turns a ClientDataSet's notifications into Qt's table-model protocol. setDataSet connects the
 * dataset's signals, and each handler pairs the dataset's about-to and done signals with the
 * matching begin and end calls of QAbstractTableModel. rows_ keeps the row count views have been
 * told. While a dataset reset is open (resetting_), row inserts, removals and changes are ignored,
 * because endReset recounts the rows and rebuilds the columns anyway. columns_ maps each shown
 * column to a visible field index, and data and headerData read fields through that map.
 */
#include "data/DataSetModel.h"

#include "data/ClientDataSet.h"

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent) { setDataSet(dataSet); }

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(ClientDataSet* dataSet) {
    // The old connections are dropped and the new dataset wired up inside one model reset, so
    // views never see a half-switched model.
    beginResetModel();
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    rebuildColumns();
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    connectDataSet();
    endResetModel();
}

void DataSetModel::connectDataSet() {
    if (!dataSet_)
        return;
    ClientDataSet* ds = dataSet_;
    connections_ = {
        connect(ds, &ClientDataSet::dataAboutToBeReset, this, &DataSetModel::beginReset),
        connect(ds, &ClientDataSet::dataReset, this, &DataSetModel::endReset),
        connect(ds, &ClientDataSet::fieldsChanged, this,
                [this] {
                    if (resetting_)
                        return; // the reset under way picks the new columns up
                    beginResetModel();
                    rebuildColumns();
                    endResetModel();
                }),
        connect(ds, &ClientDataSet::rowsAboutToBeInserted, this, &DataSetModel::onRowsAboutToBeInserted),
        connect(ds, &ClientDataSet::rowsInserted, this, &DataSetModel::onRowsInserted),
        connect(ds, &ClientDataSet::rowsAboutToBeRemoved, this, &DataSetModel::onRowsAboutToBeRemoved),
        connect(ds, &ClientDataSet::rowsRemoved, this, &DataSetModel::onRowsRemoved),
        connect(ds, &ClientDataSet::rowChanged, this, &DataSetModel::onRowChanged),
        connect(ds, &ClientDataSet::currentRowChanged, this, &DataSetModel::onCurrentRowChanged),
        connect(ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); }),
    };
}

void DataSetModel::rebuildColumns() {
    columns_.clear();
    if (!dataSet_)
        return;
    for (int i = 0; i < dataSet_->fieldCount(); ++i) {
        if (dataSet_->field(i)->isVisible())
            columns_.push_back(i);
    }
}

void DataSetModel::beginReset() {
    // A second dataAboutToBeReset during an open reset is absorbed, so beginResetModel is not
    // called twice before endResetModel.
    if (resetting_)
        return;
    resetting_ = true;
    beginResetModel();
}

void DataSetModel::endReset() {
    // A dataReset with no announcement before it still gets its own beginResetModel, so the
    // endResetModel below is balanced.
    if (!resetting_)
        beginResetModel();
    rebuildColumns();
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    resetting_ = false;
    endResetModel();
}

void DataSetModel::onRowsAboutToBeInserted(int first, int last) {
    // The about-to and done handlers test resetting_ the same way, so a begin/end pair that
    // arrives during a reset is skipped on both sides.
    if (!resetting_)
        beginInsertRows({}, first, last);
}

void DataSetModel::onRowsInserted(int first, int last) {
    if (resetting_)
        return;
    // rows_ grows only once the dataset holds the rows. For example, first 3 and last 5 add 3
    // rows.
    rows_ += last - first + 1;
    endInsertRows();
}

void DataSetModel::onRowsAboutToBeRemoved(int first, int last) {
    if (!resetting_)
        beginRemoveRows({}, first, last);
}

void DataSetModel::onRowsRemoved(int first, int last) {
    if (resetting_)
        return;
    rows_ -= last - first + 1;
    endRemoveRows();
}

void DataSetModel::onRowChanged(int row) {
    // A row outside the announced count is ignored, so a change to a row the views do not know of
    // emits nothing.
    if (resetting_ || row < 0 || row >= rows_ || columns_.empty())
        return;
    // The whole width of the row is reported with no role list, which means every role may have
    // changed.
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void DataSetModel::onCurrentRowChanged(int row) { emit currentRowChanged(row); }

Field* DataSetModel::fieldAt(int column) const {
    if (!dataSet_ || column < 0 || column >= int(columns_.size()))
        return nullptr;
    return dataSet_->field(columns_[std::size_t(column)]);
}

int DataSetModel::columnOf(const QString& fieldName) const {
    for (int c = 0; c < int(columns_.size()); ++c) {
        // Names match regardless of case, and the first visible column with that name wins.
        if (fieldAt(c)->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int DataSetModel::currentRow() const { return dataSet_ ? dataSet_->currentRow() : -1; }

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // Rows past rows_ have not been announced to views, so they read as empty.
    if (!dataSet_ || !index.isValid() || index.row() >= rows_)
        return {};
    const Field* field = fieldAt(index.column());
    const DataRow row = dataSet_->rowAt(index.row());
    if (!field || !row.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row.displayText(field->index());
    case ValueRole:
        return row.value(field->index());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(field->alignment());
    case Qt::BackgroundRole: {
        // The per-row colour is asked for first. Only an invalid background falls through to the
        // alternate colour on odd row numbers.
        if (rowColors_) {
            const QColor c = rowColors_(row).background;
            if (c.isValid())
                return c;
        }
        if (alternate_.isValid() && index.row() % 2 == 1)
            return alternate_;
        return {};
    }
    case Qt::ForegroundRole: {
        if (rowColors_) {
            const QColor c = rowColors_(row).foreground;
            if (c.isValid())
                return c;
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const Field* field = fieldAt(section);
    if (!field)
        return {};
    if (role == Qt::DisplayRole)
        return field->displayLabel();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(field->alignment());
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is editable, because ItemIsEditable is never set.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void DataSetModel::sort(int column, Qt::SortOrder order) {
    const Field* field = fieldAt(column);
    // Sorting does nothing while it is off, for a column outside the visible ones, or on a closed
    // dataset.
    if (!sortingEnabled_ || !field || !dataSet_->isActive())
        return;
    static const QString gridIndex = QStringLiteral("idxGradeTitulo");
    // Ascending order uses the plain field-name list. Descending order redefines the same
    // fixed-name index each time (addIndex replaces an index of that name) and then selects it.
    if (order == Qt::AscendingOrder) {
        dataSet_->setIndexFieldNames(field->name());
    } else {
        dataSet_->addIndex(gridIndex, field->name(), ClientDataSet::Descending);
        dataSet_->setIndexName(gridIndex);
    }
}

void DataSetModel::setCurrentRow(int row) {
    // Asking for the current row returns early, so a view that echoes currentRowChanged back does
    // not move the dataset again.
    if (!dataSet_ || !dataSet_->isActive() || row < 0 || row >= rows_ || row == dataSet_->currentRow())
        return;
    dataSet_->moveTo(row);
}

void DataSetModel::setAlternateRowColor(const QColor& color) {
    alternate_ = color;
    // Only the background role is reported here. setRowColors reports every role, because its
    // colours also set the foreground.
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1), {Qt::BackgroundRole});
}

void DataSetModel::setRowColors(RowColorsFunction function) {
    rowColors_ = std::move(function);
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
}
