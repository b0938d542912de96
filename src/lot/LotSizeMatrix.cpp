/*
 * Keeps a table model of the lot's boxes, counted by product, variant and brand in the rows
 * against size in the columns. A label column comes first, and a totals row and totals column come
 * last. Groups and sizes are held sorted so lookups use binary search. Rebuild refills everything
 * from the item dataset, while Add and Remove adjust single counts and emit the model signals
 * views need. The view, ToCsv and SaveXlsx all take their texts from cellText and headerData.
 */
#include "lot/LotSizeMatrix.h"

#include "data/ClientDataSet.h"
#include "data/DataSetRoutines.h"

#include <QFont>
#include <algorithm>
#include <xlsxwriter.h>

// Orders by prod, then padron, then marca, comparing texts code unit by code unit; groupIndex and
// Add rely on groups_ being sorted by this same order.
bool LotSizeMatrix::Key::operator<(const Key& other) const {
    if (prod != other.prod)
        return prod < other.prod;
    if (padron != other.padron)
        return padron < other.padron;
    return marca < other.marca;
}

LotSizeMatrix::LotSizeMatrix(QObject* parent) : QAbstractTableModel(parent) {
    setObjectName(QStringLiteral("LotSizeMatrix"));
}

// Reads the grouping texts from one item row; `size` is optional and receives TAM when given.
LotSizeMatrix::Key LotSizeMatrix::KeyOf(const ClientDataSet& items, int row, QString* size) {
    const DataRow item = items.rowAt(row);
    auto text = [&](const char* name) { return item.value(items.fieldIndex(QLatin1String(name))).toString(); };
    if (size)
        *size = text("TAM");
    return {text("PROD"), text("PADRON"), text("DESC_MARCA")};
}

void LotSizeMatrix::Rebuild(const ClientDataSet& items) {
    // The reset empties the model at once. Each row then goes through Add, so views receive insert
    // signals one row and column at a time.
    beginResetModel();
    groups_.clear();
    sizes_.clear();
    sizeTotals_.clear();
    total_ = 0;
    endResetModel();
    const int count = RecordCountOf(&items);
    const int descProd = items.fieldIndex(QStringLiteral("DESC_PROD"));
    const int descPadron = items.fieldIndex(QStringLiteral("DESC_PADRON"));
    for (int row = 0; row < count; ++row) {
        QString size;
        const Key key = KeyOf(items, row, &size);
        const DataRow item = items.rowAt(row);
        Add(key, item.value(descProd).toString(), item.value(descPadron).toString(), size);
    }
}

int LotSizeMatrix::groupIndex(const Key& key) const {
    const auto it = std::lower_bound(groups_.begin(), groups_.end(), key,
                                     [](const Group& group, const Key& k) { return group.key < k; });
    return it != groups_.end() && it->key == key ? int(it - groups_.begin()) : -1;
}

int LotSizeMatrix::sizeIndex(const QString& size) const {
    // Sizes are sorted as plain text, so "10" comes before "9".
    const auto it = std::lower_bound(sizes_.begin(), sizes_.end(), size);
    return it != sizes_.end() && *it == size ? int(it - sizes_.begin()) : -1;
}

void LotSizeMatrix::Add(const Key& key, const QString& descProd, const QString& descPadron, const QString& size) {
    int column = sizeIndex(size);
    // A new size is inserted first so that a group created below is sized to include it. View
    // columns sit one to the right because column 0 holds the label: with sizes G, M, P, a new
    // size L lands at index 1 and view column 2.
    if (column < 0) {
        column = int(std::lower_bound(sizes_.begin(), sizes_.end(), size) - sizes_.begin());
        beginInsertColumns({}, column + 1, column + 1);
        sizes_.insert(column, size);
        sizeTotals_.insert(sizeTotals_.begin() + column, 0);
        // Every existing group gets a zero at the same position, keeping counts aligned with
        // sizes_.
        for (Group& group : groups_)
            group.counts.insert(group.counts.begin() + column, 0);
        endInsertColumns();
    }
    int row = groupIndex(key);
    if (row < 0) {
        // The insertion point uses the same comparison as groupIndex, which keeps groups_ sorted.
        row = int(std::lower_bound(groups_.begin(), groups_.end(), key,
                                   [](const Group& group, const Key& k) { return group.key < k; }) -
                  groups_.begin());
        beginInsertRows({}, row, row);
        // Descriptions come from the group's first box, as in the summary.
        groups_.insert(groups_.begin() + row, Group{key, descProd, descPadron, std::vector<int>(sizes_.size(), 0), 0});
        endInsertRows();
    }
    ++groups_[row].counts[column];
    ++groups_[row].total;
    ++sizeTotals_[column];
    ++total_;
    // The cell, its row's total, its column's total and the grand total.
    const int totalsRow = rowCount() - 1;
    const int totalsColumn = columnCount() - 1;
    // Totals live in the last row and column. With 2 groups and 3 sizes, rowCount is 3 and
    // columnCount is 5, so the totals row is 2 and the totals column is 4.
    emit dataChanged(index(row, column + 1), index(row, column + 1));
    emit dataChanged(index(row, totalsColumn), index(row, totalsColumn));
    emit dataChanged(index(totalsRow, column + 1), index(totalsRow, totalsColumn));
}

