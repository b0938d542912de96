/*
 * Shows one cell per dataset row in a horizontal strip inside a fixed-size scroll area. setDataSet
 * drops the old signal connections, connects the new dataset's reset, insert, remove and change
 * signals (and its master's current-row signal) to rebuild, then rebuilds at once. rebuild grows
 * or shrinks the cell list to the dataset's record count, creating cells through makeCell and
 * deleting surplus frames, then refills every cell's two texts from fields TAM and QTDE. sizeText
 * and countText read the cells back, giving an empty string for an index out of range.
 */
#include "kit/DlgSizeCells.h"

#include "data/ClientDataSet.h"
#include "data/DataRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

DlgSizeCells::DlgSizeCells(QWidget* parent) : QScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its own size instead of following the viewport, and with SetFixedSize below
    // it grows wider than the view once there are more cells than fit, which brings up the
    // horizontal bar.
    setWidgetResizable(false);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::NoFocus);
    strip_ = new QWidget;
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(strip_);
    // Room for the thirteen cells and for the scroll bar that more sizes bring.
    const int frame = 2 * frameWidth();
    // The height always reserves the scroll bar's height, even with no bar showing; with a frame
    // width of 1 the width is 13 * 57 + 2 = 743.
    setFixedSize(VisibleCells * CellWidth + frame,
                 CellHeight + horizontalScrollBar()->sizeHint().height() + frame);
}

DlgSizeCells::~DlgSizeCells() = default;

void DlgSizeCells::setDataSet(ClientDataSet* dataSet) {
    // Connections to the previous dataset are dropped first, so a replaced dataset no longer
    // rebuilds this strip.
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        auto refresh = [this] { rebuild(); };
        connections_ = {
            connect(dataSet, &ClientDataSet::dataReset, this, refresh),
            connect(dataSet, &ClientDataSet::rowsInserted, this, refresh),
            connect(dataSet, &ClientDataSet::rowsRemoved, this, refresh),
            connect(dataSet, &ClientDataSet::rowChanged, this, refresh),
        };
        // A nested dataset changes its rows when its master moves to another group.
        if (ClientDataSet* master = dataSet->masterDataSet())
            connections_.push_back(connect(master, &ClientDataSet::currentRowChanged, this, refresh));
    }
    // Runs for a null dataset too, which empties the strip.
    rebuild();
}

QString DlgSizeCells::sizeText(int cell) const {
    return cell >= 0 && cell < cellCount() ? cells_[std::size_t(cell)].size->text() : QString();
}

QString DlgSizeCells::countText(int cell) const {
    return cell >= 0 && cell < cellCount() ? cells_[std::size_t(cell)].count->text() : QString();
}

DlgSizeCells::Cell DlgSizeCells::makeCell(int index) {
    auto* frame = new QFrame(strip_);
    frame->setObjectName(QStringLiteral("pnTam%1").arg(index));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setFixedSize(CellWidth, CellHeight);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);

    auto* size = new QLabel(frame);
    size->setObjectName(QStringLiteral("lbTam%1").arg(index));
    size->setAlignment(Qt::AlignCenter);
    QFont bold = size->font();
    bold.setBold(true);
    size->setFont(bold);

    auto* count = new QLineEdit(frame);
    count->setObjectName(QStringLiteral("edQtde%1").arg(index));
    count->setReadOnly(true);
    count->setFocusPolicy(Qt::NoFocus);
    count->setAlignment(Qt::AlignCenter);
    count->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(251,252,224); }"));

    column->addWidget(size);
    column->addWidget(count);
    return {frame, size, count};
}

void DlgSizeCells::rebuild() {
    const ClientDataSet* dataSet = dataSet_.data();
    // A deleted dataset reads back as null through the QPointer; it and an inactive one both count
    // as zero rows, so every cell goes.
    const int rows = dataSet != nullptr && dataSet->isActive() ? dataSet->recordCount() : 0;
    // Existing cells are reused; only the difference in count is created or deleted, and a new
    // cell's position names its widgets.
    while (int(cells_.size()) < rows) {
        Cell cell = makeCell(int(cells_.size()));
        layout_->addWidget(cell.frame);
        cells_.push_back(cell);
    }
    while (int(cells_.size()) > rows) {
        // Deleting the frame also deletes its label and line edit, which are its children.
        delete cells_.back().frame;
        cells_.pop_back();
    }
    if (rows > 0) {
        const int sizeField = dataSet->fieldIndex(QStringLiteral("TAM"));
        const int countField = dataSet->fieldIndex(QStringLiteral("QTDE"));
        for (int row = 0; row < rows; ++row) {
            const DataRow values = dataSet->rowAt(row);
            cells_[std::size_t(row)].size->setText(values.displayText(sizeField));
            cells_[std::size_t(row)].count->setText(values.displayText(countField));
        }
    }
    // The strip is resized to its new contents and the view scrolled back to the first size.
    strip_->adjustSize();
    horizontalScrollBar()->setValue(0);
}
