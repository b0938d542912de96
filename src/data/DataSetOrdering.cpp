/*
 * Holds the two ways of ordering a dataset, a field-name list or a named index, each of which
 * clears the other. resolve turns the one in use into keys, and every comparison reads those keys.
 * compareKeys walks the keys in turn, and compareValues reads each QVariant directly in the
 * storage type the field type implies. sort, placeOf and isInPlace all break ties by natural
 * order, so placing a single row gives the same position a full stable sort would.
 */
#include "data/DataSetOrdering.h"

#include "data/ClientDataSet.h"
#include "data/DataSetStore.h"
#include "utils/QvError.h"

#include <algorithm>
#include <unordered_set>

namespace {

template <typename T>
int compareAs(const QVariant& a, const QVariant& b) {
    // Nothing is converted: the cast reads both variants directly as T, so both must already hold
    // the storage form of the field.
    const T& x = *static_cast<const T*>(a.constData());
    const T& y = *static_cast<const T*>(b.constData());
    // The three-way result is built from operator< alone.
    return x < y ? -1 : (y < x ? 1 : 0);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether a comes before b in natural order (both are in natural).
bool naturallyBefore(const DataSetRow* a, const DataSetRow* b, const DataSetOrdering::Rows& natural) {
    // Walks natural order from the start, and whichever of the two rows comes first decides. If
    // neither is found, the result is false.
    for (const auto& row : natural) {
        if (row.get() == a)
            return true;
        if (row.get() == b)
            return false;
    }
    return false;
}

} // namespace

QStringList DataSetOrdering::fieldList(const QString& fields) {
    QStringList names;
    // Empty parts left by doubled or trailing semicolons are dropped.
    for (const QString& part : fields.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Definitions

void DataSetOrdering::setIndexFieldNames(const QString& fields) {
    indexFieldNames_ = fields;
    indexName_.clear();
}

QString DataSetOrdering::indexFieldNames() const { return indexName_.isEmpty() ? indexFieldNames_ : QString(); }

bool DataSetOrdering::addIndex(Index index) {
    auto it = std::find_if(indexes_.begin(), indexes_.end(), [&](const Index& d) { return sameName(d.name, index.name); });
    // inUse is taken before the index is moved from, since the move empties index.name.
    const bool inUse = !indexName_.isEmpty() && sameName(indexName_, index.name);
    if (it != indexes_.end())
        *it = std::move(index);
    else
        indexes_.push_back(std::move(index));
    return inUse;
}

bool DataSetOrdering::deleteIndex(const QString& name) {
    indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(), [&](const Index& d) { return sameName(d.name, name); }),
                   indexes_.end());
    // Removing an index that is not the one in use returns false, even when it existed.
    if (indexName_.isEmpty() || !sameName(indexName_, name))
        return false;
    indexName_.clear();
    return true;
}

bool DataSetOrdering::clearIndexes() {
    indexes_.clear();
    if (indexName_.isEmpty())
        return false;
    indexName_.clear();
    return true;
}

QStringList DataSetOrdering::indexNames() const {
    QStringList names;
    for (const Index& d : indexes_)
        names << d.name;
    return names;
}

const DataSetOrdering::Index* DataSetOrdering::findIndex(const QString& name) const {
    auto it = std::find_if(indexes_.begin(), indexes_.end(), [&](const Index& d) { return sameName(d.name, name); });
    return it == indexes_.end() ? nullptr : &*it;
}

void DataSetOrdering::setIndexName(const QString& name) {
    indexName_ = name;
    indexFieldNames_.clear();
}

// ---------------------------------------------------------------------------------------------
// Keys

void DataSetOrdering::resolve(const ClientDataSet& dataSet) {
    keys_.clear();
    QStringList names = fieldList(indexFieldNames_);
    bool descending = false;
    bool caseInsensitive = false;
    if (!indexName_.isEmpty()) {
        const Index* index = findIndex(indexName_);
        // An unknown index name leaves the keys empty, so the rows stay unordered and nothing is
        // thrown.
        if (!index)
            return;
        names = index->fields;
        descending = index->descending;
        caseInsensitive = index->caseInsensitive;
    }
    std::vector<Key> keys;
    for (const QString& name : names) {
        const Field* f = dataSet.fieldByName(name);
        if (f->type() == FieldType::Blob || f->type() == FieldType::DataSet || f->type() == FieldType::Memo)
            throw QvError(dataSet.described(QStringLiteral("o campo '%1' não pode ser usado em um índice.").arg(f->name())));
        // Every key of a named index shares that index's descending and case flags.
        keys.push_back({f->index(), f->type(), descending, caseInsensitive});
    }
    // keys_ is set only after every field has passed, so a throw leaves it as cleared above.
    keys_ = std::move(keys);
}

// ---------------------------------------------------------------------------------------------
// Comparisons

int DataSetOrdering::compareValues(const QVariant& a, const QVariant& b, FieldType type, bool caseInsensitive) {
    // NULL sorts before any value. An invalid a against a valid b gives 0 - 1 = -1, and two NULLs
    // give 0.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    switch (type) {
    case FieldType::Integer:
        return compareAs<int>(a, b);
    case FieldType::LargeInt:
    case FieldType::Numeric:
        return compareAs<qlonglong>(a, b);
    case FieldType::Float:
        return compareAs<double>(a, b);
    case FieldType::String:
    case FieldType::Memo: {
        const int c = static_cast<const QString*>(a.constData())
                          ->compare(*static_cast<const QString*>(b.constData()), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // The result is reduced to -1, 0 or 1, since QString::compare may return any negative or
        // positive number.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Date:
        return compareAs<QDate>(a, b);
    case FieldType::Time:
        return compareAs<QTime>(a, b);
    case FieldType::DateTime:
        return compareAs<QDateTime>(a, b);
    case FieldType::Boolean:
        return compareAs<bool>(a, b);
    case FieldType::Blob:
    case FieldType::DataSet:
        break;
    }
    // Blob and DataSet values compare equal, and resolve never admits them as keys.
    return 0;
}

int DataSetOrdering::compareKeys(const DataSetRow& a, const DataSetRow& b) const {
    for (const Key& key : keys_) {
        const std::size_t i = std::size_t(key.field);
        const int c = compareValues(a.values[i], b.values[i], key.type, key.caseInsensitive);
        if (c != 0)
            return key.descending ? -c : c;
    }
    return 0;
}

void DataSetOrdering::sort(View& view) const {
    if (keys_.empty())
        return;
    // The stable sort keeps equal-keyed rows in the order the view started in, which is natural
    // order.
    std::stable_sort(view.begin(), view.end(), [this](const DataSetRow* a, const DataSetRow* b) { return compareKeys(*a, *b) < 0; });
}

int DataSetOrdering::placeOf(const View& view, const DataSetRow* row, const Rows& natural) const {
    auto less = [this](const DataSetRow* a, const DataSetRow* b) { return compareKeys(*a, *b) < 0; };
    // lo to hi is the run of rows whose keys equal row's.
    const auto lo = std::lower_bound(view.begin(), view.end(), row, less);
    const auto hi = std::upper_bound(lo, view.end(), row, less);
    // With no equal rows, or with row last in natural order (and so after all of them), row goes
    // right after the run.
    if (lo == hi || natural.empty() || natural.back().get() == row)
        return int(hi - view.begin());
    // Among equal keys the natural order decides: the row goes before the first of them that
    // follows it there, as a full sort would put it.
    const std::unordered_set<const DataSetRow*> equal(lo, hi);
    // The scan starts at row in natural order, and the first equal row after it is the one row
    // goes before. For example, with natural order A, R, B and the run [A, B], the scan finds B,
    // so R takes B's place.
    auto it = std::find_if(natural.begin(), natural.end(), [&](const auto& r) { return r.get() == row; });
    for (; it != natural.end(); ++it) {
        if (equal.count(it->get()))
            return int(std::find(lo, hi, it->get()) - view.begin());
    }
    // When none of the equal rows follows row in natural order, row goes at the end of the run.
    return int(hi - view.begin());
}

bool DataSetOrdering::isInPlace(const View& view, int at, const Rows& natural) const {
    const DataSetRow* row = view[std::size_t(at)];
    auto shownBefore = [&](const DataSetRow* a, const DataSetRow* b) {
        const int c = compareKeys(*a, *b);
        return c != 0 ? c < 0 : naturallyBefore(a, b, natural);
    };
    // Both neighbours are checked with the same tie rule as placeOf. The first and last positions
    // have only one neighbour to check.
    return (at == 0 || shownBefore(view[std::size_t(at - 1)], row)) &&
           (at + 1 >= int(view.size()) || shownBefore(row, view[std::size_t(at + 1)]));
}
