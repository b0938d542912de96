/*
 * Keeps a dataset's rows in a store, either its own store or one held in a master row's nested
 * slot, and shows them through a view holding the live rows that pass the filter, sorted by the
 * current order. The state moves between Inactive, Browse, Insert and Edit. An insert builds a
 * separate pending row and an edit copies the values into a buffer, so stored rows change only on
 * post, and each post goes through the change log when logChanges_ is set. Every change of the
 * current row calls syncDetails, which re-points each detail dataset at the nested store of the
 * new current row. Fields must be defined while the dataset is inactive, and a load runs
 * startLoad, then loadRow, then finishLoad or abandonLoad.
 */
#include "data/ClientDataSet.h"

#include "data/DataSetSearch.h"
#include "data/DataSetStore.h"
#include "data/DisplayFormat.h"
#include "data/ExactDecimal.h"
#include "data/Provider.h"
#include "utils/QvError.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A single invalid value handed back by reference when there is no row to read; being static, the
// reference outlives the call.
const QVariant& nullValue() {
    static const QVariant none;
    return none;
}

// Two null values count as equal, and a null never equals a non-null, so null versus 0 differs;
// postEdit uses this to skip posts that change nothing.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a == b;
}

} // namespace

// store_ points at ownStore_ except while a nested dataset is attached to a master row's store
// through attachStore.
ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent), ownStore_(std::make_unique<DataSetStore>()) {
    store_ = ownStore_.get();
}

// Each surviving detail loses its master and falls back to its own store; with no master,
// attachStore leaves it Inactive. Then this dataset removes itself from its master's list. Details
// already destroyed show up as null QPointers and are skipped.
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
    // Fields are frozen while active because every row's value vector is sized to the field count
    // when the row is made.
    if (isActive())
        throw QvError(QStringLiteral("Não é possível alterar os campos de %1 com o conjunto de dados aberto.").arg(objectName()));
    if (findField(name))
        throw QvError(QStringLiteral("Campo '%1' duplicado em %2.").arg(name, objectName()));
    // A field's index is its position. The name map is keyed in upper case, so lookups and the
    // duplicate check ignore case: "Nome" and "NOME" clash.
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

// Returns -1 for an unknown name; findField turns that into null and fieldByName into an error.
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
    // A nested dataset gets its rows from the master row, so creating it only checks that
    // attachStore has made it active.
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
    // The order is resolved before the state turns Browse, so a field list naming an unknown field
    // throws while the dataset is still in its old state.
    ordering_.resolve(*this);
    setState(State::Browse);
    resetView(nullptr);
}

// A no-op when already active; filling is entirely the provider's job.
void ClientDataSet::open() {
    if (isActive())
        return;
    if (!provider_)
        throw QvError(described(QStringLiteral("conjunto de dados sem provedor.")));
    provider_->fill(*this);
}

// A nested dataset opens and closes with its master, so close ignores it. The state turns Inactive
// before the reset finishes, and the final syncDetails detaches the details because nestedStoreFor
// gives nothing while inactive.
void ClientDataSet::close() {
    if (isNested() || state_ == State::Inactive)
        return;
    discardPending();
    view_.announceReset();
    view_.clear();
    ownStore_->clear();
    setState(State::Inactive);
    view_.finishReset();
    syncDetails();
}

bool ClientDataSet::isActive() const { return state_ != State::Inactive; }

// For a nested dataset store_ is the master row's nested store, so this empties that row's
// children.
void ClientDataSet::emptyDataSet() {
    checkActive();
    discardPending();
    store_->clear();
    resetView(nullptr);
}

// The Key argument limits who may call this. The dataset stays Inactive with a view reset
// announced but not finished, so finishLoad or abandonLoad must follow. Loaded rows go straight
// into ownStore_ and are never written to the change log.
DataSetLoader ClientDataSet::startLoad(DataSetLoader::Key) {
    if (isNested())
        throw QvError(described(QStringLiteral("um conjunto aninhado segue o seu mestre.")));
    if (fields_.empty())
        throw QvError(described(QStringLiteral("nenhum campo definido.")));
    discardPending();
    view_.announceReset();
    view_.clear();
    ownStore_->clear();
    store_ = ownStore_.get();
    setState(State::Inactive);
    return DataSetLoader(*this);
}

void ClientDataSet::loadReserve(std::size_t rows) { ownStore_->rows.reserve(rows); }

