#include "data/ClientDataSet.h"

#include "data/DataSetStore.h"
#include "data/DisplayFormat.h"
#include "data/ExactDecimal.h"
#include "data/Provider.h"
#include "utils/QvError.h"

#include <QSet>
#include <unordered_set>
#include <algorithm>

namespace {

const QVariant& nullValue() {
    static const QVariant none;
    return none;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a == b;
}

template <typename T>
int compareAs(const QVariant& a, const QVariant& b) {
    const T& x = *static_cast<const T*>(a.constData());
    const T& y = *static_cast<const T*>(b.constData());
    return x < y ? -1 : (y < x ? 1 : 0);
}

QStringList splitFieldList(const QString& fields) {
    QStringList names;
    for (const QString& part : fields.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent), ownStore_(std::make_unique<DataSetStore>()) {
    store_ = ownStore_.get();
}

ClientDataSet::~ClientDataSet() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail) {
            detail->master_.clear();
            detail->attachStore({});
        }
    }
    if (master_) {
        auto& siblings = master_->details_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

Field* ClientDataSet::addField(const QString& name, FieldType type, int size, bool required) {
    if (isActive())
        throw QvError(QStringLiteral("Não é possível alterar os campos de %1 com o conjunto de dados aberto.").arg(objectName()));
    if (findField(name))
        throw QvError(QStringLiteral("Campo '%1' duplicado em %2.").arg(name, objectName()));
    const int index = int(fields_.size());
    fields_.push_back(std::make_unique<Field>(this, index, name, type, size, required));
    fieldIndexByName_.insert(name.toUpper(), index);
    emit fieldsChanged();
    return fields_.back().get();
}

void ClientDataSet::clearFields() {
    if (isActive())
        throw QvError(QStringLiteral("Não é possível alterar os campos de %1 com o conjunto de dados aberto.").arg(objectName()));
    fields_.clear();
    fieldIndexByName_.clear();
    emit fieldsChanged();
}

Field* ClientDataSet::findField(const QString& name) const {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : fields_[std::size_t(i)].get();
}

Field* ClientDataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw QvError(described(QStringLiteral("Campo '%1' não encontrado.").arg(name)));
    return f;
}

int ClientDataSet::fieldIndex(const QString& name) const {
    auto it = fieldIndexByName_.constFind(name.toUpper());
    return it == fieldIndexByName_.constEnd() ? -1 : it.value();
}

QStringList ClientDataSet::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_)
        names << f->name();
    return names;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void ClientDataSet::createDataSet() {
    if (fields_.empty())
        throw QvError(described(QStringLiteral("nenhum campo definido.")));
    if (isNested()) {
        if (!isActive())
            throw QvError(described(QStringLiteral("o conjunto de dados mestre não está aberto.")));
        return;
    }
    discardPending();
    ownStore_->clear();
    store_ = ownStore_.get();
    rebuildSortKeys();
    setState(State::Browse);
    resetView(nullptr);
}

void ClientDataSet::open() {
    if (isActive())
        return;
    if (!provider_)
        throw QvError(described(QStringLiteral("conjunto de dados sem provedor.")));
    provider_->fill(*this);
}

void ClientDataSet::close() {
    if (isNested() || state_ == State::Inactive)
        return;
    discardPending();
    announceReset();
    view_.clear();
    ownStore_->clear();
    current_ = -1;
    eof_ = bof_ = true;
    setState(State::Inactive);
    finishReset();
    syncDetails();
}

bool ClientDataSet::isActive() const { return state_ != State::Inactive; }

void ClientDataSet::emptyDataSet() {
    checkActive();
    discardPending();
    store_->clear();
    resetView(nullptr);
}

void ClientDataSet::beginLoad() {
    if (isNested())
        throw QvError(described(QStringLiteral("um conjunto aninhado segue o seu mestre.")));
    if (fields_.empty())
        throw QvError(described(QStringLiteral("nenhum campo definido.")));
    discardPending();
    announceReset();
    view_.clear();
    current_ = -1;
    ownStore_->clear();
    store_ = ownStore_.get();
    state_ = State::Inactive;
}

