#pragma once

// The rows a ClientDataSet shows, in display order, its current row and the edges the last
// move reached, with every change told to the dataset's views (its signals) as it happens.
// While controls are disabled nothing is told (nested calls are counted); the last enable
// sends one reset instead, or only the new current row when no row changed.

#include <vector>

class ClientDataSet;
struct DataSetRow;

class DataSetView {
public:
    using Rows = std::vector<DataSetRow*>;

    explicit DataSetView(ClientDataSet& owner) : owner_(owner) {}

    const Rows& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    DataSetRow* at(int row) const; // nullptr outside the view
    int current() const { return current_; }
    DataSetRow* currentRow() const { return at(current_); }
    int nearest(int row) const; // the row shown at or before row; -1 when empty
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // Moves; each returns whether the current row changed (the dataset then follows it).
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int row); // clamped
    bool setCurrent(int row, bool force = false);
    void setEdges(bool bof, bool eof) {
        bof_ = bof;
        eof_ = eof;
    }

    // A change of the whole view, between announceReset() and finishReset().
    void announceReset();
    void finishReset();
    void replace(Rows rows, const DataSetRow* keep); // keep stays current if shown, else the first
    void clear();
    // Changes of one row, told at once.
    void insert(int at, DataSetRow* row);
    void remove(int at);
    void changed(int at);

    void disableControls() { ++disableCount_; }
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

private:
    bool signalsOn() const { return disableCount_ == 0; }

    ClientDataSet& owner_;
    Rows rows_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    int disableCount_ = 0;
    bool resetPending_ = false;
    bool currentPending_ = false;
};
