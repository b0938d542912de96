#pragma once

#include <QTableView>

class LotSizeMatrix;

// The live size matrix beside the box grid: groups by size with totals, exported to CSV or
// XLSX from its context menu.
class SizeMatrixPanel : public QTableView {
    Q_OBJECT

public:
    SizeMatrixPanel(LotSizeMatrix& matrix, QWidget* parent = nullptr);

    // Writes the matrix to the file in the format its extension names (.csv or .xlsx); false
    // after telling the operator why.
    bool ExportTo(const QString& path);

    // The product column: its whole text where the sizes leave room, else elided (never less
    // than kMinimumProductWidth).
    void fitProductColumn();
    static constexpr int kMinimumProductWidth = 60;
    // What the panel asks of the window for the product column beside all its sizes.
    static constexpr int kPreferredProductWidth = 140;
    QSize sizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void exportAs(const QString& filter, const QString& suffix);
    int sizeColumnsWidth() const;

    LotSizeMatrix& matrix_;
    int hintedColumns_ = -1;
};
