#include "lookup/FindResultModel.h"

#include "data/SqlQuery.h"

#include <QColor>
#include <QDate>
#include <QDateTime>

QString FindDisplayText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString("dd/MM/yyyy") : dt.toString("dd/MM/yyyy hh:mm:ss");
    }
    default: return value.toString();
    }
}

FindResultModel::FindResultModel(QObject* parent) : QAbstractTableModel(parent) {}
FindResultModel::~FindResultModel() = default;

void FindResultModel::reset(std::unique_ptr<SqlQuery> query) {
    beginResetModel();
    query_ = std::move(query);
    rows_.clear();
    fields_.clear();
    for (int i = 0; query_ && i < query_->fieldCount(); ++i)
        fields_.append(query_->fieldName(i));
    // The first rows arrive with the reset: a view that reacts to the reset finds them there.
    rows_ = readBatch();
    endResetModel();
}

QVector<QVector<QVariant>> FindResultModel::readBatch() {
    QVector<QVector<QVariant>> batch;
    while (query_ && query_->isOpen() && batch.size() < FetchSize && !query_->eof()) {
        QVector<QVariant> row(fields_.size());
        for (int c = 0; c < fields_.size(); ++c)
            row[c] = query_->value(c);
        batch.append(row);
        query_->next();
    }
    return batch;
}

void FindResultModel::clear() {
    beginResetModel();
    query_.reset();
    rows_.clear();
    fields_.clear();
    endResetModel();
}

int FindResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int FindResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant FindResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= fields_.size())
        return {};
    const QVariant& v = rows_[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole: return FindDisplayText(v);
    case Qt::EditRole: return v;
    // Every row with an even number (counted from 1) is tinted; selection paints over it.
    case Qt::BackgroundRole: return index.row() % 2 == 1 ? QVariant(QColor(223, 238, 255)) : QVariant();
    case Qt::TextAlignmentRole:
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant FindResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= fields_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return section < captions_.size() ? captions_[section] : fields_[section];
    if (role == FieldNameRole)
        return fields_[section];
    return {};
}

bool FindResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ && query_->isOpen() && !query_->eof();
}

void FindResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const QVector<QVector<QVariant>> batch = readBatch();
    if (batch.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + batch.size() - 1));
    rows_ += batch;
    endInsertRows();
}

int FindResultModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString FindResultModel::text(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size())
        return {};
    return FindDisplayText(rows_[row][column]);
}

int FindResultModel::locate(int column, const QString& prefix) {
    if (column < 0 || column >= fields_.size())
        return -1;
    int row = 0;
    for (;;) {
        for (; row < rows_.size(); ++row) {
            if (text(row, column).startsWith(prefix, Qt::CaseInsensitive))
                return row;
        }
        if (!canFetchMore())
            return -1;
        fetchMore();
    }
}
