#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The recipients of one message: ENDERECO ("Endereço", the recipient text in lower case,
// unique) and TIPO ("Tipo": "Cliente", "Fornecedor", "Representante" or "Manual"), kept in
// address order. Adding thousands at once costs one sort, not one search per entry.
class RecipientList : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Entry {
        QString address;
        QString type;
    };
    enum Column { Endereco, Tipo };

    explicit RecipientList(QObject* parent = nullptr);

    // Nothing for an empty address; otherwise the lower-case text is added unless the list has
    // it already. True when an entry was added.
    bool AddAddress(const QString& address, const QString& type);
    // AddAddress for every address, with one reset of the views; returns how many were added.
    int AddAddresses(const QStringList& addresses, const QString& type);
    void removeEntry(int row);
    void clear();

    int count() const { return int(entries_.size()); }
    const Entry& entry(int row) const { return entries_.at(row); }
    // The recipient texts in list order.
    QStringList addresses() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    qsizetype positionOf(const QString& address) const; // lower bound
    QList<Entry> entries_;
};