void LotSizeMatrix::Remove(const Key& key, const QString& size) {
    const int row = groupIndex(key);
    const int column = sizeIndex(size);
    // Unknown groups, unknown sizes and counts already at zero are ignored, so a Remove without a
    // matching Add changes nothing.
    if (row < 0 || column < 0 || groups_[row].counts[column] == 0)
        return;
    --groups_[row].counts[column];
    --groups_[row].total;
    --sizeTotals_[column];
    --total_;
    const int totalsRow = rowCount() - 1;
    const int totalsColumn = columnCount() - 1;
    // Changes are signalled before any row or column is dropped, while the indexes still point at
    // the changed cells.
    emit dataChanged(index(row, column + 1), index(row, column + 1));
    emit dataChanged(index(row, totalsColumn), index(row, totalsColumn));
    emit dataChanged(index(totalsRow, column + 1), index(totalsRow, totalsColumn));
    // Only what the lot holds is shown, as in the summary.
    if (groups_[row].total == 0) {
        beginRemoveRows({}, row, row);
        groups_.erase(groups_.begin() + row);
        endRemoveRows();
    }
    // The column check runs after the row erase and removes the size from every remaining group,
    // so counts stays as long as sizes_.
    if (sizeTotals_[column] == 0) {
        beginRemoveColumns({}, column + 1, column + 1);
        sizes_.removeAt(column);
        sizeTotals_.erase(sizeTotals_.begin() + column);
        for (Group& group : groups_)
            group.counts.erase(group.counts.begin() + column);
        endRemoveColumns();
    }
}

int LotSizeMatrix::count(const Key& key, const QString& size) const {
    const int row = groupIndex(key);
    const int column = sizeIndex(size);
    return row < 0 || column < 0 ? 0 : groups_[row].counts[column];
}

int LotSizeMatrix::rowCount(const QModelIndex& parent) const {
    // One row per group plus the totals row; an empty lot still shows the totals row.
    return parent.isValid() ? 0 : int(groups_.size()) + 1;
}

int LotSizeMatrix::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(sizes_.size()) + 2;
}

QString LotSizeMatrix::groupLabel(const Group& group) const {
    QStringList parts{group.key.prod, group.key.padron};
    // With an empty marca the label is just prod and padron joined by " / ".
    if (!group.key.marca.isEmpty())
        parts << group.key.marca;
    return parts.join(QStringLiteral(" / "));
}

QString LotSizeMatrix::cellText(int row, int column) const {
    const bool totalsRow = row == int(groups_.size());
    const bool totalsColumn = column == int(sizes_.size()) + 1;
    if (column == 0)
        return totalsRow ? QStringLiteral("Total") : groupLabel(groups_[row]);
    int value;
    if (totalsRow)
        value = totalsColumn ? total_ : sizeTotals_[column - 1];
    else
        value = totalsColumn ? groups_[row].total : groups_[row].counts[column - 1];
    // Zero counts show as empty cells, which the workbook export also skips.
    return value == 0 ? QString() : QString::number(value);
}

QVariant LotSizeMatrix::data(const QModelIndex& index, int role) const {
    // Indexes past the current shape return nothing, so a view holding stale indexes reads an
    // empty value.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const bool totals = index.row() == int(groups_.size()) || index.column() == int(sizes_.size()) + 1;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::ToolTipRole:
        // Only group label cells carry a tooltip, with descriptions taken from the group's first
        // box.
        if (index.column() == 0 && index.row() < int(groups_.size()))
            return QStringLiteral("%1 — %2").arg(groups_[index.row()].descProd, groups_[index.row()].descPadron);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    case Qt::FontRole:
        if (totals) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant LotSizeMatrix::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Produto / Padroniz. / Marca");
    if (section == int(sizes_.size()) + 1)
        return QStringLiteral("Total");
    if (section > 0 && section <= int(sizes_.size()))
        return sizes_.at(section - 1);
    return {};
}

QByteArray LotSizeMatrix::ToCsv() const {
    auto field = [](QString text) {
        // A field holding ';', a quote or a newline is quoted, with inner quotes doubled: a"b
        // becomes "a""b".
        if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
            text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return text;
    };
    QStringList lines;
    QStringList header;
    for (int column = 0; column < columnCount(); ++column)
        header << field(headerData(column, Qt::Horizontal).toString());
    lines << header.join(QLatin1Char(';'));
    for (int row = 0; row < rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columnCount(); ++column)
            cells << field(cellText(row, column));
        lines << cells.join(QLatin1Char(';'));
    }
    // Lines are joined with CRLF, and the last line also ends in CRLF.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

bool LotSizeMatrix::SaveXlsx(const QString& path, QString* error) const {
    // A null workbook means the file could not be created, and nothing is written.
    lxw_workbook* workbook = workbook_new(path.toUtf8().constData());
    if (!workbook) {
        if (error)
            *error = QStringLiteral("Não foi possível criar %1.").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Grade");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int column = 0; column < columnCount(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column),
                               headerData(column, Qt::Horizontal).toString().toUtf8().constData(), bold);
    for (int row = 0; row < rowCount(); ++row) {
        const bool totalsRow = row == int(groups_.size());
        for (int column = 0; column < columnCount(); ++column) {
            const QString text = cellText(row, column);
            // The totals row and the totals column are bold, as is the header row.
            lxw_format* format = totalsRow || column == columnCount() - 1 ? bold : nullptr;
            // Label cells are written as text. Other cells become numbers, and empty (zero) cells
            // are left blank.
            if (column == 0)
                worksheet_write_string(sheet, lxw_row_t(row + 1), 0, text.toUtf8().constData(), format);
            else if (!text.isEmpty())
                worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column), text.toInt(), format);
        }
    }
    worksheet_set_column(sheet, 0, 0, 28, nullptr);
    // workbook_close writes the file; a failure code is turned into text for the caller.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}