void ClientDataSet::addLoadedRow(std::vector<QVariant> storageValues) {
    auto row = newRow();
    storageValues.resize(fields_.size());
    row->values = std::move(storageValues);
    ownStore_->rows.push_back(std::move(row));
}

void ClientDataSet::endLoad() {
    setState(State::Browse);
    try {
        rebuildSortKeys();
    } catch (const QvError&) {
        // An order naming a field the new rows lack: show them unordered, then report it.
        sortKeys_.clear();
        rebuildView(nullptr);
        finishReset();
        syncDetails();
        throw;
    }
    rebuildView(nullptr);
    finishReset();
    syncDetails();
}

// ---------------------------------------------------------------------------------------------
// Navigation

int ClientDataSet::recordCount() const { return isActive() ? int(view_.size()) : 0; }

void ClientDataSet::first() {
    checkActive();
    checkBrowseMode();
    setCurrent(view_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = view_.empty();
}

void ClientDataSet::last() {
    checkActive();
    checkBrowseMode();
    setCurrent(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void ClientDataSet::next() {
    checkActive();
    checkBrowseMode();
    if (current_ + 1 < int(view_.size())) {
        setCurrent(current_ + 1);
        eof_ = false;
    } else {
        eof_ = true;
    }
    bof_ = view_.empty();
}

void ClientDataSet::prior() {
    checkActive();
    checkBrowseMode();
    if (current_ > 0) {
        setCurrent(current_ - 1);
        bof_ = false;
    } else {
        bof_ = true;
    }
    eof_ = view_.empty();
}

void ClientDataSet::moveTo(int row) {
    checkActive();
    checkBrowseMode();
    setCurrent(view_.empty() ? -1 : std::clamp(row, 0, int(view_.size()) - 1));
    eof_ = bof_ = view_.empty();
}

DataRow ClientDataSet::rowAt(int row) const {
    if (row < 0 || row >= int(view_.size()))
        return {};
    return DataRow(this, view_[std::size_t(row)]);
}

DataRow ClientDataSet::currentRecord() const {
    if (state_ == State::Insert)
        return DataRow(this, pending_.get());
    return rowAt(current_);
}

// ---------------------------------------------------------------------------------------------
// Editing

void ClientDataSet::append() { startInsert(false); }

void ClientDataSet::insert() { startInsert(true); }

void ClientDataSet::startInsert(bool beforeCurrent) {
    checkActive();
    checkBrowseMode();
    if (isNested() && store_ == ownStore_.get())
        throw QvError(described(QStringLiteral("o conjunto de dados mestre não tem registro atual.")));
    pending_ = newRow();
    insertAnchor_ = beforeCurrent ? currentRowData() : nullptr;
    setState(State::Insert);
    syncDetails();
}

void ClientDataSet::edit() {
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (view_.empty()) {
        append();
        return;
    }
    editBuffer_ = currentRowData()->values;
    setState(State::Edit);
}

void ClientDataSet::post() {
    if (state_ == State::Insert)
        postInsert();
    else if (state_ == State::Edit)
        postEdit();
}

void ClientDataSet::cancel() {
    if (state_ != State::Insert && state_ != State::Edit)
        return;
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->cancel();
    }
    const bool wasInsert = state_ == State::Insert;
    pending_.reset();
    editBuffer_.clear();
    setState(State::Browse);
    if (wasInsert)
        syncDetails();
}

void ClientDataSet::remove() {
    checkActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw QvError(described(QStringLiteral("não é possível executar esta operação em um conjunto de dados vazio.")));
    if (state_ == State::Edit) {
        editBuffer_.clear();
        setState(State::Browse);
    }
    const int at = current_;
    DataSetRow* row = view_[std::size_t(at)];
    removeFromView(at);
    std::size_t naturalIndex = 0;
    std::unique_ptr<DataSetRow> owned = takeNatural(row, &naturalIndex);
    logDeletion(std::move(owned), naturalIndex);
    const bool wasLast = at >= int(view_.size());
    setCurrent(view_.empty() ? -1 : std::min(at, int(view_.size()) - 1), true);
    bof_ = view_.empty();
    eof_ = view_.empty() || wasLast;
}

void ClientDataSet::removeAll() {
    checkActive();
    discardPending();
    if (view_.empty())
        return;
    auto& rows = store_->rows;
    std::unordered_set<const DataSetRow*> doomed;
    const bool everyRow = view_.size() == rows.size();
    if (!everyRow)
        doomed.insert(view_.begin(), view_.end());
    announceReset();
    std::vector<std::unique_ptr<DataSetRow>> kept;
    kept.reserve(rows.size() - view_.size());
    std::size_t naturalIndex = 0;
    for (auto& row : rows) {
        if (everyRow || doomed.count(row.get()))
            logDeletion(std::move(row), naturalIndex);
        else
            kept.push_back(std::move(row)), ++naturalIndex;
    }
    rows = std::move(kept);
    view_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    finishReset();
    syncDetails();
}

void ClientDataSet::appendRecord(const QVariantList& values) {
    append();
    try {
        for (int i = 0; i < values.size() && i < fieldCount(); ++i)
            setValue(i, values.at(i));
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

QVariant ClientDataSet::value(int fieldIndex) const {
    return fields_.at(std::size_t(fieldIndex))->fromStorage(storedCurrent(fieldIndex));
}

QVariant ClientDataSet::value(const QString& fieldName) const { return value(fieldByName(fieldName)->index()); }

void ClientDataSet::setValue(int fieldIndex, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw QvError(described(QStringLiteral("o conjunto de dados não está em edição ou inserção.")));
    const Field* f = fields_.at(std::size_t(fieldIndex)).get();
    QVariant stored = f->toStorage(value);
    if (state_ == State::Insert)
        pending_->values[std::size_t(fieldIndex)] = std::move(stored);
    else
        editBuffer_[std::size_t(fieldIndex)] = std::move(stored);
}

void ClientDataSet::setValue(const QString& fieldName, const QVariant& value) {
    setValue(fieldByName(fieldName)->index(), value);
}

const QVariant& ClientDataSet::storedCurrent(int fieldIndex) const {
    if (state_ == State::Insert)
        return pending_->values.at(std::size_t(fieldIndex));
    if (state_ == State::Edit)
        return editBuffer_.at(std::size_t(fieldIndex));
    const DataSetRow* row = currentRowData();
    if (!row || fieldIndex < 0 || std::size_t(fieldIndex) >= row->values.size())
        return nullValue();
    return row->values[std::size_t(fieldIndex)];
}

void ClientDataSet::postInsert() {
    postDetails();
    checkRequired(pending_->values);
    DataSetRow* row = pending_.get();
    auto& rows = store_->rows;
    auto anchor = insertAnchor_ ? std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == insertAnchor_; })
                                : rows.end();
    rows.insert(anchor, std::move(pending_));
    if (logChanges_) {
        row->status = DataSetRow::Status::Inserted;
        row->changeSeq = store_->nextChangeSeq++;
        ++store_->changedRows;
    }
    setState(State::Browse);
    if (!passesFilter(row)) {
        insertAnchor_ = nullptr;
        setCurrent(current_, true);
        return;
    }
    int at = int(view_.size());
    if (!sortKeys_.empty())
        at = placeInView(row);
    else if (insertAnchor_ && current_ >= 0)
        at = current_;
    insertAnchor_ = nullptr;
    insertIntoView(at, row);
    setCurrent(at, true);
    eof_ = bof_ = false;
}

void ClientDataSet::postEdit() {
    postDetails();
    checkRequired(editBuffer_);
    DataSetRow* row = currentRowData();
    std::vector<QVariant> after = std::move(editBuffer_);
    editBuffer_.clear();
    setState(State::Browse);
    bool changed = false;
    for (std::size_t i = 0; i < after.size() && !changed; ++i)
        changed = !sameValue(after[i], row->values[i]);
    if (!changed)
        return;
    std::vector<QVariant> before = std::move(row->values);
    row->values = std::move(after);
    if (logChanges_ && row->status == DataSetRow::Status::Unmodified) {
        row->status = DataSetRow::Status::Modified;
        row->original = std::make_unique<std::vector<QVariant>>(std::move(before));
        row->changeSeq = store_->nextChangeSeq++;
        ++store_->changedRows;
    }
    repositionCurrent();
}

void ClientDataSet::repositionCurrent() {
    const int at = current_;
    DataSetRow* row = view_[std::size_t(at)];
    if (sortKeys_.empty() && !filtered_) {
        notifyRowChanged(at);
        return;
    }
    if (!passesFilter(row)) {
        removeFromView(at);
        setCurrent(view_.empty() ? -1 : std::min(at, int(view_.size()) - 1), true);
        return;
    }
    if (sortKeys_.empty()) {
        notifyRowChanged(at);
        return;
    }
    const bool inPlace = (at == 0 || compareRows(view_[std::size_t(at - 1)], row) <= 0) &&
                         (at + 1 >= int(view_.size()) || compareRows(row, view_[std::size_t(at + 1)]) < 0);
    if (inPlace) {
        notifyRowChanged(at);
        return;
    }
    removeFromView(at);
    const int to = placeInView(row);
    insertIntoView(to, row);
    setCurrent(to, true);
}

void ClientDataSet::postDetails() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->post();
    }
}

