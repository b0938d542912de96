#include "kit/DlgDataGrid.h"

#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>

namespace {

// A scroll bar that repaints only when what it draws moves. A row appended to a long grid
// changes its range and value by a fraction of a pixel; the bar and, through its transparent
// edges, the panels behind it were repainted for every one.
class SteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // Range, steps and value move together (a row appended, then followed), the handle at
    // times a pixel away and back; whether it moved is judged once they have all settled.
    void sliderChange(SliderChange change) override {
        if (change == SliderOrientationChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        if (std::exchange(checkPending_, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkPending_ = false;
                if (!painted_ || drawn() != shown_)
                    update();
            },
            Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent* event) override {
        shown_ = drawn();
        painted_ = true;
        QScrollBar::paintEvent(event);
    }

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look drawn() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() <= minimum(), value() >= maximum()};
    }

    Look shown_;
    bool painted_ = false;
    bool checkPending_ = false;
};

} // namespace

DlgDataGrid::DlgDataGrid(QWidget* parent) : QTableView(parent), model_(new DataSetModel(this)) {
    setModel(model_);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    // By pixel: a row appended at the foot leaves the rows shown where they are (by item, the
    // view realigns them, all repainted, before following the new row).
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    disconnect(verticalHeader(), &QHeaderView::sectionCountChanged, this, nullptr);
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &DlgDataGrid::rowsCounted);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first) { firstInserted_ = first; });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DlgDataGrid::followDataSet);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft) { markDirtyFrom(topLeft.row()); });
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

void DlgDataGrid::rowsCounted(int oldCount, int newCount) {
    const int first = std::exchange(firstInserted_, -1);
    if (newCount < oldCount || first < 0 || first > oldCount) {
        QTableView::rowCountChanged(oldCount, newCount);
        return;
    }
    // Queued before the scroll bar hears of the new range, so the bar judges its handle after
    // the pass's scroll.
    markDirtyFrom(first);
    // Scroll range and header now, so following the new row scrolls the right amount.
    const int offset = verticalHeader()->offset();
    updateGeometries();
    if (verticalHeader()->offset() != offset)
        markDirtyFrom(0); // the rows moved without a scroll: everything shown moved with them
}

void DlgDataGrid::markDirtyFrom(int row) {
    if (row < 0)
        return;
    dirtyFrom_ = dirtyFrom_ < 0 ? row : std::min(dirtyFrom_, row);
    if (std::exchange(repaintPending_, true))
        return;
    // Queued at normal priority: it runs before the pass's paint, which is posted low.
    QMetaObject::invokeMethod(this, &DlgDataGrid::repaintDirtyRows, Qt::QueuedConnection);
}

void DlgDataGrid::repaintDirtyRows() {
    repaintPending_ = false;
    if (std::exchange(scrollPending_, false) && currentIndex().isValid())
        scrollTo(currentIndex());
    const int row = std::exchange(dirtyFrom_, -1);
    if (row < 0 || row >= model_->rowCount())
        return;
    const int top = std::max(rowViewportPosition(row), 0);
    QWidget* area = viewport();
    if (top < area->height())
        area->update(0, top, area->width(), area->height() - top);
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
    // The row left and the row reached both change their look.
    markDirtyFrom(current.isValid() ? std::min(current.row(), row) : row);
    const int column = current.isValid() ? current.column() : firstShownColumn(horizontalHeader());
    const QModelIndex target = model_->index(row, column);
    following_ = true;
    // A grid that shows no selection (its row colours are the point) only moves its current row.
    const auto command = selectionMode() == QAbstractItemView::NoSelection
                             ? QItemSelectionModel::SelectionFlags(QItemSelectionModel::NoUpdate)
                             : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // The view would scroll to the row at once; the scroll waits for the end of the pass, so a
    // run of rows scrolls once.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(target, command);
    setAutoScroll(scrolls);
    following_ = false;
    scrollPending_ = true;
}

void DlgDataGrid::currentChangedByUser(const QModelIndex& current) {
    if (following_ || !current.isValid())
        return;
    model_->setCurrentRow(current.row());
}
