#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class SqlQuery;

// The rows of an open query, read a few at a time as the grid asks for them, so a register of
// any size shows its first rows at once. Columns are the query's fields; captions come from
// the caller.
class FindResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int FetchSize = 15;
    static constexpr int FieldNameRole = Qt::UserRole + 1;

    explicit FindResultModel(QObject* parent = nullptr);
    ~FindResultModel() override;

    // Takes the opened query; reads its first rows.
    void reset(std::unique_ptr<SqlQuery> query);
    void clear();
    void setCaptions(const QStringList& captions) { captions_ = captions; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    int fieldIndex(const QString& field) const; // case-insensitive; -1 when absent
    QString fieldName(int column) const { return fields_.value(column); }
    QString text(int row, int column) const;
    // First row at or after `from` whose column's text begins with `prefix` (case ignored),
    // reading further rows while none of those read matches; -1 when none does.
    int locate(int column, const QString& prefix);

private:
    QVector<QVector<QVariant>> readBatch();

    std::unique_ptr<SqlQuery> query_;
    QStringList fields_;
    QStringList captions_;
    QVector<QVector<QVariant>> rows_;
};

// How the grid writes a value: dates as dd/mm/yyyy, numbers as the database gives them.
QString FindDisplayText(const QVariant& value);
