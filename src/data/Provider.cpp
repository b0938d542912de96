/*
 * Moves rows from the provider's query into a ClientDataSet, and writes the dataset's change log
 * back as INSERT, UPDATE and DELETE statements. fill opens the query, matches or adds a field for
 * each result column, reads every row and hands them to the dataset's loader. write builds each
 * record's statement with StatementBuilder and keys it by the record's shape. The prepared
 * statements are kept in ProviderStatements for as long as the connection, table and update mode
 * stay the same. applyUpdates runs write in a transaction of its own and merges the written rows,
 * while writeUpdates relies on a transaction the caller already holds.
 */
#include "data/Provider.h"

#include "data/ClientDataSet.h"
#include "data/EDatabaseError.h"
#include "data/FbStatement.h"
#include "data/SqlPlaceholders.h"
#include "utils/SqlRewrite.h"
#include "utils/SqlLexer.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "utils/QvError.h"

#include <memory>
#include <unordered_map>

namespace {

// How one result column reaches its field: straight from the fetch buffer in the storage form
// when the field has the column's own type and size, otherwise through the field's conversion.
struct ColumnLoad {
    const Field* field;
    bool direct;
};

// ----- Statements of one apply -----

struct Parameter {
    // Index of the record field whose value is bound.
    int field;
    // True binds the field's old value for a WHERE condition; false binds its new value for an
    // INSERT column or an UPDATE SET.
    bool oldValue;
};

struct Statement {
    QString sql;
    std::vector<Parameter> parameters;
    bool countsRows = true; // UPDATE / DELETE must change exactly one row
    // Created and given its SQL on the first record of this shape, then reused for every later
    // record with the same shape.
    std::unique_ptr<FbStatement> query;
};

class StatementBuilder {
public:
    StatementBuilder(const QString& table, Provider::UpdateMode mode) : table_(table), mode_(mode) {}

    // The shape of a record's statement: equal shapes share one prepared statement.
    QByteArray shapeOf(const DeltaRecord& r) const {
        // The shape starts with the record kind's enum value as a digit. An insert then adds one
        // character per field; a modify or delete adds two. For example, a modify whose field 0
        // changed but does not identify the row, and whose field 1 identifies it with a non-null
        // old value, gives the digit followed by "s-" and then "-e".
        QByteArray shape;
        shape.reserve(r.fieldCount() * 2 + 1);
        shape.append(char('0' + int(r.kind())));
        for (int i = 0; i < r.fieldCount(); ++i) {
            if (r.kind() == DeltaRecord::Kind::Insert) {
                shape.append(writes(r, i) ? 'w' : '-');
            } else {
                shape.append(r.kind() == DeltaRecord::Kind::Modify && writes(r, i) ? 's' : '-');
                shape.append(!finds(r, i) ? '-' : (r.oldValue(i).isValid() ? 'e' : 'n'));
            }
        }
        return shape;
    }