// newRow gives the row a fresh id and resizes its values to the field count. With 3 fields, 2
// values leave the third null and 5 values are cut to 3.
void ClientDataSet::loadRow(std::vector<QVariant> values) { ownStore_->rows.push_back(newRow(std::move(values))); }

// The state turns Browse first so resolve and rebuildView see an active dataset. The view's reset
// is always finished, even when the order fails.
void ClientDataSet::finishLoad() {
    setState(State::Browse);
    try {
        ordering_.resolve(*this);
    } catch (const QvError&) {
        // An order naming a field the new rows lack: show them unordered, then report it.
        rebuildView(nullptr);
        view_.finishReset();
        syncDetails();
        throw;
    }
    rebuildView(nullptr);
    view_.finishReset();
    syncDetails();
}

// The state stays Inactive as startLoad left it; only the reset bracket is closed.
void ClientDataSet::abandonLoad() {
    ownStore_->clear();
    view_.finishReset();
    syncDetails();
}

// ---------------------------------------------------------------------------------------------
// Navigation

int ClientDataSet::recordCount() const { return isActive() ? view_.count() : 0; }

void ClientDataSet::first() { move(&DataSetView::first); }

void ClientDataSet::last() { move(&DataSetView::last); }

void ClientDataSet::next() { move(&DataSetView::next); }

void ClientDataSet::prior() { move(&DataSetView::prior); }

// checkBrowseMode posts any pending edit first, details included. The details re-sync only when
// the view reports that the current row moved.
void ClientDataSet::moveTo(int row) {
    checkActive();
    checkBrowseMode();
    if (view_.moveTo(row))
        syncDetails();
}

// Shared by first, last, next and prior; step is the DataSetView method to run.
void ClientDataSet::move(bool (DataSetView::*step)()) {
    checkActive();
    checkBrowseMode();
    if ((view_.*step)())
        syncDetails();
}

// An out-of-range row gives an invalid DataRow rather than throwing.
DataRow ClientDataSet::rowAt(int row) const {
    const DataSetRow* shown = view_.at(row);
    return shown ? DataRow(this, shown) : DataRow();
}

// During an insert the pending row is not in the view yet, so it is returned directly.
DataRow ClientDataSet::currentRecord() const {
    if (state_ == State::Insert)
        return DataRow(this, pending_.get());
    return rowAt(view_.current());
}

// ---------------------------------------------------------------------------------------------
// Editing

void ClientDataSet::append() { startInsert(false); }

void ClientDataSet::insert() { startInsert(true); }

// A nested dataset still on its own store has no master row to hold new rows, and that is what
// this check catches. insertAnchor_ is the current row for insert and null for append. syncDetails
// then attaches the details to the pending row's nested store.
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

// Editing an empty view starts an append instead. The values are copied into the buffer, so cancel
// leaves the row as it was.
void ClientDataSet::edit() {
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (view_.isEmpty()) {
        append();
        return;
    }
    editBuffer_ = currentRowData()->values;
    setState(State::Edit);
}

// In Browse or Inactive this does nothing.
void ClientDataSet::post() {
    if (state_ == State::Insert)
        postInsert();
    else if (state_ == State::Edit)
        postEdit();
}

// Details are cancelled first because their pending rows hang under this one. Only a cancelled
// insert re-syncs them, since the pending row whose nested store they used is gone.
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

// An insert is cancelled and an edit is dropped, never posted. wasLast is measured after the row
// leaves the view. With 3 rows and at = 2, count becomes 2, so wasLast is true and the view is
// marked at its end.
void ClientDataSet::remove() {
    checkActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (view_.isEmpty())
        throw QvError(described(QStringLiteral("não é possível executar esta operação em um conjunto de dados vazio.")));
    if (state_ == State::Edit) {
        editBuffer_.clear();
        setState(State::Browse);
    }
    const int at = view_.current();
    const DataSetRow* row = view_.at(at);
    view_.remove(at);
    store_->log.recordDeletes(store_->rows, [row](const DataSetRow& r) { return &r == row; }, logChanges_);
    const bool wasLast = at >= view_.count();
    setCurrent(view_.nearest(at), true);
    view_.setEdges(view_.isEmpty(), view_.isEmpty() || wasLast);
}

