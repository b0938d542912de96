#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <memory>

class SqlConnection;
class SqlQuery;

// The statements behind a search's results: the listing in its order, the same rows without an
// order (for counting and locating), which result column the listing is ordered by and the key
// columns that order goes on with (FindStatement::orderKeys).
struct FindListing {
    SqlConnection* connection = nullptr;
    QString sql;
    QString unorderedSql;
    QVariantMap params;
    int orderedColumn = -1; // -1: ordered by no result column the model knows
    bool textOrder = false; // that column holds text, so "begins with" follows the order
    QStringList orderKeys;  // empty: the order is not total
};

// The rows of a search, as many as the count says, read a page at a time as the grid asks for
// them: the open cursor serves the pages in order, a page further on is read on its own
// (ROWS m TO n). A register of any size thus shows its first rows at once, and a locate far
// down reads only the page it lands on. That needs a total order: with tied values and no key
// after them, the database may place the tied rows differently in each statement, so such a
// listing is read only through its open cursor and every row read is kept.
class FindResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int PageSize = 256;
    static constexpr int FieldNameRole = Qt::UserRole + 1;

    explicit FindResultModel(QObject* parent = nullptr);
    ~FindResultModel() override;

    // Takes the opened listing and the number of its rows.
    void reset(std::unique_ptr<SqlQuery> opened, const FindListing& listing, qlonglong total);
    void clear();
    void setCaptions(const QStringList& captions) { captions_ = captions; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int fieldIndex(const QString& field) const; // case-insensitive; -1 when absent
    QString fieldName(int column) const { return fields_.value(column); }
    // The cell as the grid writes it; reads its page when needed (throws EDatabaseError).
    QString text(int row, int column) const;
    // The first row whose column's text begins with `prefix` (case ignored); -1 when none does.
    // Over the column the listing is ordered by, the database finds it; otherwise the rows are read
    // in order until one matches.
    int locate(int column, const QString& prefix);

private:
    using Row = QVector<QVariant>;
    const Row* rowAt(int row) const;
    const QVector<Row>* blockHolding(int row) const;
    void keepBlock(int first, QVector<Row> rows) const;
    void loadBlock(int row) const;
    QVector<Row> readRows(SqlQuery& query, int count) const;
    int locateByDatabase(int column, const QString& prefix) const;
    bool readsPages() const; // the order is total, so a page may be read on its own

    FindListing listing_;
    QStringList fields_;
    QStringList captions_;
    int total_ = 0;
    mutable std::unique_ptr<SqlQuery> cursor_;
    mutable int cursorRow_ = 0;              // the row the cursor gives next
    mutable QMap<int, QVector<Row>> blocks_; // by the number of their first row
};

// How the grid writes a value: dates as dd/mm/yyyy, numbers as the database gives them.
QString FindDisplayText(const QVariant& value);
