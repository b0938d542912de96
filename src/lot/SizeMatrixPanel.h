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

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void exportAs(const QString& filter, const QString& suffix);

    LotSizeMatrix& matrix_;
};
