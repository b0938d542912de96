#pragma once

// Row storage of a ClientDataSet: internal to the data module, not part of its interface.

#include "data/DataSetChangeLog.h"

#include <QVariant>
#include <memory>
#include <vector>

struct DataSetStore;

struct DataSetRow {
    // Deleted: logged as deleted and hidden from every view; the row keeps its natural place
    // (and its values are the image before any change) until the log is merged or cancelled.
    enum class Status { Unmodified, Inserted, Modified, Deleted };

    quint64 id = 0;
    std::vector<QVariant> values;                   // storage form, one per field
    std::unique_ptr<std::vector<QVariant>> original; // image before the first change (Modified)
    Status status = Status::Unmodified;
    quint64 changeSeq = 0;                            // order of the first change
    std::vector<std::shared_ptr<DataSetStore>> nested; // per field; only DataSet fields use theirs

    bool isLive() const { return status != Status::Deleted; }
};

struct DataSetStore {
    DataSetChangeLog::Rows rows; // natural order, deleted rows included
    DataSetChangeLog log;

    std::size_t liveCount() const { return rows.size() - std::size_t(log.deletedCount()); }
    void clear() {
        rows.clear();
        log.clear();
    }
};
