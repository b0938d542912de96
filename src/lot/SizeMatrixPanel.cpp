#include "lot/SizeMatrixPanel.h"

#include "lot/LotSizeMatrix.h"
#include "utils/MessageBoxes.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>

SizeMatrixPanel::SizeMatrixPanel(LotSizeMatrix& matrix, QWidget* parent) : QTableView(parent), matrix_(matrix) {
    setObjectName(QStringLiteral("dbgGradeLote"));
    setModel(&matrix_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultSectionSize(34);
    horizontalHeader()->setMinimumSectionSize(24);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setMinimumWidth(260);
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
    if (!path.isEmpty())
        ExportTo(path);
}

bool SizeMatrixPanel::ExportTo(const QString& path) {
    QString error;
    bool done;
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        done = matrix_.SaveXlsx(path, &error);
    } else {
        QSaveFile file(path);
        done = file.open(QIODevice::WriteOnly) && file.write(matrix_.ToCsv()) >= 0 && file.commit();
        if (!done)
            error = file.errorString();
    }
    if (!done)
        ShowError(QStringLiteral("Não foi possível exportar a grade para %1: %2")
                      .arg(QDir::toNativeSeparators(path), error));
    return done;
}
