#pragma once

// The one way rows read from the database enter a ClientDataSet without passing through its
// change log. Only a Provider can start a load; everything else edits through the dataset.
//
//   DataSetLoader load = dataSet.startLoad({});   // rows and change log dropped, dataset closed
//   load.reserve(rowCount);
//   load.addRow(std::move(values));               // storage form, field order, moved as is
//   load.finish();                                // open on the first row, in index order
//
// A load dropped before finish() (an error while fetching) leaves the dataset closed and
// empty, and its views told so.

#include "data/Field.h"

#include <QVariant>
#include <vector>

class ClientDataSet;

class DataSetLoader {
public:
    class Key {
        friend class Provider;
        Key() = default;
    };

    DataSetLoader(DataSetLoader&& other) noexcept;
    DataSetLoader& operator=(DataSetLoader&&) = delete;
    ~DataSetLoader();

    // The QMetaType id each field type is kept as (Field::toStorage's form: a Numeric as its
    // scaled units in a qlonglong); QMetaType::UnknownType for DataSet fields, always NULL.
    static int storageTypeOf(FieldType type);

    int fieldCount() const { return int(types_.size()); }
    void reserve(std::size_t rows);
    // One row, its values in storage form and field order; a short row is filled up with
    // NULLs. Nothing is converted: a value of another type is refused (QvError naming the
    // field), as it would make every later comparison read the wrong type.
    void addRow(std::vector<QVariant> values);
    // Opens the dataset. Throws QvError when its order names a field the rows lack; the
    // dataset is then open with the rows in natural order.
    void finish();

private:
    friend class ClientDataSet;
    explicit DataSetLoader(ClientDataSet& dataSet);

    ClientDataSet* dataSet_;
    std::vector<int> types_; // storageTypeOf per field
};
