#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class ClientDataSet;

// The lot's boxes counted live by group (product, variant, brand: the groups of the box
// summary) and size, with totals: one row per group in the summary's order, one column per
// size in text order, a last column and a last row of totals. Kept up to date one box at a
// time (Add, Remove); Rebuild only when a lot is loaded.
class LotSizeMatrix : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Key {
        QString prod, padron, marca;
        bool operator<(const Key& other) const;
        bool operator==(const Key& other) const = default;
    };

    explicit LotSizeMatrix(QObject* parent = nullptr);

    void Rebuild(const ClientDataSet& items);
    void Add(const Key& key, const QString& descProd, const QString& descPadron, const QString& size);
    void Remove(const Key& key, const QString& size);
    // The key and size of an item row of cdsLoteCxUnitItens.
    static Key KeyOf(const ClientDataSet& items, int row, QString* size);

    int groupCount() const { return int(groups_.size()); }
    const QStringList& sizes() const { return sizes_; }
    int count(const Key& key, const QString& size) const;
    int total() const { return total_; }

    // The table as shown, header row first: ';'-separated UTF-8 with a BOM, as spreadsheets
    // of this locale open it.
    QByteArray ToCsv() const;
    // The same table as an XLSX workbook; false with the library's reason in `error`.
    bool SaveXlsx(const QString& path, QString* error) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Group {
        Key key;
        QString descProd, descPadron;
        std::vector<int> counts; // per size column
        int total = 0;
    };

    int groupIndex(const Key& key) const; // -1 when absent
    int sizeIndex(const QString& size) const;
    QString groupLabel(const Group& group) const;
    // Text of a cell as shown (empty for a zero count).
    QString cellText(int row, int column) const;

    std::vector<Group> groups_; // sorted by key
    QStringList sizes_;         // sorted as text
    std::vector<int> sizeTotals_;
    int total_ = 0;
};
