/*
 * Shows the lot's size matrix model in a read-only table, with the product in column 0 and the
 * other columns after it, and exports it on request. Model changes to rows or columns queue
 * fitProductColumn, which gives column 0 whatever width the other columns leave. sizeHint asks the
 * window for room for all those columns plus kPreferredProductWidth, and updateGeometry runs only
 * when the column count changes. The context menu picks a file, and ExportTo writes it as CSV or
 * XLSX, reporting any failure itself.
 */
#include "lot/SizeMatrixPanel.h"

#include "lot/LotSizeMatrix.h"
#include "utils/MessageBoxes.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>

SizeMatrixPanel::SizeMatrixPanel(LotSizeMatrix& matrix, QWidget* parent) : QTableView(parent), matrix_(matrix) {
    setObjectName(QStringLiteral("dbgGradeLote"));
    setModel(&matrix_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // With no focus and no selection, a click on the matrix never takes the keyboard focus from
    // another control.
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Sizes are two digits and counts rarely more than three: narrow columns leave the room.
    horizontalHeader()->setDefaultSectionSize(qMax(26, fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8));
    horizontalHeader()->setMinimumSectionSize(24);
    // The sizes and totals are what the operator reads: the product column takes what they
    // leave and elides its text, rather than pushing them behind a scroll bar.
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    setMinimumWidth(260);
    // Queued, so the fit runs from the event loop once the change has been handled, not in the
    // middle of the model's signal.
    connect(&matrix_, &QAbstractItemModel::modelReset, this, &SizeMatrixPanel::fitProductColumn,
            Qt::QueuedConnection);
    connect(&matrix_, &QAbstractItemModel::layoutChanged, this, &SizeMatrixPanel::fitProductColumn,
            Qt::QueuedConnection);
    connect(&matrix_, &QAbstractItemModel::columnsInserted, this, &SizeMatrixPanel::fitProductColumn,
            Qt::QueuedConnection);
    connect(&matrix_, &QAbstractItemModel::columnsRemoved, this, &SizeMatrixPanel::fitProductColumn,
            Qt::QueuedConnection);
    connect(&matrix_, &QAbstractItemModel::rowsInserted, this, &SizeMatrixPanel::fitProductColumn,
            Qt::QueuedConnection);
    fitProductColumn();
}

// Sums the widths of every column after column 0, the product column.
int SizeMatrixPanel::sizeColumnsWidth() const {
    int width = 0;
    for (int column = 1; column < matrix_.columnCount(); ++column)
        width += columnWidth(column);
    return width;
}

void SizeMatrixPanel::fitProductColumn() {
    const int columns = matrix_.columnCount();
    if (columns == 0)
        return;
    if (columns != hintedColumns_) {
        hintedColumns_ = columns;
        updateGeometry(); // the window gives the panel room for the sizes it now has
    }
    // Example: the product text wants 200 px, the viewport is 400 px and the other columns take
    // 340 px, so 60 px are available and the column gets max(60, min(200, 60)) = 60. With 150 px
    // of other columns it gets the whole 200. When the other columns alone overflow the viewport,
    // available goes negative and kMinimumProductWidth holds.
    const int wanted = qMax(sizeHintForColumn(0), horizontalHeader()->sectionSizeHint(0));
    const int available = viewport()->width() - sizeColumnsWidth();
    setColumnWidth(0, qMax(kMinimumProductWidth, qMin(wanted, available)));
}

QSize SizeMatrixPanel::sizeHint() const {
    // Both frame edges, room for a vertical scroll bar, the preferred product width and the
    // current other columns; the height is the table view's own.
    const int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + kPreferredProductWidth +
                      sizeColumnsWidth();
    return {qMax(minimumWidth(), width), QTableView::sizeHint().height()};
}

void SizeMatrixPanel::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitProductColumn();
}

void SizeMatrixPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Exportar CSV..."), this,
                   [this] { exportAs(QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")); });
    menu.addAction(QStringLiteral("Exportar XLSX..."), this,
                   [this] { exportAs(QStringLiteral("Planilha (*.xlsx)"), QStringLiteral("xlsx")); });
    menu.exec(event->globalPos());
}

void SizeMatrixPanel::exportAs(const QString& filter, const QString& suffix) {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exportar grade"), QDir::home().filePath(QStringLiteral("grade.") + suffix), filter);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (!path.isEmpty())
        ExportTo(path);
}

bool SizeMatrixPanel::ExportTo(const QString& path) {
    QString error;
    bool done;
    // Only the extension decides: ".XLSX" counts too, and any other name, with or without an
    // extension, is written as CSV.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        done = matrix_.SaveXlsx(path, &error);
    } else {
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was; each step runs only if the one before
        // succeeded.
        done = file.open(QIODevice::WriteOnly) && file.write(matrix_.ToCsv()) >= 0 && file.commit();
        if (!done)
            error = file.errorString();
    }
    if (!done)
        ShowError(QStringLiteral("Não foi possível exportar a grade para %1: %2")
                      .arg(QDir::toNativeSeparators(path), error));
    return done;
}
