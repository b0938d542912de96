/*
 * Keeps a ClientDataSet's row pointers in display order, with the current index and the BOF/EOF
 * flags, and reports each change as the owner's signals. Moves go through setCurrent, and
 * single-row changes go through insert, remove or changed. While disableCount_ is above zero these
 * only set resetPending_ or currentPending_. When the count returns to zero, enableControls
 * replays them as one reset or one current-row signal. replace itself sends nothing; the header
 * pairs it with announceReset and finishReset.
 */
#include "data/DataSetView.h"

#include "data/ClientDataSet.h"

#include <algorithm>

DataSetRow* DataSetView::at(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : nullptr;
}

// Clamps into 0..count-1: in a 5-row view, row 7 gives 4 and -3 gives 0.
int DataSetView::nearest(int row) const { return rows_.empty() ? -1 : std::clamp(row, 0, int(rows_.size()) - 1); }

// ---------------------------------------------------------------------------------------------
// Moves

bool DataSetView::first() {
    // first always reports bof, and reports eof only for an empty view, whose current index is -1.
    const bool moved = setCurrent(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
    return moved;
}

bool DataSetView::last() {
    const bool moved = setCurrent(int(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
    return moved;
}

bool DataSetView::next() {
    bool moved = false;
    // At the last row next does not move; it only sets eof. bof is cleared whenever rows exist.
    if (current_ + 1 < int(rows_.size())) {
        moved = setCurrent(current_ + 1);
        eof_ = false;
    } else {
        eof_ = true;
    }
    bof_ = rows_.empty();
    return moved;
}

bool DataSetView::prior() {
    bool moved = false;
    if (current_ > 0) {
        moved = setCurrent(current_ - 1);
        bof_ = false;
    } else {
        bof_ = true;
    }
    eof_ = rows_.empty();
    return moved;
}

bool DataSetView::moveTo(int row) {
    const bool moved = setCurrent(nearest(row));
    eof_ = bof_ = rows_.empty();
    return moved;
}

// With force set, the signal is sent even when the index is unchanged.
bool DataSetView::setCurrent(int row, bool force) {
    if (row == current_ && !force)
        return false;
    current_ = row;
    // While controls are disabled the signal is deferred; enableControls sends it later.
    if (signalsOn())
        emit owner_.currentRowChanged(current_);
    else
        currentPending_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Changes

void DataSetView::announceReset() {
    if (signalsOn())
        emit owner_.dataAboutToBeReset();
    else
        resetPending_ = true;
}

void DataSetView::finishReset() {
    // Sends nothing while disabled, because announceReset already set resetPending_ and
    // enableControls will send the whole reset later.
    if (!signalsOn())
        return;
    emit owner_.dataReset();
    emit owner_.currentRowChanged(current_);
}

void DataSetView::replace(Rows rows, const DataSetRow* keep) {
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
    if (keep) {
        auto it = std::find(rows_.begin(), rows_.end(), keep);
        if (it != rows_.end())
            current_ = int(it - rows_.begin());
    }
    eof_ = bof_ = rows_.empty();
}

void DataSetView::clear() { replace({}, nullptr); }

void DataSetView::insert(int at, DataSetRow* row) {
    // While controls are disabled a single-row insert cannot be replayed, so it becomes a full
    // reset.
    if (signalsOn())
        emit owner_.rowsAboutToBeInserted(at, at);
    else
        resetPending_ = true;
    rows_.insert(rows_.begin() + at, row);
    // Keeps current_ on the same row: an insert at or before it pushes it down by one.
    if (current_ >= at)
        ++current_;
    if (signalsOn())
        emit owner_.rowsInserted(at, at);
}

void DataSetView::remove(int at) {
    if (signalsOn())
        emit owner_.rowsAboutToBeRemoved(at, at);
    else
        resetPending_ = true;
    rows_.erase(rows_.begin() + at);
    // A removal above the current row shifts the current row up by one. Removing the current row
    // when it is last moves to the new last row, or to -1 when the view empties.
    if (current_ > at || current_ >= int(rows_.size()))
        --current_;
    if (signalsOn())
        emit owner_.rowsRemoved(at, at);
}

void DataSetView::changed(int at) {
    if (signalsOn())
        emit owner_.rowChanged(at);
    else
        resetPending_ = true;
}

void DataSetView::enableControls() {
    // Unbalanced enables are ignored when the count is already zero. Only the call that brings the
    // count to zero sends anything.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    // A pending reset already covers a pending current change, so only one of the two is sent.
    if (resetPending_) {
        resetPending_ = false;
        currentPending_ = false;
        emit owner_.dataAboutToBeReset();
        emit owner_.dataReset();
        emit owner_.currentRowChanged(current_);
    } else if (currentPending_) {
        currentPending_ = false;
        emit owner_.currentRowChanged(current_);
    }
}