void ClientDataSet::checkRequired(const std::vector<QVariant>& values) const {
    for (const auto& f : fields_) {
        if (f->required() && f->type() != FieldType::DataSet && !values[std::size_t(f->index())].isValid())
            throw QvError(QStringLiteral("Campo '%1' deve ter um valor.").arg(f->displayLabel()));
    }
}

void ClientDataSet::logDeletion(std::unique_ptr<DataSetRow> row, std::size_t naturalIndex) {
    if (row->status != DataSetRow::Status::Unmodified)
        --store_->changedRows;
    if (!logChanges_ || row->status == DataSetRow::Status::Inserted)
        return;
    if (row->original) {
        row->values = std::move(*row->original);
        row->original.reset();
    }
    row->status = DataSetRow::Status::Unmodified;
    row->changeSeq = store_->nextChangeSeq++;
    store_->deleted.push_back({std::move(row), naturalIndex});
}

std::unique_ptr<DataSetRow> ClientDataSet::takeNatural(DataSetRow* row, std::size_t* naturalIndex) {
    auto& rows = store_->rows;
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == row; });
    *naturalIndex = std::size_t(it - rows.begin());
    std::unique_ptr<DataSetRow> owned = std::move(*it);
    rows.erase(it);
    return owned;
}

// ---------------------------------------------------------------------------------------------
// Change log