// Only rows visible in the view are deleted. When the view holds every live row, no set is built
// and every row matches. With a filter showing 3 of 10 rows, only those 3 are deleted.
void ClientDataSet::removeAll() {
    checkActive();
    discardPending();
    if (view_.isEmpty())
        return;
    std::unordered_set<const DataSetRow*> doomed;
    const bool everyRow = std::size_t(view_.count()) == store_->liveCount();
    if (!everyRow)
        doomed.insert(view_.rows().begin(), view_.rows().end());
    view_.announceReset();
    store_->log.recordDeletes(store_->rows, [&](const DataSetRow& r) { return everyRow || doomed.count(&r) > 0; }, logChanges_);
    view_.clear();
    view_.finishReset();
    syncDetails();
}

// Values beyond the field count are ignored and missing ones stay null. Any failure, including a
// failed required check, cancels the insert before rethrowing.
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

// fields_.at throws std::out_of_range for a bad index; the stored form is converted through
// Field::fromStorage.
QVariant ClientDataSet::value(int fieldIndex) const {
    return fields_.at(std::size_t(fieldIndex))->fromStorage(storedCurrent(fieldIndex));
}

QVariant ClientDataSet::value(const QString& fieldName) const { return value(fieldByName(fieldName)->index()); }

// The value is converted to storage form here, but only the pending row or the edit buffer changes
// until post.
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

// Reads the pending row in Insert, the buffer in Edit and the view's current row otherwise. A
// missing row or an index outside the row gives null.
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

// Details post first. A failed required check throws with the insert still pending. The raw
// pointer is taken before pending_ is moved into the store, where the row goes before the anchor
// or at the end.
void ClientDataSet::postInsert() {
    postDetails();
    checkRequired(pending_->values);
    DataSetRow* row = pending_.get();
    auto& rows = store_->rows;
    auto anchor = insertAnchor_ ? std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == insertAnchor_; })
                                : rows.end();
    rows.insert(anchor, std::move(pending_));
    if (logChanges_)
        store_->log.recordInsert(*row);
    setState(State::Browse);
    // A row the filter rejects stays stored and logged but is not shown; current is re-set with
    // force.
    if (!passesFilter(row)) {
        insertAnchor_ = nullptr;
        setCurrent(view_.current(), true);
        return;
    }
    // Where the row lands in the view: its sorted place when ordered, the current position when
    // inserted before a row, otherwise the end.
    int at = view_.count();
    if (ordering_.isOrdered())
        at = ordering_.placeOf(view_.rows(), row, store_->rows);
    else if (insertAnchor_ && view_.current() >= 0)
        at = view_.current();
    insertAnchor_ = nullptr;
    view_.insert(at, row);
    setCurrent(at, true);
    view_.setEdges(false, false);
}

void ClientDataSet::postEdit() {
    postDetails();
    checkRequired(editBuffer_);
    DataSetRow* row = currentRowData();
    // A moved-from vector has unspecified contents, so the buffer is cleared explicitly.
    std::vector<QVariant> after = std::move(editBuffer_);
    editBuffer_.clear();
    setState(State::Browse);
    // If no value changed, nothing is logged and the view is left untouched.
    bool changed = false;
    for (std::size_t i = 0; i < after.size() && !changed; ++i)
        changed = !sameValue(after[i], row->values[i]);
    if (!changed)
        return;
    // The old values go to the log so the change can be reverted or reported in delta.
    std::vector<QVariant> before = std::move(row->values);
    row->values = std::move(after);
    if (logChanges_)
        store_->log.recordEdit(*row, std::move(before));
    repositionCurrent();
}

// An edited row may now fail the filter and leave the view, or break the order and move. With rows
// ordered by name A, C, E, editing C to Z removes it and reinserts it where placeOf puts it,
// giving A, E, Z.
void ClientDataSet::repositionCurrent() {
    const int at = view_.current();
    DataSetRow* row = view_.at(at);
    if (filtered_ && !passesFilter(row)) {
        view_.remove(at);
        setCurrent(view_.nearest(at), true);
        return;
    }
    if (!ordering_.isOrdered() || ordering_.isInPlace(view_.rows(), at, store_->rows)) {
        view_.changed(at);
        return;
    }
    view_.remove(at);
    const int to = ordering_.placeOf(view_.rows(), row, store_->rows);
    view_.insert(to, row);
    setCurrent(to, true);
}

void ClientDataSet::postDetails() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->post();
    }
}

// DataSet fields are exempt because their content lives in nested stores, not in the value.
void ClientDataSet::checkRequired(const std::vector<QVariant>& values) const {
    for (const auto& f : fields_) {
        if (f->required() && f->type() != FieldType::DataSet && !values[std::size_t(f->index())].isValid())
            throw QvError(QStringLiteral("Campo '%1' deve ter um valor.").arg(f->displayLabel()));
    }
}