    Statement build(const DeltaRecord& r) const {
        Statement st;
        if (r.kind() == DeltaRecord::Kind::Insert) {
            QStringList columns;
            QStringList marks;
            for (int i = 0; i < r.fieldCount(); ++i) {
                if (writes(r, i)) {
                    columns << column(r, i);
                    marks << QStringLiteral("?");
                    st.parameters.push_back({i, false});
                }
            }
            // Insert results are not checked against a count of one row.
            st.countsRows = false;
            // With no non-null InUpdate field the SQL stays empty, and write then counts the
            // record as written without executing anything.
            if (!columns.isEmpty())
                st.sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            return st;
        }
        QString head;
        if (r.kind() == DeltaRecord::Kind::Modify) {
            QStringList sets;
            for (int i = 0; i < r.fieldCount(); ++i) {
                if (writes(r, i)) {
                    sets << column(r, i) + QStringLiteral(" = ?");
                    st.parameters.push_back({i, false});
                }
            }
            if (sets.isEmpty())
                return st; // nothing written: no statement
            head = QStringLiteral("update %1 set %2").arg(table_, sets.join(QStringLiteral(", ")));
        } else {
            // A delete sets no values, so its only parameters come from the conditions below.
            head = QStringLiteral("delete from %1").arg(table_);
        }
        QStringList conditions;
        for (int i = 0; i < r.fieldCount(); ++i) {
            if (!finds(r, i))
                continue;
            // A NULL old value cannot match with "=", so it becomes "is null" and binds no
            // parameter. The 'e' and 'n' in shapeOf keep these two SQL forms apart.
            if (r.oldValue(i).isValid()) {
                conditions << column(r, i) + QStringLiteral(" = ?");
                st.parameters.push_back({i, true});
            } else {
                conditions << column(r, i) + QStringLiteral(" is null");
            }
        }
        // A statement without a condition would touch every row of the table, so it is refused.
        if (conditions.isEmpty())
            throw QvError(QStringLiteral("Nenhum campo identifica o registro a atualizar na tabela %1.").arg(table_));
        st.sql = head + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        return st;
    }

private:
    // Blob, memo and nested-dataset fields are never used to find a row.
    static bool comparable(FieldType t) { return t != FieldType::Blob && t != FieldType::Memo && t != FieldType::DataSet; }

    // A field is written only when it is InUpdate and not a nested dataset. For an insert its new
    // value must be non-null, for a modify it must have changed, and for a delete no field is
    // written.
    bool writes(const DeltaRecord& r, int i) const {
        if (r.fieldType(i) == FieldType::DataSet || !r.providerFlags(i).testFlag(InUpdate))
            return false;
        if (r.kind() == DeltaRecord::Kind::Insert)
            return r.newValue(i).isValid(); // NULLs left out so column defaults apply
        return r.kind() == DeltaRecord::Kind::Modify && r.isChanged(i);
    }

    // In where-key mode the InKey fields find the row, otherwise the InWhere fields do; in both
    // modes only comparable types count.
    bool finds(const DeltaRecord& r, int i) const {
        const ProviderFlags flags = r.providerFlags(i);
        if (mode_ == Provider::UpdateMode::WhereKey)
            return flags.testFlag(InKey) && comparable(r.fieldType(i));
        return flags.testFlag(InWhere) && comparable(r.fieldType(i));
    }

    // Field names are placed in the SQL text rather than bound, so each one is checked as an
    // identifier first.
    static QString column(const DeltaRecord& r, int i) {
        const QString& name = r.fieldName(i);
        if (!IsSqlIdentifier(name))
            throw QvError(QStringLiteral("Nome de campo inválido para atualização: %1").arg(name));
        return name;
    }

    QString table_;
    Provider::UpdateMode mode_;
};

// std::unordered_map needs a hash for QByteArray keys; this functor delegates to Qt's qHash.
struct ShapeHash {
    std::size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
};

} // namespace

// The prepared statements of one provider, valid for a single connection, table and update mode.
// write replaces the whole set when any of these differs.
struct ProviderStatements {
    const SqlConnection* connection = nullptr;
    QString table;
    Provider::UpdateMode mode = Provider::UpdateMode::WhereAll;
    std::unordered_map<QByteArray, Statement, ShapeHash> byShape;
};

Provider::Provider(QObject* parent) : QObject(parent) {}

Provider::Provider(SqlQuery* query, QObject* parent) : QObject(parent), query_(query) {}

Provider::~Provider() = default;

void Provider::setQuery(SqlQuery* query) { query_ = query; }

// When no query was set, or the QPointer to it has become null, a query owned by the provider is
// created on first need; const_cast lets this const getter create it.
SqlQuery* Provider::query() const {
    if (query_)
        return query_;
    if (!ownQuery_)
        const_cast<Provider*>(this)->ownQuery_ = new SqlQuery(nullptr, {}, const_cast<Provider*>(this));
    return ownQuery_;
}

void Provider::setConnection(SqlConnection* connection) { query()->setConnection(connection); }