int ClientDataSet::changeCount() const {
    if (!isActive())
        return 0;
    return store_->changedRows + int(store_->deleted.size());
}

std::vector<DeltaRecord> ClientDataSet::delta() const {
    std::vector<std::pair<quint64, DeltaRecord>> entries;
    if (!isActive())
        return {};
    for (const auto& row : store_->rows) {
        if (row->status == DataSetRow::Status::Inserted)
            entries.emplace_back(row->changeSeq, deltaOf(*row, DeltaRecord::Kind::Insert));
        else if (row->status == DataSetRow::Status::Modified)
            entries.emplace_back(row->changeSeq, deltaOf(*row, DeltaRecord::Kind::Modify));
    }
    for (const DeletedRow& gone : store_->deleted)
        entries.emplace_back(gone.row->changeSeq, deltaOf(*gone.row, DeltaRecord::Kind::Delete));
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DeltaRecord> result;
    result.reserve(entries.size());
    for (auto& entry : entries)
        result.push_back(std::move(entry.second));
    return result;
}

DeltaRecord ClientDataSet::deltaOf(const DataSetRow& row, DeltaRecord::Kind kind) const {
    const std::size_t n = fields_.size();
    QStringList names;
    std::vector<FieldType> types;
    std::vector<ProviderFlags> flags;
    types.reserve(n);
    flags.reserve(n);
    for (const auto& f : fields_) {
        names << f->name();
        types.push_back(f->type());
        flags.push_back(f->providerFlags());
    }
    std::vector<QVariant> none(n);
    auto external = [&](const std::vector<QVariant>& stored) {
        std::vector<QVariant> values(n);
        for (std::size_t i = 0; i < n && i < stored.size(); ++i) {
            if (fields_[i]->type() != FieldType::DataSet)
                values[i] = fields_[i]->fromStorage(stored[i]);
        }
        return values;
    };
    switch (kind) {
    case DeltaRecord::Kind::Insert:
        return DeltaRecord(kind, row.id, names, std::move(types), std::move(flags), std::move(none), external(row.values));
    case DeltaRecord::Kind::Modify:
        return DeltaRecord(kind, row.id, names, std::move(types), std::move(flags), external(*row.original),
                           external(row.values));
    case DeltaRecord::Kind::Delete:
        break;
    }
    return DeltaRecord(kind, row.id, names, std::move(types), std::move(flags), external(row.values), std::move(none));
}

