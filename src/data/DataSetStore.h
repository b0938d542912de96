#pragma once

// Row storage of a ClientDataSet: internal to the data module, not part of its interface.

#include <QVariant>
#include <memory>
#include <vector>

struct DataSetStore;

struct DataSetRow {
    enum class Status { Unmodified, Inserted, Modified };

    quint64 id = 0;
    std::vector<QVariant> values;                   // storage form, one per field
    std::unique_ptr<std::vector<QVariant>> original; // image before the first change (Modified)
    Status status = Status::Unmodified;
    quint64 changeSeq = 0;                            // order of the first change
    std::vector<std::shared_ptr<DataSetStore>> nested; // per field; only DataSet fields use theirs
};

struct DeletedRow {
    std::unique_ptr<DataSetRow> row; // values = the image before any change
    std::size_t naturalIndex = 0;
};

struct DataSetStore {
    std::vector<std::unique_ptr<DataSetRow>> rows; // natural order
    std::vector<DeletedRow> deleted;               // in deletion order
    quint64 nextChangeSeq = 1;
    int changedRows = 0; // rows Inserted or Modified

    void clear() {
        rows.clear();
        deleted.clear();
        changedRows = 0;
    }
};
