#pragma once

// The order a ClientDataSet shows its rows in: index field names ("A;B", ascending) or one of
// its named indexes (descending, case-insensitive), and the comparisons behind it.
//
// Values compare in their storage form: numbers by value (a Numeric by its scaled units),
// text by UTF-16 code units unless the index ignores case, dates and times in time order,
// false before true. NULL sorts before every value, and so after them in a descending index.
// Rows whose keys are equal keep their natural order, also when one of them is posted.

#include "data/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class ClientDataSet;
struct DataSetRow;

class DataSetOrdering {
public:
    struct Index {
        QString name;
        QStringList fields;
        bool descending = false;
        bool caseInsensitive = false;
    };
    using Rows = std::vector<std::unique_ptr<DataSetRow>>; // natural order
    using View = std::vector<DataSetRow*>;                 // display order

    // "A; B;" gives {"A", "B"}.
    static QStringList fieldList(const QString& fields);

    // --- What orders the rows; names of indexes compare case-insensitively ---
    void setIndexFieldNames(const QString& fields); // leaves the named index
    QString indexFieldNames() const;                // empty while a named index is in use
    bool addIndex(Index index);                     // adds or replaces; true when it is in use
    bool deleteIndex(const QString& name);          // true when it was in use
    bool clearIndexes();                            // true when one was in use
    QStringList indexNames() const;
    const Index* findIndex(const QString& name) const;
    void setIndexName(const QString& name); // an index findIndex knows, or "" for natural order
    const QString& indexName() const { return indexName_; }

    // --- Keys: the order in use over a dataset's fields ---
    // Throws QvError for an unknown field or one that cannot order (blob, memo, nested
    // dataset); the rows are then unordered.
    void resolve(const ClientDataSet& dataSet);
    void clearKeys() { keys_.clear(); }
    bool isOrdered() const { return !keys_.empty(); }

    // --- Comparisons and the view ---
    static int compareValues(const QVariant& a, const QVariant& b, FieldType type, bool caseInsensitive = false);
    int compareKeys(const DataSetRow& a, const DataSetRow& b) const; // 0 for equal keys
    // A view listed in natural order, put in display order.
    void sort(View& view) const;
    // Where row goes in view (which holds the other rows in display order).
    int placeOf(const View& view, const DataSetRow* row, const Rows& natural) const;
    // Whether view[at] stands where placeOf would put it.
    bool isInPlace(const View& view, int at, const Rows& natural) const;

private:
    struct Key {
        int field;
        FieldType type;
        bool descending;
        bool caseInsensitive;
    };

    QString indexFieldNames_;
    QString indexName_;
    std::vector<Index> indexes_;
    std::vector<Key> keys_;
};
