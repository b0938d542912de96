/*
 * Builds a search from field names and values, then tests rows against it. The constructor
 * resolves each field to its column index and stores the wanted value once, as text or in the
 * field's storage form, so matches() only compares. firstIn() walks the given rows in order and
 * returns the index of the first one that matches() accepts.
 */
#include "data/DataSetSearch.h"

#include "data/ClientDataSet.h"
#include "data/DataSetStore.h"
#include "utils/QvError.h"

DataSetSearch::DataSetSearch(const ClientDataSet& dataSet, const QString& fields, const QVariantList& values,
                             bool caseInsensitive, bool partialKey)
    : caseSensitivity_(caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive), partialKey_(partialKey) {
    const QStringList names = DataSetOrdering::fieldList(fields);
    if (names.size() != values.size())
        throw QvError(dataSet.described(QStringLiteral("%1 campos e %2 valores na busca.").arg(names.size()).arg(values.size())));
    for (int i = 0; i < names.size(); ++i) {
        const Field* f = dataSet.fieldByName(names.at(i));
        const QVariant& v = values.at(i);
        const bool text = f->type() == FieldType::String || f->type() == FieldType::Memo;
        // Text keeps the given string so that matches() can compare it ignoring case or as a
        // prefix; an invalid text value stays invalid and later stands for NULL.
        wanted_.push_back({std::size_t(f->index()), text, text && v.isValid() ? QVariant(v.toString()) : f->toStorage(v)});
    }
}

bool DataSetSearch::matches(const DataSetRow& row) const {
    for (const Wanted& w : wanted_) {
        const QVariant& have = row.values[w.field];
        if (!have.isValid() || !w.value.isValid()) {
            // A null cell matches only a wanted NULL or a wanted empty text, and a wanted NULL
            // never matches a filled cell. For example, a wanted '' on a text field finds a row
            // whose cell is invalid.
            const bool findsNull = !w.value.isValid() || (w.text && w.value.toString().isEmpty());
            if (have.isValid() || !findsNull)
                return false;
            continue;
        }
        if (!w.text) {
            if (!(have == w.value))
                return false;
            continue;
        }
        // Both sides are text here: the constructor stored the wanted value as a QString, and the
        // cell is read as a QString directly, without conversion.
        const QString& h = *static_cast<const QString*>(have.constData());
        const QString& t = *static_cast<const QString*>(w.value.constData());
        if (!(partialKey_ ? h.startsWith(t, caseSensitivity_) : h.compare(t, caseSensitivity_) == 0))
            return false;
    }
    return true;
}

int DataSetSearch::firstIn(const std::vector<DataSetRow*>& rows) const {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (matches(*rows[r]))
            return int(r);
    }
    return -1;
}
