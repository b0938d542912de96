/*
 * Keeps track of a ClientDataSet's changes since the last merge. Each row carries its own status,
 * a change sequence number and, after its first edit, a copy of its values from before that edit.
 * The log itself only counts changed and deleted rows, so every status change here adjusts those
 * counters too. The record and keepsDeleted calls mark rows as editing happens. delta turns the
 * marked rows into DeltaRecords, merge forgets changes (all of them or only listed ids), and
 * revert restores the rows as they were at the last merge.
 */
#include "data/DataSetChangeLog.h"

#include "data/ExactDecimal.h"

#include "data/ClientDataSet.h"
#include "data/DataSetStore.h"

#include <QSet>
#include <algorithm>

namespace {

using Status = DataSetRow::Status;

// Names, types and provider flags come from the dataset's current fields, and values are converted
// out of storage form. Insert has empty old values, Modify has the original and current values,
// and Delete has the row's values and empty new ones.
DeltaRecord recordOf(const DataSetRow& row, const ClientDataSet& dataSet) {
    const int n = dataSet.fieldCount();
    const std::size_t count = std::size_t(n);
    QStringList names;
    std::vector<FieldType> types;
    std::vector<ProviderFlags> flags;
    types.reserve(count);
    flags.reserve(count);
    for (int i = 0; i < n; ++i) {
        const Field* f = dataSet.field(i);
        names << f->name();
        types.push_back(f->type());
        flags.push_back(f->providerFlags());
    }
    // If the stored vector is shorter than the field list, the trailing entries stay invalid;
    // DataSet fields always stay invalid.
    auto external = [&](const std::vector<QVariant>& stored) {
        std::vector<QVariant> values(count);
        for (int i = 0; i < n && std::size_t(i) < stored.size(); ++i) {
            const Field* f = dataSet.field(i);
            const QVariant& value = stored[std::size_t(i)];
            // A NUMERIC travels as its exact decimal text: as a double it would lose digits
            // past the fifteenth on the way to the database.
            if (f->type() == FieldType::Numeric && value.isValid())
                values[std::size_t(i)] = ExactDecimal::toText(value.toLongLong(), f->size());
            else if (f->type() != FieldType::DataSet)
                values[std::size_t(i)] = f->fromStorage(value);
        }
        return values;
    };
    // An Unmodified row falls through to Delete, but delta() only passes rows that are not
    // Unmodified.
    switch (row.status) {
    case Status::Inserted:
        return DeltaRecord(DeltaRecord::Kind::Insert, row.id, names, std::move(types), std::move(flags),
                           std::vector<QVariant>(count), external(row.values));
    case Status::Modified:
        return DeltaRecord(DeltaRecord::Kind::Modify, row.id, names, std::move(types), std::move(flags),
                           external(*row.original), external(row.values));
    case Status::Deleted:
    case Status::Unmodified:
        break;
    }
    return DeltaRecord(DeltaRecord::Kind::Delete, row.id, names, std::move(types), std::move(flags), external(row.values),
                       std::vector<QVariant>(count));
}

} // namespace

void DataSetChangeLog::recordInsert(DataSetRow& row) {
    row.status = Status::Inserted;
    row.changeSeq = nextChangeSeq_++;
    ++changedRows_;
}

// Only the first edit after a merge is logged. Editing a Modified row again keeps its original
// image and its place in the delta, so it still yields one Modify with the values from before the
// first edit.
void DataSetChangeLog::recordEdit(DataSetRow& row, std::vector<QVariant> before) {
    if (row.status != Status::Unmodified)
        return;
    row.status = Status::Modified;
    row.original = std::make_unique<std::vector<QVariant>>(std::move(before));
    row.changeSeq = nextChangeSeq_++;
    ++changedRows_;
}

