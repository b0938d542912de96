#pragma once

// The change log of a dataset's rows: what was inserted, modified and deleted since the last
// merge, in the order the rows were first changed, with the image every modified row had
// before. It hands the changes to a provider as DeltaRecords, forgets the rows a provider
// wrote (merge) and undoes the rest (revert).
//
// A logged deletion leaves the row where it was, marked Deleted and out of every view, so a
// revert puts it back exactly in its natural place whatever was inserted, merged or deleted
// around it meanwhile. Rows carry their own part of the log (status, original image, order of
// the first change); this class keeps the order counter and the counts, and does every change
// of status, so that a row only enters or leaves the log through it.

#include "data/DeltaRecord.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ClientDataSet;
struct DataSetRow;

class DataSetChangeLog {
public:
    using Rows = std::vector<std::unique_ptr<DataSetRow>>; // natural order

    // Rows inserted, modified or deleted since the last merge.
    int changeCount() const { return changedRows_ + deletedRows_; }
    // Rows still in Rows only as logged deletions.
    int deletedCount() const { return deletedRows_; }

    void recordInsert(DataSetRow& row);
    // The row already holds its new values; before = the values it had. Only the first
    // change of a row keeps its image; an inserted row stays an insert.
    void recordEdit(DataSetRow& row, std::vector<QVariant> before);
    // Deletes the live rows of rows that doomed picks, in one pass. Unlogged deletions (an
    // inserted row, or any row while logging is off) leave rows at once; logged ones stay
    // in place as Deleted.
    void recordDeletes(Rows& rows, const std::function<bool(const DataSetRow&)>& doomed, bool logging);

    // One record per logged row, in the order of their first change; values in the
    // Field::value() form of dataSet's fields.
    std::vector<DeltaRecord> delta(const Rows& rows, const ClientDataSet& dataSet) const;
    void merge(Rows& rows);
    void merge(Rows& rows, const std::vector<quint64>& rowIds); // only the rows with these ids
    // Back to the state of the last merge: inserts dropped, modified rows given back their
    // image, deleted rows live again where they were.
    void revert(Rows& rows);
    void clear(); // for rows that are dropped together with the log

private:
    static void markMerged(DataSetRow& row);
    static void compact(Rows& rows, const std::function<bool(DataSetRow&)>& drops);
    bool keepsDeleted(DataSetRow& row, bool logging); // false: the row leaves rows

    quint64 nextChangeSeq_ = 1;
    int changedRows_ = 0; // Inserted or Modified
    int deletedRows_ = 0;
};
