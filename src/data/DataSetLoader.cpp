/*
 * Runs one load into a ClientDataSet. The constructor records the storage type of each field,
 * addRow checks every non-NULL value against it before handing the row to the dataset, and finish
 * asks the dataset to open. The dataset pointer also marks a load still under way: finish and a
 * move clear it, and the destructor abandons the load only while it is still set.
 */
#include "data/DataSetLoader.h"

#include "data/ClientDataSet.h"
#include "utils/QvError.h"

DataSetLoader::DataSetLoader(ClientDataSet& dataSet) : dataSet_(&dataSet) {
    types_.reserve(std::size_t(dataSet.fieldCount()));
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        types_.push_back(storageTypeOf(dataSet.field(i)->type()));
}

// The moved-from loader is left with a null dataset, so its destructor does not abandon the load
// the new loader carries on.
DataSetLoader::DataSetLoader(DataSetLoader&& other) noexcept : dataSet_(other.dataSet_), types_(std::move(other.types_)) {
    other.dataSet_ = nullptr;
}

DataSetLoader::~DataSetLoader() {
    if (dataSet_)
        dataSet_->abandonLoad();
}

int DataSetLoader::storageTypeOf(FieldType type) {
    switch (type) {
    case FieldType::Integer: return QMetaType::Int;
    case FieldType::LargeInt:
    case FieldType::Numeric: return QMetaType::LongLong;
    case FieldType::Float: return QMetaType::Double;
    case FieldType::String:
    case FieldType::Memo: return QMetaType::QString;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Time: return QMetaType::QTime;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Blob: return QMetaType::QByteArray;
    case FieldType::DataSet: break;
    }
    return QMetaType::UnknownType;
}

void DataSetLoader::reserve(std::size_t rows) { dataSet_->loadReserve(rows); }

void DataSetLoader::addRow(std::vector<QVariant> values) {
    // A short row is padded with invalid QVariants (NULL), and a longer row is cut to the field
    // count.
    values.resize(types_.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // Only a valid value of another type id is refused. For example, a qlonglong in an Integer
        // field (kept as Int) throws, while a NULL always passes.
        if (v.isValid() && v.typeId() != types_[i])
            throw QvError(dataSet_->described(QStringLiteral("valor do tipo %1 carregado no campo '%2' (%3).")
                                                  .arg(QString::fromLatin1(v.typeName()), dataSet_->field(int(i))->name(),
                                                       fieldTypeName(dataSet_->field(int(i))->type()))));
    }
    dataSet_->loadRow(std::move(values));
}

void DataSetLoader::finish() {
    // dataSet_ is cleared before finishLoad, so the destructor does not abandon the load even when
    // finishLoad throws.
    ClientDataSet* dataSet = dataSet_;
    dataSet_ = nullptr;
    dataSet->finishLoad();
}