void ClientDataSet::mergeChangeLog() {
    if (!isActive())
        return;
    for (const auto& row : store_->rows)
        markMerged(*row);
    store_->deleted.clear();
    store_->changedRows = 0;
}

void ClientDataSet::mergeChanges(const std::vector<quint64>& rowIds) {
    if (!isActive() || rowIds.empty())
        return;
    const QSet<quint64> ids(rowIds.begin(), rowIds.end());
    for (const auto& row : store_->rows) {
        if (row->status != DataSetRow::Status::Unmodified && ids.contains(row->id)) {
            markMerged(*row);
            --store_->changedRows;
        }
    }
    auto& deleted = store_->deleted;
    deleted.erase(std::remove_if(deleted.begin(), deleted.end(), [&](const DeletedRow& d) { return ids.contains(d.row->id); }),
                  deleted.end());
}

void ClientDataSet::markMerged(DataSetRow& row) {
    row.status = DataSetRow::Status::Unmodified;
    row.original.reset();
    row.changeSeq = 0;
}

void ClientDataSet::cancelUpdates() {
    if (!isActive())
        return;
    discardPending();
    DataSetRow* keep = currentRowData();
    auto& rows = store_->rows;
    for (auto& row : rows) {
        if (row->status == DataSetRow::Status::Modified)
            row->values = std::move(*row->original);
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const auto& r) {
                                  if (r.get() == keep && r->status == DataSetRow::Status::Inserted)
                                      keep = nullptr;
                                  return r->status == DataSetRow::Status::Inserted;
                              }),
               rows.end());
    for (auto it = store_->deleted.rbegin(); it != store_->deleted.rend(); ++it) {
        const std::size_t at = std::min(it->naturalIndex, rows.size());
        rows.insert(rows.begin() + std::ptrdiff_t(at), std::move(it->row));
    }
    store_->deleted.clear();
    for (auto& row : rows)
        markMerged(*row);
    store_->changedRows = 0;
    resetView(keep);
}

// ---------------------------------------------------------------------------------------------
// Provider

void ClientDataSet::setProvider(Provider* provider) { provider_ = provider; }

Provider* ClientDataSet::provider() const { return provider_; }

int ClientDataSet::applyUpdates(int maxErrors) {
    if (!provider_)
        throw QvError(described(QStringLiteral("conjunto de dados sem provedor.")));
    return provider_->applyUpdates(*this, maxErrors);
}

// ---------------------------------------------------------------------------------------------
// Order

void ClientDataSet::setIndexFieldNames(const QString& fields) {
    if (isActive())
        checkBrowseMode();
    indexFieldNames_ = fields;
    indexName_.clear();
    applyOrder();
}

QString ClientDataSet::indexFieldNames() const { return indexName_.isEmpty() ? indexFieldNames_ : QString(); }

void ClientDataSet::addIndex(const QString& name, const QString& fields, IndexOptions options) {
    if (name.trimmed().isEmpty())
        throw QvError(described(QStringLiteral("índice sem nome.")));
    auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](const IndexDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    const IndexDef def{name, splitFieldList(fields), options};
    if (it != indexDefs_.end())
        *it = def;
    else
        indexDefs_.push_back(def);
    if (indexName_.compare(name, Qt::CaseInsensitive) == 0)
        applyOrder();
}

void ClientDataSet::deleteIndex(const QString& name) {
    indexDefs_.erase(std::remove_if(indexDefs_.begin(), indexDefs_.end(),
                                    [&](const IndexDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; }),
                     indexDefs_.end());
    if (!indexName_.isEmpty() && indexName_.compare(name, Qt::CaseInsensitive) == 0) {
        indexName_.clear();
        applyOrder();
    }
}

