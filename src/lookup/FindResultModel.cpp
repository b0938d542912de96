#include "lookup/FindResultModel.h"

#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "utils/SqlRewrite.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <exception>

namespace {

// Blocks of rows kept at once; a walk through a large register drops the ones behind it.
constexpr int MaxBlocks = 64;

} // namespace

QString FindDisplayText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString("dd/MM/yyyy")
                                        : dt.toString("dd/MM/yyyy hh:mm:ss");
    }
    default:
        return value.toString();
    }
}

FindResultModel::FindResultModel(QObject* parent) : QAbstractTableModel(parent) {}
FindResultModel::~FindResultModel() = default;

void FindResultModel::reset(std::unique_ptr<SqlQuery> opened, const FindListing& listing, qlonglong total) {
    beginResetModel();
    listing_ = listing;
    cursor_ = std::move(opened);
    cursorRow_ = 0;
    blocks_.clear();
    fields_.clear();
    for (int i = 0; cursor_ && i < cursor_->fieldCount(); ++i)
        fields_.append(cursor_->fieldName(i));
    total_ = int(std::clamp<qlonglong>(total, 0, INT_MAX));
    // The first page arrives with the reset: a view that reacts to the reset finds it there.
    if (total_ > 0)
        loadBlock(0);
    endResetModel();
}

void FindResultModel::clear() {
    beginResetModel();
    listing_ = {};
    cursor_.reset();
    cursorRow_ = 0;
    blocks_.clear();
    fields_.clear();
    total_ = 0;
    endResetModel();
}

int FindResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : total_;
}
int FindResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QVector<FindResultModel::Row> FindResultModel::readRows(SqlQuery& query, int count) const {
    QVector<Row> rows;
    rows.reserve(count);
    while (query.isOpen() && !query.eof() && rows.size() < count) {
        Row row(fields_.size());
        for (int c = 0; c < fields_.size(); ++c)
            row[c] = query.value(c);
        rows.append(row);
        query.next();
    }
    return rows;
}

const QVector<FindResultModel::Row>* FindResultModel::blockHolding(int row) const {
    auto it = blocks_.upperBound(row);
    if (it == blocks_.begin())
        return nullptr;
    --it;
    return row < it.key() + it.value().size() ? &it.value() : nullptr;
}

void FindResultModel::keepBlock(int first, QVector<Row> rows) const {
    if (blocks_.size() >= MaxBlocks)
        blocks_.clear();
    blocks_.insert(first, std::move(rows));
}

bool FindResultModel::readsPages() const {
    return !listing_.orderKeys.isEmpty() &&
           std::all_of(listing_.orderKeys.begin(), listing_.orderKeys.end(), IsSqlIdentifier);
}

void FindResultModel::loadBlock(int row) const {
    if (!readsPages()) {
        // Only the cursor knows this listing's order: read on to the row, keeping every page.
        while (cursor_ && cursor_->isOpen() && !cursor_->eof() && cursorRow_ <= row) {
            const int first = cursorRow_;
            QVector<Row> rows = readRows(*cursor_, PageSize);
            cursorRow_ += int(rows.size());
            blocks_.insert(first, std::move(rows));
        }
        return;
    }
    if (cursor_ && cursor_->isOpen() && cursorRow_ <= row && row < cursorRow_ + PageSize) {
        const int first = cursorRow_;
        QVector<Row> rows = readRows(*cursor_, PageSize);
        cursorRow_ += int(rows.size());
        keepBlock(first, std::move(rows));
        return;
    }
    // Far from the cursor: a page on its own. ROWS counts from 1.
    const int first = row - row % PageSize;
    SqlQuery query(listing_.connection,
                   listing_.sql + QStringLiteral("\nROWS :QV_ROW_FIRST TO :QV_ROW_LAST"));
    query.setParams(listing_.params);
    query.setParam(QStringLiteral("QV_ROW_FIRST"), first + 1);
    query.setParam(QStringLiteral("QV_ROW_LAST"), first + PageSize);
    query.open();
    keepBlock(first, readRows(query, PageSize));
}

const FindResultModel::Row* FindResultModel::rowAt(int row) const {
    if (row < 0 || row >= total_)
        return nullptr;
    const QVector<Row>* block = blockHolding(row);
    if (!block) {
        loadBlock(row);
        block = blockHolding(row);
    }
    if (!block)
        return nullptr;
    auto it = blocks_.upperBound(row);
    --it;
    return &(*block)[row - it.key()];
}

