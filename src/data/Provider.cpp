#include "data/Provider.h"

#include "data/ClientDataSet.h"
#include "data/EDatabaseError.h"
#include "data/SqlPlaceholders.h"
#include "utils/SqlRewrite.h"
#include "utils/SqlLexer.h"
#include "data/SqlConnection.h"
#include "data/SqlQuery.h"
#include "utils/QvError.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <unordered_map>

namespace {

// Firebird SQL type codes as the driver reports them in QSqlField::typeID() (low bit = nullable).
enum SqlType {
    SqlVarying = 448, SqlText = 452, SqlDouble = 480, SqlFloat = 482, SqlLong = 496, SqlShort = 500,
    SqlTimestamp = 510, SqlBlob = 520, SqlTime = 560, SqlDate = 570, SqlInt64 = 580, SqlBoolean = 32764
};

// The connection always speaks UTF8, so the driver reports text lengths in bytes of 4 per character.
constexpr int bytesPerChar = 4;

struct ColumnType {
    FieldType type;
    int size;
};

ColumnType columnTypeOf(const QSqlField& f) {
    const int code = f.typeID() & ~1;
    const int scale = f.precision();
    switch (code) {
    case SqlVarying:
    case SqlText:
        return {FieldType::String, std::max(1, f.length() / bytesPerChar)};
    case SqlShort:
    case SqlLong:
        return scale > 0 ? ColumnType{FieldType::Numeric, scale} : ColumnType{FieldType::Integer, 0};
    case SqlInt64:
        return scale > 0 ? ColumnType{FieldType::Numeric, scale} : ColumnType{FieldType::LargeInt, 0};
    case SqlDouble:
    case SqlFloat:
        return {FieldType::Float, 0};
    case SqlTimestamp:
        return {FieldType::DateTime, 0};
    case SqlDate:
        return {FieldType::Date, 0};
    case SqlTime:
        return {FieldType::Time, 0};
    case SqlBlob:
        // Text blobs carry their character set where binary ones carry none.
        return {scale > 0 ? FieldType::Memo : FieldType::Blob, 0};
    case SqlBoolean:
        return {FieldType::Boolean, 0};
    default:
        break;
    }
    switch (f.metaType().id()) {
    case QMetaType::Int: return {FieldType::Integer, 0};
    case QMetaType::LongLong: return {FieldType::LargeInt, 0};
    case QMetaType::Double: return {FieldType::Float, 0};
    case QMetaType::QDateTime: return {FieldType::DateTime, 0};
    case QMetaType::QDate: return {FieldType::Date, 0};
    case QMetaType::QTime: return {FieldType::Time, 0};
    case QMetaType::Bool: return {FieldType::Boolean, 0};
    case QMetaType::QByteArray: return {FieldType::Blob, 0};
    default: return {FieldType::String, std::max(0, f.length() / bytesPerChar)};
    }
}

int storageTypeOf(FieldType type) {
    switch (type) {
    case FieldType::Integer: return QMetaType::Int;
    case FieldType::LargeInt: return QMetaType::LongLong;
    case FieldType::Float: return QMetaType::Double;
    case FieldType::String:
    case FieldType::Memo: return QMetaType::QString;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Time: return QMetaType::QTime;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Blob: return QMetaType::QByteArray;
    case FieldType::Numeric:
    case FieldType::DataSet: break;
    }
    return QMetaType::UnknownType;
}

// How one result column reaches its field.
struct ColumnLoad {
    const Field* field;
    bool direct;    // the driver already gives the storage form
    int charWidth;  // > 0: CHAR column whose padding the driver stretched to its byte length
};

// ----- Statements of one apply -----

struct Parameter {
    int field;
    bool oldValue;
};

struct Statement {
    QString sql;
    std::vector<Parameter> parameters;
    bool countsRows = true; // UPDATE / DELETE must change exactly one row
    std::unique_ptr<QSqlQuery> query;
};

class StatementBuilder {
public:
    StatementBuilder(const QString& table, Provider::UpdateMode mode) : table_(table), mode_(mode) {}

    // The shape of a record's statement: equal shapes share one prepared statement.
    QByteArray shapeOf(const DeltaRecord& r) const {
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
            st.countsRows = false;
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
            head = QStringLiteral("delete from %1").arg(table_);
        }
        QStringList conditions;
        for (int i = 0; i < r.fieldCount(); ++i) {
            if (!finds(r, i))
                continue;
            if (r.oldValue(i).isValid()) {
                conditions << column(r, i) + QStringLiteral(" = ?");
                st.parameters.push_back({i, true});
            } else {
                conditions << column(r, i) + QStringLiteral(" is null");
            }
        }
        if (conditions.isEmpty())
            throw QvError(QStringLiteral("Nenhum campo identifica o registro a atualizar na tabela %1.").arg(table_));
        st.sql = head + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        return st;
    }

private:
    static bool comparable(FieldType t) { return t != FieldType::Blob && t != FieldType::Memo && t != FieldType::DataSet; }