// ---------------------------------------------------------------------------------------------
// Change log

int ClientDataSet::changeCount() const { return isActive() ? store_->log.changeCount() : 0; }

std::vector<DeltaRecord> ClientDataSet::delta() const {
    if (!isActive())
        return {};
    return store_->log.delta(store_->rows, *this);
}

void ClientDataSet::mergeChangeLog() {
    if (isActive())
        store_->log.merge(store_->rows);
}

// Merges only the rows with these ids; mergeChangeLog merges all.
void ClientDataSet::mergeChanges(const std::vector<quint64>& rowIds) {
    if (isActive())
        store_->log.merge(store_->rows, rowIds);
}

// The row to keep current is chosen before revert changes the rows; a row marked Inserted is never
// chosen.
void ClientDataSet::cancelUpdates() {
    if (!isActive())
        return;
    discardPending();
    DataSetRow* keep = currentRowData();
    if (keep && keep->status == DataSetRow::Status::Inserted)
        keep = nullptr;
    store_->log.revert(store_->rows);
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
    // Changing the order while active posts any pending edit first.
    if (isActive())
        checkBrowseMode();
    ordering_.setIndexFieldNames(fields);
    applyOrder();
}

QString ClientDataSet::indexFieldNames() const { return ordering_.indexFieldNames(); }

void ClientDataSet::addIndex(const QString& name, const QString& fields, IndexOptions options) {
    if (name.trimmed().isEmpty())
        throw QvError(described(QStringLiteral("índice sem nome.")));
    // The view is rebuilt only when addIndex reports a change; deleteIndex and clearIndexDefs
    // follow the same rule.
    if (ordering_.addIndex({name, DataSetOrdering::fieldList(fields), options.testFlag(Descending), options.testFlag(CaseInsensitive)}))
        applyOrder();
}

void ClientDataSet::deleteIndex(const QString& name) {
    if (ordering_.deleteIndex(name))
        applyOrder();
}

void ClientDataSet::clearIndexDefs() {
    if (ordering_.clearIndexes())
        applyOrder();
}

QStringList ClientDataSet::indexNames() const { return ordering_.indexNames(); }

// An unknown non-empty name is rejected before anything changes; an empty name clears the index
// name.
void ClientDataSet::setIndexName(const QString& name) {
    if (!name.isEmpty() && !ordering_.findIndex(name))
        throw QvError(described(QStringLiteral("índice '%1' não encontrado.").arg(name)));
    if (isActive())
        checkBrowseMode();
    ordering_.setIndexName(name);
    applyOrder();
}

void ClientDataSet::applyOrder() {
    // Field lists are checked against the fields when the dataset is (or becomes) active: a
    // provider adds the fields only when it fills.
    if (!isActive())
        return;
    try {
        ordering_.resolve(*this);
    } catch (const QvError&) {
        resetView(currentRowData()); // unordered, as the order could not be applied
        throw;
    }
    // The current row is kept through the reordering.
    resetView(currentRowData());
}

// ---------------------------------------------------------------------------------------------
// Search and filter

bool ClientDataSet::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    checkActive();
    const DataSetSearch search(*this, fields, values, options.testFlag(LocateCaseInsensitive), options.testFlag(LocatePartialKey));
    // A pending edit is posted first: posting may move rows, and the search must see it.
    checkBrowseMode();
    const int found = search.firstIn(view_.rows());
    if (found < 0)
        return false;
    // Not forced: the details re-sync only if the current row changed.
    setCurrent(found);
    view_.setEdges(false, false);
    return true;
}

bool ClientDataSet::locate(const QString& field, const QVariant& value, LocateOptions options) {
    return locate(field, QVariantList{value}, options);
}

// A new predicate takes effect at once only while filtering is on.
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

// Posts pending edits, then rebuilds the view, keeping the current row if it still passes.
void ClientDataSet::refreshFilter() {
    if (!isActive())
        return;
    checkBrowseMode();
    resetView(currentRowData());
}

// Every row passes while filtering is off or no predicate is set.
bool ClientDataSet::passesFilter(const DataSetRow* row) const {
    return !filtered_ || !filter_ || filter_(DataRow(this, row));
}

// ---------------------------------------------------------------------------------------------
// Nested datasets