SqlConnection* Provider::connection() const { return query()->connection(); }

void Provider::setSql(const QString& sql) { query()->setSql(sql); }

void Provider::setParam(const QString& name, const QVariant& value) { query()->setParam(name, value); }

SqlConnection& Provider::requireConnection() const {
    SqlConnection* conn = connection();
    if (!conn)
        throw QvError(QStringLiteral("Provedor %1 sem conexão.").arg(objectName()));
    return *conn;
}

// ---------------------------------------------------------------------------------------------
// Table name

QString Provider::tableNameOf(const QString& sql) { return SqlFromTable(sql); }

// A hook that returns a blank name falls back to the query's FROM table, not to setTableName.
// Whatever name is chosen is trimmed and upper-cased, so " itens " gives "ITENS".
QString Provider::resolveTableName() const {
    QString table = tableNameHook_ ? tableNameHook_() : tableName_;
    if (table.trimmed().isEmpty())
        table = tableNameOf(query()->sql());
    table = table.trimmed().toUpper();
    if (table.isEmpty())
        throw QvError(QStringLiteral("Provedor %1: não foi possível determinar a tabela a atualizar.").arg(objectName()));
    if (!IsSqlIdentifier(table))
        throw QvError(QStringLiteral("Nome de tabela inválido: %1").arg(table));
    return table;
}

// ---------------------------------------------------------------------------------------------
// Fill

void Provider::fill(ClientDataSet& dataSet) {
    if (dataSet.isNested())
        throw QvError(QStringLiteral("%1: um conjunto aninhado segue o seu mestre.").arg(dataSet.objectName()));
    SqlQuery* q = query();
    // Built before open, so the query is closed on every exit from fill, including a throw from
    // open, fetch or the loader.
    struct Closer {
        SqlQuery* q;
        ~Closer() { q->close(); }
    } closer{q};
    q->open();
    FbStatement& st = q->statement();

    // Fields the dataset already declares are reused by column name, and only missing ones are
    // added.
    dataSet.close();
    std::vector<ColumnLoad> columns;
    columns.reserve(std::size_t(st.columnCount()));
    for (int c = 0; c < st.columnCount(); ++c) {
        const FbColumn& column = st.column(c);
        const FieldType type = column.fieldType();
        const int size = column.fieldSize();
        Field* f = dataSet.findField(column.name);
        if (!f)
            f = dataSet.addField(column.name, type, size, !column.nullable);
        // Direct loading needs the same type and, for Numeric, also the same size. For example, a
        // Numeric column of size 4 loaded into a Numeric field of size 2 goes through toStorage.
        const bool sameForm = f->type() == type && (type != FieldType::Numeric || f->size() == size);
        columns.push_back({f, sameForm});
    }

    std::vector<std::vector<QVariant>> rows;
    const std::size_t fieldCount = std::size_t(dataSet.fieldCount());
    // After open the first row is already current unless eof; each later pass fetches the next row
    // and stops when fetch returns false.
    for (bool more = !q->eof(); more; more = st.fetch()) {
        // Sized by the dataset's field count, not the column count, so fields without a column and
        // NULL columns stay as invalid QVariants.
        std::vector<QVariant> values(fieldCount);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (st.isNull(int(c)))
                continue;
            const ColumnLoad& load = columns[c];
            // Each value goes to its field's index, which need not equal the column's position.
            QVariant& slot = values[std::size_t(load.field->index())];
            if (load.direct)
                slot = st.storageValue(int(c));
            else
                slot = load.field->toStorage(st.value(int(c)));
        }
        rows.push_back(std::move(values));
    }

    // Every row is read before the load starts, so a fetch error throws before startLoad is
    // reached.
    DataSetLoader load = dataSet.startLoad({});
    load.reserve(rows.size());
    for (auto& values : rows)
        load.addRow(std::move(values));
    load.finish();
}

// ---------------------------------------------------------------------------------------------
// Apply