void ClientDataSet::clearIndexDefs() {
    indexDefs_.clear();
    if (!indexName_.isEmpty()) {
        indexName_.clear();
        applyOrder();
    }
}

QStringList ClientDataSet::indexNames() const {
    QStringList names;
    for (const IndexDef& d : indexDefs_)
        names << d.name;
    return names;
}

void ClientDataSet::setIndexName(const QString& name) {
    if (!name.isEmpty() && !findIndex(name))
        throw QvError(described(QStringLiteral("índice '%1' não encontrado.").arg(name)));
    if (isActive())
        checkBrowseMode();
    indexName_ = name;
    indexFieldNames_.clear();
    applyOrder();
}

const ClientDataSet::IndexDef* ClientDataSet::findIndex(const QString& name) const {
    for (const IndexDef& d : indexDefs_) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

void ClientDataSet::applyOrder() {
    // Field lists are checked against the fields when the dataset is (or becomes) active: a
    // provider adds the fields only when it fills.
    if (!isActive())
        return;
    rebuildSortKeys();
    resetView(currentRowData());
}

void ClientDataSet::rebuildSortKeys() {
    sortKeys_.clear();
    QStringList names = splitFieldList(indexFieldNames_);
    IndexOptions options;
    if (!indexName_.isEmpty()) {
        const IndexDef* def = findIndex(indexName_);
        if (!def)
            return;
        names = def->fields;
        options = def->options;
    }
    std::vector<SortKey> keys;
    for (const QString& name : names) {
        const Field* f = fieldByName(name);
        if (f->type() == FieldType::Blob || f->type() == FieldType::DataSet || f->type() == FieldType::Memo)
            throw QvError(described(QStringLiteral("o campo '%1' não pode ser usado em um índice.").arg(f->name())));
        keys.push_back({f->index(), f->type(), options.testFlag(Descending), options.testFlag(CaseInsensitive)});
    }
    sortKeys_ = std::move(keys);
}

int ClientDataSet::compareValues(const QVariant& a, const QVariant& b, const SortKey& key) {
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    switch (key.type) {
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
                          ->compare(*static_cast<const QString*>(b.constData()),
                                    key.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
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
    return 0;
}

int ClientDataSet::compareRows(const DataSetRow* a, const DataSetRow* b) const {
    for (const SortKey& key : sortKeys_) {
        const std::size_t i = std::size_t(key.field);
        int c = compareValues(a->values[i], b->values[i], key);
        if (c != 0)
            return key.descending ? -c : c;
    }
    return 0;
}

int ClientDataSet::placeInView(const DataSetRow* row) const {
    auto it = std::upper_bound(view_.begin(), view_.end(), row,
                               [this](const DataSetRow* x, const DataSetRow* y) { return compareRows(x, y) < 0; });
    return int(it - view_.begin());
}

// ---------------------------------------------------------------------------------------------
// Search and filter

bool ClientDataSet::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    checkActive();
    const QStringList names = splitFieldList(fields);
    if (names.size() != values.size())
        throw QvError(described(QStringLiteral("%1 campos e %2 valores na busca.").arg(names.size()).arg(values.size())));
    std::vector<const Field*> searched;
    std::vector<QVariant> wanted;
    for (int i = 0; i < names.size(); ++i) {
        const Field* f = fieldByName(names.at(i));
        searched.push_back(f);
        const bool text = f->type() == FieldType::String || f->type() == FieldType::Memo;
        wanted.push_back(text && values.at(i).isValid() ? QVariant(values.at(i).toString()) : f->toStorage(values.at(i)));
    }
    for (std::size_t r = 0; r < view_.size(); ++r) {
        if (rowMatches(*view_[r], searched, wanted, options)) {
            checkBrowseMode();
            setCurrent(int(r));
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

bool ClientDataSet::locate(const QString& field, const QVariant& value, LocateOptions options) {
    return locate(field, QVariantList{value}, options);
}

bool ClientDataSet::rowMatches(const DataSetRow& row, const std::vector<const Field*>& fields,
                               const std::vector<QVariant>& wanted, LocateOptions options) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QVariant& have = row.values[std::size_t(fields[i]->index())];
        const QVariant& want = wanted[i];
        const bool text = fields[i]->type() == FieldType::String || fields[i]->type() == FieldType::Memo;
        if (!have.isValid() || !want.isValid()) {
            // An empty search text finds an empty (null) text, as an edit hands it over.
            const bool emptyText = text && (!want.isValid() || want.toString().isEmpty());
            if (have.isValid() || !(emptyText || !want.isValid()))
                return false;
            continue;
        }
        if (!text) {
            if (!(have == want))
                return false;
            continue;
        }
        const QString& h = *static_cast<const QString*>(have.constData());
        const QString w = want.toString();
        const Qt::CaseSensitivity cs = options.testFlag(LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const bool ok = options.testFlag(LocatePartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
        if (!ok)
            return false;
    }
    return true;
}

void ClientDataSet::setFilter(FilterPredicate predicate) {
    filter_ = std::move(predicate);
    if (filtered_)
        refreshFilter();
}

void ClientDataSet::setFiltered(bool on) {
    if (filtered_ == on)
        return;
    filtered_ = on;
    refreshFilter();
}

void ClientDataSet::refreshFilter() {
    if (!isActive())
        return;
    checkBrowseMode();
    resetView(currentRowData());
}

bool ClientDataSet::passesFilter(const DataSetRow* row) const {
    return !filtered_ || !filter_ || filter_(DataRow(this, row));
}

// ---------------------------------------------------------------------------------------------
// Nested datasets

void ClientDataSet::setDataSetField(ClientDataSet* master, const QString& fieldName) {
    if (master_) {
        auto& siblings = master_->details_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    master_ = master;
    masterField_ = -1;
    if (master) {
        const Field* f = master->fieldByName(fieldName);
        if (f->type() != FieldType::DataSet)
            throw QvError(master->described(QStringLiteral("o campo '%1' não é um conjunto de dados aninhado.").arg(fieldName)));
        masterField_ = f->index();
        master->details_.push_back(this);
    }
    attachStore(master ? master->nestedStoreFor(masterField_) : std::shared_ptr<DataSetStore>());
}

Field* ClientDataSet::dataSetField() const {
    return master_ && masterField_ >= 0 ? master_->field(masterField_) : nullptr;
}

ClientDataSet* ClientDataSet::detailOf(int fieldIndex) const {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail && detail->masterField_ == fieldIndex)
            return detail;
    }
    return nullptr;
}

std::shared_ptr<DataSetStore> ClientDataSet::nestedStoreFor(int fieldIndex) {
    if (!isActive())
        return {};
    DataSetRow* row = state_ == State::Insert ? pending_.get() : currentRowData();
    if (!row)
        return {};
    if (row->nested.size() <= std::size_t(fieldIndex))
        row->nested.resize(fields_.size());
    auto& slot = row->nested[std::size_t(fieldIndex)];
    if (!slot)
        slot = std::make_shared<DataSetStore>();
    return slot;
}

void ClientDataSet::attachStore(std::shared_ptr<DataSetStore> store) {
    discardPending();
    const bool active = master_ && master_->isActive();
    heldStore_ = std::move(store);
    ownStore_->clear();
    store_ = heldStore_ ? heldStore_.get() : ownStore_.get();
    if (active && !fields_.empty()) {
        if (state_ == State::Inactive)
            rebuildSortKeys();
        setState(State::Browse);
    } else {
        setState(State::Inactive);
    }
    resetView(nullptr);
    syncDetails();
}

void ClientDataSet::syncDetails() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->attachStore(nestedStoreFor(detail->masterField_));
    }
}

// ---------------------------------------------------------------------------------------------
// Display controls and notifications

void ClientDataSet::disableControls() { ++disableCount_; }

void ClientDataSet::enableControls() {
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0)
        return;
    if (resetPending_) {
        resetPending_ = false;
        currentPending_ = false;
        emit dataAboutToBeReset();
        emit dataReset();
        emit currentRowChanged(current_);
    } else if (currentPending_) {
        currentPending_ = false;
        emit currentRowChanged(current_);
    }
}

void ClientDataSet::announceReset() {
    if (signalsOn())
        emit dataAboutToBeReset();
    else
        resetPending_ = true;
}

void ClientDataSet::finishReset() {
    if (!signalsOn())
        return;
    emit dataReset();
    emit currentRowChanged(current_);
}

void ClientDataSet::resetView(DataSetRow* keep) {
    announceReset();
    rebuildView(keep);
    finishReset();
    syncDetails();
}

void ClientDataSet::rebuildView(DataSetRow* keep) {
    view_.clear();
    view_.reserve(store_->rows.size());
    for (const auto& row : store_->rows) {
        if (passesFilter(row.get()))
            view_.push_back(row.get());
    }
    if (!sortKeys_.empty())
        std::stable_sort(view_.begin(), view_.end(), [this](const DataSetRow* a, const DataSetRow* b) { return compareRows(a, b) < 0; });
    current_ = view_.empty() ? -1 : 0;
    if (keep) {
        auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end())
            current_ = int(it - view_.begin());
    }
    eof_ = bof_ = view_.empty();
}