// Returns whether the row stays in the list as a Deleted entry. An inserted row is dropped
// outright, because the database never had it; with logging off, every row is dropped. A kept row
// gets a new changeSeq, so its delete sorts after the changes logged before it.
bool DataSetChangeLog::keepsDeleted(DataSetRow& row, bool logging) {
    if (row.status == Status::Inserted || row.status == Status::Modified)
        --changedRows_;
    if (!logging || row.status == Status::Inserted)
        return false;
    // The database still holds the row as it was read: that image finds it.
    if (row.original) {
        row.values = std::move(*row.original);
        row.original.reset();
    }
    row.status = Status::Deleted;
    row.changeSeq = nextChangeSeq_++;
    ++deletedRows_;
    return true;
}

// Only live rows can be doomed; entries already deleted stay in the list untouched.
void DataSetChangeLog::recordDeletes(Rows& rows, const std::function<bool(const DataSetRow&)>& doomed, bool logging) {
    compact(rows, [&](DataSetRow& row) { return row.isLive() && doomed(row) && !keepsDeleted(row, logging); });
}

std::vector<DeltaRecord> DataSetChangeLog::delta(const Rows& rows, const ClientDataSet& dataSet) const {
    std::vector<const DataSetRow*> logged;
    logged.reserve(std::size_t(changeCount()));
    for (const auto& row : rows) {
        if (row->status != Status::Unmodified)
            logged.push_back(row.get());
    }
    // changeSeq grows with each first change, so this sort restores the order in which the rows
    // were first changed.
    std::sort(logged.begin(), logged.end(), [](const DataSetRow* a, const DataSetRow* b) { return a->changeSeq < b->changeSeq; });
    std::vector<DeltaRecord> records;
    records.reserve(logged.size());
    for (const DataSetRow* row : logged)
        records.push_back(recordOf(*row, dataSet));
    return records;
}

// Deleted entries leave the list for good and every remaining row becomes Unmodified.
void DataSetChangeLog::merge(Rows& rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return !row->isLive(); }), rows.end());
    for (const auto& row : rows)
        markMerged(*row);
    changedRows_ = 0;
    deletedRows_ = 0;
}

// Rows that are unmodified or not listed are left as they are. A listed deleted entry is removed
// and a listed live change becomes Unmodified. Duplicate ids count once.
void DataSetChangeLog::merge(Rows& rows, const std::vector<quint64>& rowIds) {
    if (rowIds.empty())
        return;
    const QSet<quint64> ids(rowIds.begin(), rowIds.end());
    compact(rows, [&](DataSetRow& row) {
        if (row.status == Status::Unmodified || !ids.contains(row.id))
            return false;
        if (!row.isLive()) {
            --deletedRows_;
            return true;
        }
        --changedRows_;
        markMerged(row);
        return false;
    });
}

// Inserted rows go and modified rows get their original values back. Deleted entries already hold
// their original image and are simply marked merged.
void DataSetChangeLog::revert(Rows& rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return row->status == Status::Inserted; }),
               rows.end());
    for (const auto& row : rows) {
        if (row->status == Status::Modified)
            row->values = std::move(*row->original);
        markMerged(*row);
    }
    changedRows_ = 0;
    deletedRows_ = 0;
}

void DataSetChangeLog::clear() {
    changedRows_ = 0;
    deletedRows_ = 0;
}

void DataSetChangeLog::compact(Rows& rows, const std::function<bool(DataSetRow&)>& drops) {
    // One pass that may change the rows it keeps, which std::remove_if does not allow.
    auto kept = rows.begin();
    for (auto& row : rows) {
        if (drops(*row))
            continue;
        // Skips moving a row onto itself while nothing has been dropped yet.
        if (&*kept != &row)
            *kept = std::move(row);
        ++kept;
    }
    rows.erase(kept, rows.end());
}

void DataSetChangeLog::markMerged(DataSetRow& row) {
    row.status = Status::Unmodified;
    row.original.reset();
    row.changeSeq = 0;
}