QVariant FindResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= total_ || index.column() >= fields_.size())
        return {};
    switch (role) {
    // Every row with an even number (counted from 1) is tinted; selection paints over it.
    case Qt::BackgroundRole:
        return index.row() % 2 == 1 ? QVariant(QColor(223, 238, 255)) : QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::TextAlignmentRole:
        break;
    default:
        return {};
    }
    const Row* row = nullptr;
    try {
        row = rowAt(index.row());
    } catch (const std::exception& e) {
        // Painting cannot show a box; the search that opened the listing already reported how
        // the database answers, so a page that fails now (connection lost) stays blank.
        qWarning("search results: %s", e.what());
    }
    if (!row)
        return {};
    const QVariant& v = (*row)[index.column()];
    if (role == Qt::DisplayRole)
        return FindDisplayText(v);
    if (role == Qt::EditRole)
        return v;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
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

int FindResultModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString FindResultModel::text(int row, int column) const {
    if (column < 0 || column >= fields_.size())
        return {};
    const Row* r = rowAt(row);
    return r ? FindDisplayText((*r)[column]) : QString();
}

int FindResultModel::locateByDatabase(int column, const QString& prefix) const {
    const QString field = fields_.value(column);
    if (column != listing_.orderedColumn || !listing_.textOrder || !listing_.connection ||
        listing_.unorderedSql.isEmpty() || !IsSqlIdentifier(field) || !readsPages())
        return -2;
    const QString rows = QStringLiteral(" FROM (\n") + listing_.unorderedSql + QStringLiteral("\n)");
    QVariantMap params = listing_.params;
    params.insert(QStringLiteral("QV_PREFIXO"), prefix);
    // The first value in the listing's order that begins with the text...
    const QVariant value = listing_.connection->selectValue(
        QStringLiteral("SELECT FIRST 1 ") + field + rows + QStringLiteral(" WHERE UPPER(") + field +
            QStringLiteral(") STARTING WITH UPPER(CAST(:QV_PREFIXO AS VARCHAR(400))) ORDER BY ") + field,
        params);
    if (value.isNull())
        return -1;
    // ...stands after every row with a smaller value (and the empty ones, which come first).
    // Counting walks the column's index, so the shorter side is counted: the rows before the
    // value when it lies in the first half of the alphabet, else the rows from it on.
    params.insert(QStringLiteral("QV_VALOR"), value);
    const bool early = value.toString().toUpper() < QStringLiteral("M");
    const QVariant counted = listing_.connection->selectValue(
        QStringLiteral("SELECT COUNT(*)") + rows + QStringLiteral(" WHERE ") + field +
            (early ? QStringLiteral(" < :QV_VALOR OR ") + field + QStringLiteral(" IS NULL")
                   : QStringLiteral(" >= :QV_VALOR")),
        params);
    const int row = early ? counted.toInt() : total_ - counted.toInt();
    // The page from that row on is read by value, in the listing's own order (the column, then
    // the key: the row counted above is the first of its value's rows), rather than by counting
    // rows from the first one. The column's index gives the page's last value, so that only the
    // rows up to it are sorted by the key.
    if (!blockHolding(row)) {
        QString range = field + QStringLiteral(" >= :QV_VALOR");
        const QVariant last = listing_.connection->selectValue(
            QStringLiteral("SELECT ") + field + rows + QStringLiteral(" WHERE ") + range +
                QStringLiteral(" ORDER BY ") + field + QStringLiteral(" ROWS %1 TO %1").arg(PageSize),
            params);
        if (!last.isNull()) {
            params.insert(QStringLiteral("QV_ULTIMO"), last);
            range += QStringLiteral(" AND ") + field + QStringLiteral(" <= :QV_ULTIMO");
        }
        QString order = field;
        for (const QString& key : listing_.orderKeys) {
            if (key.compare(field, Qt::CaseInsensitive) != 0)
                order += QStringLiteral(", ") + key;
        }
        SqlQuery query(listing_.connection, QStringLiteral("SELECT *") + rows + QStringLiteral(" WHERE ") + range +
                                                QStringLiteral(" ORDER BY ") + order +
                                                QStringLiteral(" ROWS 1 TO :QV_ROW_LAST"));
        query.setParams(params);
        query.setParam(QStringLiteral("QV_ROW_LAST"), PageSize);
        query.open();
        keepBlock(row, readRows(query, PageSize));
    }
    // The database and the grid agree on what "begins with" means for plain text; where they
    // do not (an accented letter, say), the walk below decides.
    return text(row, column).startsWith(prefix, Qt::CaseInsensitive) ? row : -2;
}

int FindResultModel::locate(int column, const QString& prefix) {
    if (column < 0 || column >= fields_.size() || total_ == 0)
        return -1;
    const int found = locateByDatabase(column, prefix);
    if (found != -2)
        return found;
    for (int row = 0; row < total_; ++row) {
        if (text(row, column).startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
