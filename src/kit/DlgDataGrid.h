#pragma once

#include <QColor>
#include <QString>
#include <QTableView>
#include <QVector>

class ClientDataSet;
class DataSetModel;

// The read-only grid of the lot screens: a QTableView over its own DataSetModel that shows the
// chosen fields in the chosen order (one of them taking the spare width) and keeps its current
// row in step with the dataset's, both ways. It takes the focus by click only, never by Tab.
class DlgDataGrid : public QTableView {
    Q_OBJECT

public:
    struct Column {
        QString field;
        int width = 0; // pixels; 0 = the grid's default
    };

    explicit DlgDataGrid(QWidget* parent = nullptr);
    ~DlgDataGrid() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;
    DataSetModel* dataModel() const { return model_; }

    // Only these fields are shown, in this order; `stretchField` takes the spare width.
    void setColumns(const QVector<Column>& columns, const QString& stretchField);
    void setAlternateRowColor(const QColor& color);

private:
    // Rows added repaint from the first new row down, not the whole grid (the view's own
    // handling lays out and repaints every visible cell for each row a scan appends).
    void rowsCounted(int oldCount, int newCount);
    // Rows changed in this pass of the event loop are repainted, from the first of them to the
    // bottom, at its end, after the one scroll to the current row: a scroll moves the pixels
    // already painted, and a row changed before it would otherwise show what it moved over.
    void markDirtyFrom(int row);
    void repaintDirtyRows();
    void applyColumns();
    void followDataSet();
    void currentChangedByUser(const QModelIndex& current);

    DataSetModel* model_ = nullptr;
    QVector<Column> columns_;
    QString stretchField_;
    bool following_ = false;
    int firstInserted_ = -1;
    int dirtyFrom_ = -1;
    bool repaintPending_ = false;
    bool scrollPending_ = false;
};
