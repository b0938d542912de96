#include "kit/DlgDataGrid.h"

#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

DlgDataGrid::DlgDataGrid(QWidget* parent) : QTableView(parent), model_(new DataSetModel(this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::ClickFocus);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    connect(model_, &DataSetModel::currentRowChanged, this, &DlgDataGrid::followDataSet);
    // A reset forgets hidden and moved sections and the current index.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followDataSet();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DlgDataGrid::followDataSet);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DlgDataGrid::followDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentChangedByUser(current); });
}

DlgDataGrid::~DlgDataGrid() = default;

void DlgDataGrid::setDataSet(ClientDataSet* dataSet) { model_->setDataSet(dataSet); }

ClientDataSet* DlgDataGrid::dataSet() const { return model_->dataSet(); }

void DlgDataGrid::setColumns(const QVector<Column>& columns, const QString& stretchField) {
    columns_ = columns;
    stretchField_ = stretchField;
    applyColumns();
}

void DlgDataGrid::setAlternateRowColor(const QColor& color) { model_->setAlternateRowColor(color); }

void DlgDataGrid::applyColumns() {
    if (columns_.isEmpty())
        return;
    QHeaderView* header = horizontalHeader();
    const int count = model_->columnCount();
    for (int column = 0; column < count; ++column) {
        setColumnHidden(column, true);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    int visual = 0;
    for (const Column& wanted : std::as_const(columns_)) {
        const int logical = model_->columnOf(wanted.field);
        if (logical < 0)
            continue;
        setColumnHidden(logical, false);
        header->moveSection(header->visualIndex(logical), visual++);
        if (wanted.field.compare(stretchField_, Qt::CaseInsensitive) == 0)
            header->setSectionResizeMode(logical, QHeaderView::Stretch);
        else if (wanted.width > 0)
            header->resizeSection(logical, wanted.width);
    }
}

namespace {

int firstShownColumn(const QHeaderView* header) {
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

} // namespace

void DlgDataGrid::followDataSet() {
    const int row = model_->currentRow();
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= model_->rowCount()) {
        if (current.isValid()) {
            following_ = true;
            selectionModel()->clear();
            following_ = false;
        }
        return;
    }
    if (current.isValid() && current.row() == row)
        return;
    const int column = current.isValid() ? current.column() : firstShownColumn(horizontalHeader());
    const QModelIndex target = model_->index(row, column);
    following_ = true;
    // A grid that shows no selection (its row colours are the point) only moves its current row.
    const auto command = selectionMode() == QAbstractItemView::NoSelection
                             ? QItemSelectionModel::SelectionFlags(QItemSelectionModel::NoUpdate)
                             : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(target, command);
    following_ = false;
    scrollTo(target);
}

void DlgDataGrid::currentChangedByUser(const QModelIndex& current) {
    if (following_ || !current.isValid())
        return;
    model_->setCurrentRow(current.row());
}
