#pragma once

// What ClientDataSet::locate looks for: one value per field, each turned into the form the
// field keeps (so "3" finds the Integer 3), except text, which compares as given: exactly,
// ignoring case, or as the start of the text. An empty text finds a NULL text, as an edit
// hands an emptied text over.

#include <QString>
#include <QVariant>
#include <vector>

class ClientDataSet;
class Field;
struct DataSetRow;

class DataSetSearch {
public:
    // fields "A;B", one value each. Throws QvError for an unknown field or a count that does
    // not match, EConvertError for a value a field cannot hold.
    DataSetSearch(const ClientDataSet& dataSet, const QString& fields, const QVariantList& values, bool caseInsensitive,
                  bool partialKey);

    bool matches(const DataSetRow& row) const;
    int firstIn(const std::vector<DataSetRow*>& rows) const; // -1 when none matches

private:
    struct Wanted {
        std::size_t field;
        bool text;
        QVariant value; // storage form; text as given
    };

    std::vector<Wanted> wanted_;
    Qt::CaseSensitivity caseSensitivity_;
    bool partialKey_;
};