Provider::Outcome Provider::write(ClientDataSet& dataSet, int maxErrors) {
    SqlConnection& conn = requireConnection();
    std::vector<DeltaRecord> delta = dataSet.delta();
    Outcome outcome;
    // An empty log returns no written rows and no errors.
    if (delta.empty())
        return outcome;
    const QString table = resolveTableName();
    const StatementBuilder builder(table, updateMode_);
    // Statements belong to the connection and survive commits: each shape is prepared once
    // for as long as the provider writes the same table on the same connection.
    if (!statements_ || statements_->connection != &conn || statements_->table != table || statements_->mode != updateMode_) {
        statements_ = std::make_unique<ProviderStatements>();
        statements_->connection = &conn;
        statements_->table = table;
        statements_->mode = updateMode_;
    }
    auto& statements = statements_->byShape;

    for (DeltaRecord& record : delta) {
        try {
            // The hook may change the record, for example its provider flags, before the shape is
            // taken, so the statement reflects the change.
            if (beforeUpdateRecord_)
                beforeUpdateRecord_(record);
            const QByteArray shape = builder.shapeOf(record);
            auto it = statements.find(shape);
            if (it == statements.end())
                it = statements.emplace(shape, builder.build(record)).first;
            Statement& st = it->second;
            // An empty statement means there is nothing to write, such as an insert of all NULLs.
            // The row still counts as written, so its log entry is merged.
            if (st.sql.isEmpty()) {
                outcome.written.push_back(record.rowId());
                continue;
            }
            if (!st.query) {
                st.query = std::make_unique<FbStatement>(conn);
                st.query->setSql(st.sql);
            }
            st.query->prepare();
            std::vector<QVariant> values;
            values.reserve(st.parameters.size());
            // Values follow the parameter order: new values for the columns or SETs first, then
            // old values for the WHERE conditions.
            for (const Parameter& param : st.parameters)
                values.push_back(param.oldValue ? record.oldValue(param.field) : record.newValue(param.field));
            st.query->setParams(std::move(values));
            const int affected = st.query->execute();
            if (st.countsRows) {
                if (affected == 0)
                    throw EDatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
                if (affected > 1)
                    throw EDatabaseError(QStringLiteral("Mais de um registro seria alterado na tabela %1; nada foi gravado.")
                                             .arg(table));
            }
            if (afterWriteRecord_)
                afterWriteRecord_(conn, record);
            outcome.written.push_back(record.rowId());
        } catch (const QvError& e) {
            outcome.errors << e.text();
            if (maxErrors >= 0 && outcome.errors.size() > maxErrors)
                throw;
        }
    }
    return outcome;
}

int Provider::applyUpdates(ClientDataSet& dataSet, int maxErrors) {
    // Cleared first, so after a throw lastErrors stays empty.
    lastErrors_.clear();
    if (!dataSet.isActive())
        return 0;
    // A pending edit is posted before the changes are counted, so it is written too.
    dataSet.post();
    if (dataSet.changeCount() == 0)
        return 0;
    SqlConnection& conn = requireConnection();
    // When write throws, the guard's destructor rolls the transaction back. With only tolerated
    // errors the transaction commits, and only the written rows are merged, so failed rows stay in
    // the log.
    TransactionGuard guard(conn);
    Outcome outcome = write(dataSet, maxErrors);
    guard.commit();
    dataSet.mergeChanges(outcome.written);
    lastErrors_ = outcome.errors;
    return int(outcome.errors.size());
}

std::vector<quint64> Provider::writeUpdates(ClientDataSet& dataSet) {
    if (!dataSet.isActive())
        return {};
    dataSet.post();
    if (dataSet.changeCount() == 0)
        return {};
    // No guard is used here: the caller owns the transaction, and maxErrors 0 makes write rethrow
    // at the first failure.
    if (!requireConnection().inTransaction())
        throw QvError(QStringLiteral("Provedor %1: a gravação conjunta exige uma transação aberta.").arg(objectName()));
    return write(dataSet, 0).written;
}