void ClientDataSet::insertIntoView(int at, DataSetRow* row) {
    if (signalsOn())
        emit rowsAboutToBeInserted(at, at);
    else
        resetPending_ = true;
    view_.insert(view_.begin() + at, row);
    if (current_ >= at)
        ++current_;
    if (signalsOn())
        emit rowsInserted(at, at);
}

void ClientDataSet::removeFromView(int at) {
    if (signalsOn())
        emit rowsAboutToBeRemoved(at, at);
    else
        resetPending_ = true;
    view_.erase(view_.begin() + at);
    if (current_ > at || current_ >= int(view_.size()))
        --current_;
    if (signalsOn())
        emit rowsRemoved(at, at);
}

void ClientDataSet::notifyRowChanged(int row) {
    if (signalsOn())
        emit rowChanged(row);
    else
        resetPending_ = true;
}

void ClientDataSet::setCurrent(int row, bool force) {
    if (row == current_ && !force)
        return;
    current_ = row;
    if (signalsOn())
        emit currentRowChanged(current_);
    else
        currentPending_ = true;
    syncDetails();
}

void ClientDataSet::setState(State state) {
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}

// ---------------------------------------------------------------------------------------------
// Helpers

QString ClientDataSet::described(const QString& text) const {
    if (objectName().isEmpty())
        return text.left(1).toUpper() + text.mid(1);
    return objectName() + QStringLiteral(": ") + text;
}

