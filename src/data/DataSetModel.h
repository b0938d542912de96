#pragma once

#include "data/DataRow.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>
#include <vector>

class ClientDataSet;
class Field;

// Read-only table model over a ClientDataSet for a QTableView: one column per visible field
// (header = display label), display text through the field's display format, alignment from
// the field, alternating row colour and per-row colours chosen by the screen. It follows the
// dataset's current row (currentRowChanged) and moves it (setCurrentRow), so a view can keep
// its selection in step. The dataset belongs to the screen; the model only looks at it.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Raw value of a cell (Field::value() form).
    static constexpr int ValueRole = Qt::UserRole + 1;

    struct RowColors {
        QColor background; // invalid = default (or the alternate colour)
        QColor foreground;
    };
    using RowColorsFunction = std::function<RowColors(const DataRow& row)>;

    explicit DataSetModel(QObject* parent = nullptr);
    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(ClientDataSet* dataSet); // nullptr detaches
    ClientDataSet* dataSet() const { return dataSet_; }
    void detach() { setDataSet(nullptr); }

    // Background of every second row (rows 1, 3, 5 ...); invalid = none.
    void setAlternateRowColor(const QColor& color);
    QColor alternateRowColor() const { return alternate_; }
    // Called for each painted row; its colours win over the alternate colour.
    void setRowColors(RowColorsFunction function);
    // Title-click sorting: sort() sets the dataset's order by that field (descending through
    // a named index). Off by default: sort() does nothing.
    void setSortingEnabled(bool on) { sortingEnabled_ = on; }
    bool sortingEnabled() const { return sortingEnabled_; }

    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const; // -1 when not shown
    int currentRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

public slots:
    void setCurrentRow(int row);

signals:
    void currentRowChanged(int row);

private:
    void connectDataSet();
    void rebuildColumns();
    void beginReset();
    void endReset();
    void onRowsAboutToBeInserted(int first, int last);
    void onRowsInserted(int first, int last);
    void onRowsAboutToBeRemoved(int first, int last);
    void onRowsRemoved(int first, int last);
    void onRowChanged(int row);
    void onCurrentRowChanged(int row);

    QPointer<ClientDataSet> dataSet_;
    std::vector<int> columns_; // field index per column
    int rows_ = 0;             // the row count announced to views
    bool resetting_ = false;
    QColor alternate_;
    RowColorsFunction rowColors_;
    bool sortingEnabled_ = false;
    std::vector<QMetaObject::Connection> connections_;
};
