/*
 * Keeps the recipient entries sorted by lower-cased address, with no duplicates, and exposes them
 * as a two-column table model. A single addition finds its place with a binary search and inserts
 * one row. A bulk addition sorts the new batch once, drops its duplicates, merges it with the
 * existing list in one pass and then resets the views. Every change goes through the model's begin
 * and end notifications, so attached views stay in step.
 */
#include "mail/RecipientList.h"

#include <algorithm>

namespace {

// Kept whole: a register value with several addresses may be longer than one address.
QString normalised(const QString& address) {
    return address.toLower();
}

bool byAddress(const RecipientList::Entry& left, const RecipientList::Entry& right) {
    return left.address < right.address;
}

} // namespace

RecipientList::RecipientList(QObject* parent) : QAbstractTableModel(parent) {}

qsizetype RecipientList::positionOf(const QString& address) const {
    // Lower bound: the first entry not less than the address, or count() when all entries are
    // less. AddAddress compares that entry for equality to spot a duplicate.
    return std::lower_bound(entries_.begin(), entries_.end(), Entry{address, {}}, byAddress) -
           entries_.begin();
}

bool RecipientList::AddAddress(const QString& address, const QString& type) {
    if (address.isEmpty())
        return false;
    const QString text = normalised(address);
    const qsizetype at = positionOf(text);
    if (at < entries_.size() && entries_.at(at).address == text)
        return false;
    beginInsertRows({}, int(at), int(at));
    entries_.insert(at, {text, type});
    endInsertRows();
    return true;
}

int RecipientList::AddAddresses(const QStringList& addresses, const QString& type) {
    QList<Entry> added;
    added.reserve(addresses.size());
    for (const QString& address : addresses)
        if (!address.isEmpty())
            added.append({normalised(address), type});
    // The first of equal addresses wins, as one AddAddress after the other would have it.
    std::stable_sort(added.begin(), added.end(), byAddress);
    // unique keeps the first of each run of equal addresses, and stable_sort kept the input order
    // within each run, so the earliest one in the list wins.
    added.erase(std::unique(added.begin(), added.end(),
                            [](const Entry& a, const Entry& b) { return a.address == b.address; }),
                added.end());
    QList<Entry> merged;
    merged.reserve(entries_.size() + added.size());
    int count = 0;
    auto existing = entries_.cbegin();
    // Both lists are sorted, so one forward walk copies the existing entries below each new one,
    // skips a new one the list already has, and appends the rest at the end.
    for (const Entry& entry : std::as_const(added)) {
        while (existing != entries_.cend() && existing->address < entry.address)
            merged.append(*existing++);
        if (existing != entries_.cend() && existing->address == entry.address)
            continue;
        merged.append(entry);
        ++count;
    }
    while (existing != entries_.cend())
        merged.append(*existing++);
    // When nothing is new, the merged copy is dropped and no views are reset.
    if (count == 0)
        return 0;
    beginResetModel();
    entries_ = std::move(merged);
    endResetModel();
    return count;
}

void RecipientList::removeEntry(int row) {
    // A row out of range is ignored.
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    entries_.removeAt(row);
    endRemoveRows();
}

void RecipientList::clear() {
    beginResetModel();
    entries_.clear();
    endResetModel();
}

QStringList RecipientList::addresses() const {
    QStringList list;
    list.reserve(entries_.size());
    for (const Entry& entry : entries_)
        list << entry.address;
    return list;
}

int RecipientList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int RecipientList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant RecipientList::data(const QModelIndex& index, int role) const {
    // Rows past the end and roles other than display and edit yield an empty value. Column
    // Endereco gives the address; any other column gives the type.
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Entry& e = entries_.at(index.row());
    return index.column() == Endereco ? e.address : e.type;
}

QVariant RecipientList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == Endereco ? QStringLiteral("Endereço") : QStringLiteral("Tipo");
}