void ClientDataSet::setDataSetField(ClientDataSet* master, const QString& fieldName) {
    // The old master forgets this dataset before the new one is checked and registered.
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
    // With no master, or a master without a current row, the store is empty and attachStore falls
    // back to ownStore_.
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

// Slots are made on demand, with the row's nested vector grown to the field count. The result is
// empty when inactive or with no current row. A detail then stays on its own store, which is what
// startInsert refuses.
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

// Pending changes are dropped and the own store is emptied. The order is resolved only when coming
// from Inactive. The dataset is Browse only while its master is active and it has fields;
// otherwise it is Inactive. The final syncDetails carries the change down to its own details.
void ClientDataSet::attachStore(std::shared_ptr<DataSetStore> store) {
    discardPending();
    const bool active = master_ && master_->isActive();
    heldStore_ = std::move(store);
    ownStore_->clear();
    store_ = heldStore_ ? heldStore_.get() : ownStore_.get();
    if (active && !fields_.empty()) {
        if (state_ == State::Inactive)
            ordering_.resolve(*this);
        setState(State::Browse);
    } else {
        setState(State::Inactive);
    }
    resetView(nullptr);
    syncDetails();
}

// Runs on every change of the current row, so each detail always shows the nested rows of the
// current master row.
void ClientDataSet::syncDetails() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->attachStore(nestedStoreFor(detail->masterField_));
    }
}

// ---------------------------------------------------------------------------------------------
// Display controls and notifications

void ClientDataSet::disableControls() { view_.disableControls(); }

void ClientDataSet::enableControls() { view_.enableControls(); }

// keep is handed to view_.replace as the row to stay current; details re-sync afterwards.
void ClientDataSet::resetView(DataSetRow* keep) {
    view_.announceReset();
    rebuildView(keep);
    view_.finishReset();
    syncDetails();
}

// Rows come from the store in store order, only live ones that pass the filter, and are then
// sorted by the current order.
void ClientDataSet::rebuildView(DataSetRow* keep) {
    DataSetView::Rows shown;
    shown.reserve(store_->liveCount());
    for (const auto& row : store_->rows) {
        if (row->isLive() && passesFilter(row.get()))
            shown.push_back(row.get());
    }
    ordering_.sort(shown);
    view_.replace(std::move(shown), keep);
}

void ClientDataSet::setCurrent(int row, bool force) {
    if (view_.setCurrent(row, force))
        syncDetails();
}

// stateChanged is emitted only on an actual change.
void ClientDataSet::setState(State state) {
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}

// ---------------------------------------------------------------------------------------------
// Helpers

QString ClientDataSet::described(const QString& text) const {
    // With no object name the text is just capitalised: "nenhum campo definido." becomes "Nenhum
    // campo definido.". With the name "Clientes" it becomes "Clientes: nenhum campo definido.".
    if (objectName().isEmpty())
        return text.left(1).toUpper() + text.mid(1);
    return objectName() + QStringLiteral(": ") + text;
}

void ClientDataSet::checkActive() const {
    if (!isActive())
        throw QvError(described(QStringLiteral("o conjunto de dados está fechado.")));
}

// Details go first, recursively, so their pending rows are posted before the master's post runs
// postDetails again.
void ClientDataSet::checkBrowseMode() {
    for (const QPointer<ClientDataSet>& detail : details_) {
        if (detail)
            detail->checkBrowseMode();
    }
    post();
}

// Drops the pending changes without posting them; an Inactive dataset stays Inactive.
void ClientDataSet::discardPending() {
    pending_.reset();
    editBuffer_.clear();
    insertAnchor_ = nullptr;
    if (state_ == State::Insert || state_ == State::Edit)
        setState(State::Browse);
}

DataSetRow* ClientDataSet::currentRowData() const {
    return view_.currentRow();
}

// Each row gets the next id, and the values are padded or cut to the field count.
std::unique_ptr<DataSetRow> ClientDataSet::newRow(std::vector<QVariant> values) {
    auto row = std::make_unique<DataSetRow>();
    row->id = nextRowId_++;
    row->values = std::move(values);
    row->values.resize(fields_.size());
    return row;
}

// ---------------------------------------------------------------------------------------------
// DataRow

QVariant DataRow::value(int fieldIndex) const {
    if (!isValid())
        return {};
    // values.at throws for an index beyond the row.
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
    // A non-null Numeric value is read as an integer and formatted with the field's scale; null
    // values and other types use the generic format.
    if (f->type() == FieldType::Numeric && stored.isValid())
        return DisplayFormat::formatDecimal(stored.toLongLong(), f->scale(), f->displayFormat());
    return DisplayFormat::format(stored, f->type(), f->scale(), f->displayFormat());
}