    bool writes(const DeltaRecord& r, int i) const {
        if (r.fieldType(i) == FieldType::DataSet || !r.providerFlags(i).testFlag(InUpdate))
            return false;
        if (r.kind() == DeltaRecord::Kind::Insert)
            return r.newValue(i).isValid(); // NULLs left out so column defaults apply
        return r.kind() == DeltaRecord::Kind::Modify && r.isChanged(i);
    }

    bool finds(const DeltaRecord& r, int i) const {
        const ProviderFlags flags = r.providerFlags(i);
        if (mode_ == Provider::UpdateMode::WhereKey)
            return flags.testFlag(InKey) && comparable(r.fieldType(i));
        return flags.testFlag(InWhere) && comparable(r.fieldType(i));
    }

    static QString column(const DeltaRecord& r, int i) {
        const QString& name = r.fieldName(i);
        if (!IsSqlIdentifier(name))
            throw QvError(QStringLiteral("Nome de campo inválido para atualização: %1").arg(name));
        return name;
    }

    QString table_;
    Provider::UpdateMode mode_;
};

struct ShapeHash {
    std::size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
};

} // namespace

Provider::Provider(QObject* parent) : QObject(parent) {}

Provider::Provider(SqlQuery* query, QObject* parent) : QObject(parent), query_(query) {}

Provider::~Provider() = default;

void Provider::setQuery(SqlQuery* query) { query_ = query; }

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
    struct Closer {
        SqlQuery* q;
        ~Closer() { q->close(); }
    } closer{q};
    q->open();
    QSqlQuery& raw = q->raw();
    const QSqlRecord record = raw.record();

    dataSet.close();
    std::vector<ColumnLoad> columns;
    columns.reserve(std::size_t(record.count()));
    for (int c = 0; c < record.count(); ++c) {
        const QSqlField column = record.field(c);
        const ColumnType type = columnTypeOf(column);
        Field* f = dataSet.findField(column.name());
        if (!f)
            f = dataSet.addField(column.name(), type.type, type.size, column.requiredStatus() == QSqlField::Required);
        const bool isChar = (column.typeID() & ~1) == SqlText;
        columns.push_back({f, column.metaType().id() == storageTypeOf(f->type()) && !isChar,
                           isChar ? std::max(1, column.length() / bytesPerChar) : 0});
    }

    std::vector<std::vector<QVariant>> rows;
    const std::size_t fieldCount = std::size_t(dataSet.fieldCount());
    for (bool more = !q->eof(); more; more = raw.next()) {
        std::vector<QVariant> values(fieldCount);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            QVariant v = raw.value(int(c));
            if (v.isNull())
                continue;
            const ColumnLoad& load = columns[c];
            QVariant& slot = values[std::size_t(load.field->index())];
            if (load.direct)
                slot = std::move(v);
            else if (load.charWidth > 0 && load.field->type() == FieldType::String)
                slot = v.toString().left(load.charWidth);
            else
                slot = load.field->toStorage(v);
        }
        rows.push_back(std::move(values));
    }
    if (raw.lastError().isValid())
        throw EDatabaseError(DatabaseErrorText(raw.lastError()));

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
    if (delta.empty())
        return outcome;
    const StatementBuilder builder(resolveTableName(), updateMode_);
    QSqlDatabase db = conn.database();
    std::unordered_map<QByteArray, Statement, ShapeHash> statements;

    for (DeltaRecord& record : delta) {
        try {
            if (beforeUpdateRecord_)
                beforeUpdateRecord_(record);
            const QByteArray shape = builder.shapeOf(record);
            auto it = statements.find(shape);
            if (it == statements.end())
                it = statements.emplace(shape, builder.build(record)).first;
            Statement& st = it->second;
            if (st.sql.isEmpty()) {
                outcome.written.push_back(record.rowId());
                continue;
            }
            if (!st.query) {
                st.query = std::make_unique<QSqlQuery>(db);
                if (!st.query->prepare(st.sql)) {
                    const QString text = DatabaseErrorText(st.query->lastError());
                    st.query.reset();
                    throw EDatabaseError(text);
                }
            }
            for (std::size_t p = 0; p < st.parameters.size(); ++p) {
                const Parameter& param = st.parameters[p];
                st.query->bindValue(int(p), param.oldValue ? record.oldValue(param.field) : record.newValue(param.field));
            }
            if (!st.query->exec())
                throw EDatabaseError(DatabaseErrorText(st.query->lastError()));
            if (st.countsRows) {
                const int affected = st.query->numRowsAffected();
                if (affected == 0)
                    throw EDatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
                if (affected > 1)
                    throw EDatabaseError(QStringLiteral("Mais de um registro seria alterado na tabela %1; nada foi gravado.")
                                             .arg(resolveTableName()));
            }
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
    lastErrors_.clear();
    if (!dataSet.isActive())
        return 0;
    dataSet.post();
    if (dataSet.changeCount() == 0)
        return 0;
    SqlConnection& conn = requireConnection();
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
    if (!requireConnection().inTransaction())
        throw QvError(QStringLiteral("Provedor %1: a gravação conjunta exige uma transação aberta.").arg(objectName()));
    return write(dataSet, 0).written;
}
