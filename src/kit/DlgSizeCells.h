#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <vector>

class ClientDataSet;
class QLabel;
class QLineEdit;
class QHBoxLayout;

// The sizes of one summary group side by side: one 57 x 56 cell per size row of the dataset
// (the size in bold above a read-only count), 13 cells in view, scrolling sideways beyond
// that. Rebuilt whenever the dataset's rows change (a new summary, another group selected).
class DlgSizeCells : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int CellWidth = 57;
    static constexpr int CellHeight = 56;
    static constexpr int VisibleCells = 13;

    explicit DlgSizeCells(QWidget* parent = nullptr);
    ~DlgSizeCells() override;

    // Rows with fields TAM and QTDE.
    void setDataSet(ClientDataSet* dataSet);

    int cellCount() const { return int(cells_.size()); }
    QString sizeText(int cell) const;
    QString countText(int cell) const;

private:
    struct Cell {
        QWidget* frame;
        QLabel* size;
        QLineEdit* count;
    };

    void rebuild();
    Cell makeCell(int index);

    QPointer<ClientDataSet> dataSet_;
    std::vector<QMetaObject::Connection> connections_;
    QWidget* strip_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    std::vector<Cell> cells_;
};