void ClientDataSet::checkActive() const {
    if (!isActive())
        throw QvError(described(QStringLiteral("o conjunto de dados está fechado.")));
}

void ClientDataSet::checkBrowseMode() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->checkBrowseMode();
    }
    post();
}

void ClientDataSet::discardPending() {
    pending_.reset();
    editBuffer_.clear();
    insertAnchor_ = nullptr;
    if (state_ == State::Insert || state_ == State::Edit)
        setState(State::Browse);
}

DataSetRow* ClientDataSet::currentRowData() const {
    return current_ >= 0 && current_ < int(view_.size()) ? view_[std::size_t(current_)] : nullptr;
}

std::unique_ptr<DataSetRow> ClientDataSet::newRow() {
    auto row = std::make_unique<DataSetRow>();
    row->id = nextRowId_++;
    row->values.resize(fields_.size());
    return row;
}

// ---------------------------------------------------------------------------------------------
// DataRow

QVariant DataRow::value(int fieldIndex) const {
    if (!isValid())
        return {};
    return dataSet_->field(fieldIndex)->fromStorage(row_->values.at(std::size_t(fieldIndex)));
}

QVariant DataRow::value(const QString& fieldName) const {
    if (!isValid())
        return {};
    return value(dataSet_->fieldByName(fieldName)->index());
}

QString DataRow::displayText(int fieldIndex) const {
    if (!isValid())
        return {};
    const Field* f = dataSet_->field(fieldIndex);
    const QVariant& stored = row_->values.at(std::size_t(fieldIndex));
    if (f->type() == FieldType::Numeric && stored.isValid())
        return DisplayFormat::formatDecimal(stored.toLongLong(), f->scale(), f->displayFormat());
    return DisplayFormat::format(stored, f->type(), f->scale(), f->displayFormat());
}
