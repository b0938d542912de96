// The expression parser and evaluator as data tables: precedence, types, nulls, dates,
// functions, and errors with their positions.
#include "reports/engine/Expression.h"
#include "reports/engine/FunctionRegistry.h"
#include "reports/engine/ScriptFunctions.h"

#include <QtTest>

using namespace qv::report;

namespace {

// A fixed evaluation context for the tables: one dataset, a few fields and variables, the suite's
// script functions and the Brazilian Portuguese locale.
class TableContext : public ExpressionContext {
public:
    TableContext() {
        RegisterSuiteScriptFunctions(functions_, [](double v, const QString& mode) {
            return QStringLiteral("%1|%2").arg(v).arg(mode);
        });
        // Field keys are stored in upper case, and fieldValue upper-cases the requested name, so
        // "desc_prod" finds this entry.
        fields_.insert(QStringLiteral("DESC_PROD"), QStringLiteral("Tênis"));
        fields_.insert(QStringLiteral("QTD"), 3);
        fields_.insert(QStringLiteral("VALOR"), 12.5);
        fields_.insert(QStringLiteral("VAZIO"), QVariant());
        fields_.insert(QStringLiteral("DATA"), QDate(2024, 3, 5));
        fields_.insert(QStringLiteral("MOMENTO"), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        variables_.insert(QStringLiteral("TITULO_RELATORIO"), QStringLiteral("Lotes"));
        variables_.insert(QStringLiteral("CODIGO_RELATORIO"), 12);
        variables_.insert(QStringLiteral("PAGE#"), qlonglong(2));
    }
    QVariant fieldValue(const ExprNode& node) override {
        // These errors carry column 0, yet the errors table expects the column of the reference (5
        // in "1 + frxDBDataset1.NAO"), so the reported column must come from the reference's
        // position.
        if (node.name.compare(QLatin1String("frxDBDataset1"), Qt::CaseInsensitive) != 0)
            throw ExpressionError(QStringLiteral("conjunto de dados '%1' não encontrado").arg(node.name), 0);
        const QString key = node.field.toUpper();
        if (!fields_.contains(key))
            throw ExpressionError(QStringLiteral("campo '%1' não existe").arg(node.field), 0);
        return fields_.value(key);
    }
    // The lookup is exact and the keys are upper case. The rows using "codigo_relatorio" and
    // "Page#" therefore depend on names arriving upper-cased, with the "#" kept.
    bool variable(const QString& name, QVariant* value) override {
        // Returning false, rather than throwing, is what produces "nome desconhecido".
        if (!variables_.contains(name))
            return false;
        *value = variables_.value(name);
        return true;
    }
    // Every aggregate yields 42 whatever its arguments, so the aggregate row checks only the
    // parsing and the dispatch.
    QVariant aggregate(const ExprNode*) override { return qlonglong(42); }
    const FunctionRegistry& functions() const override { return functions_; }
    QLocale locale() const override { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

private:
    FunctionRegistry functions_;
    QHash<QString, QVariant> fields_;
    QHash<QString, QVariant> variables_;
};

} // namespace

class TestReportExpression : public QObject {
    Q_OBJECT

private slots:
    void values_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        // Turns the UTF-8 literals into QString so that accented expressions and names survive.
        auto row = [](const char* name, const char* e, const QVariant& v) {
            QTest::newRow(name) << QString::fromUtf8(e) << v;
        };
        // literals and arithmetic
        row("integer", "42", qlonglong(42));
        row("float", "1.5", 1.5);
        row("string with quote", "'it''s'", QStringLiteral("it's"));
        row("char codes", "'a'#65#66", QStringLiteral("aAB"));
        row("precedence * over +", "1 + 2 * 3", qlonglong(7));
        row("parentheses", "(1 + 2) * 3", qlonglong(9));
        row("unary minus", "-2 * -3", qlonglong(6));
        row("division is float", "7 / 2", 3.5);
        row("div and mod", "7 div 2 + 7 mod 2", qlonglong(4));
        row("int plus float", "1 + 0.5", 1.5);
        // 9223372036854775807 is the largest 64-bit integer. Adding 1 must switch to a double
        // (2^63) instead of wrapping to a negative value.
        row("overflow to float", "9223372036854775807 + 1", 9223372036854775808.0);
        // comparison and logic
        row("comparison binds tighter than and", "1 < 2 and 3 > 2", true);
        row("or", "1 > 2 or 'a' = 'a'", true);
        row("not", "not (1 = 1)", false);
        row("not before comparison", "not 1 = 2", true);
        // On integers, "and" works bitwise: 6 is 110 and 3 is 011 in binary, so the result is 010,
        // which is 2.
        row("bitwise and on integers", "6 and 3", qlonglong(2));
        // Ordinal comparison uses character codes, and "B" (66) sorts before "a" (97).
        row("string compare is ordinal", "'B' < 'a'", true);
        row("number vs numeric text", "10 = '10'", true);
        row("<> ", "3 <> 4", true);
        // The right side would raise division by zero, so the row passes only if it is never
        // evaluated.
        row("short circuit skips error", "False and (1 / 0 = 1)", false);
        // strings
        row("concatenation", "'Lote ' + 12", QStringLiteral("Lote 12"));
        row("float text uses locale", "'v=' + 1.5", QStringLiteral("v=1,5"));
        // data and names
        row("field by quoted name", "frxDBDataset1.\"DESC_PROD\"", QStringLiteral("Tênis"));
        row("field by bare name", "frxDBDataset1.QTD * 2", qlonglong(6));
        row("field in angle brackets", "<frxDBDataset1.\"VALOR\"> + 1", 13.5);
        row("names are case-insensitive", "FRXDBDATASET1.desc_prod", QStringLiteral("Tênis"));
        row("variable", "TITULO_RELATORIO", QStringLiteral("Lotes"));
        row("variable case-insensitive", "codigo_relatorio + 1", qlonglong(13));
        row("system value with #", "Page# + 1", qlonglong(3));
        row("aggregate", "SUM(frxDBDataset1.QTD, MasterData1)", qlonglong(42));
        // nulls
        row("null alone", "frxDBDataset1.VAZIO", QVariant());
        row("null plus number", "frxDBDataset1.VAZIO + 1", qlonglong(1));
        row("null plus text", "'x' + frxDBDataset1.VAZIO", QStringLiteral("x"));
        row("null equals empty text", "frxDBDataset1.VAZIO = ''", true);
        row("null equals null", "Null = Null", true);
        row("null is false", "IIF(frxDBDataset1.VAZIO, 1, 2)", qlonglong(2));
        // dates
        row("date plus days", "frxDBDataset1.DATA + 30", QDate(2024, 4, 4));
        // Subtracting two dates gives a double, and the typeId check rejects an integer 0.
        row("date difference", "frxDBDataset1.DATA - frxDBDataset1.DATA", 0.0);
        row("date compare", "frxDBDataset1.MOMENTO > frxDBDataset1.DATA", true);
        row("FormatDateTime", "FormatDateTime('dd/mm/yyyy hh:nn', frxDBDataset1.MOMENTO)",
            QStringLiteral("05/03/2024 14:07"));
        row("DateToStr", "DateToStr(frxDBDataset1.MOMENTO)", QStringLiteral("05/03/2024"));
        // functions
        row("IIF lazy", "IIF(1 = 1, 'sim', 1 / 0)", QStringLiteral("sim"));
        row("FormatFloat", "FormatFloat('#,##0.00', 1234.5)", QStringLiteral("1.234,50"));
        row("FormatFloat of null", "FormatFloat('0.00', frxDBDataset1.VAZIO)", QString());
        row("Copy", "Copy('abcdef', 2, 3)", QStringLiteral("bcd"));
        // Copy and Pos count from 1, so a start past the end gives an empty string, and Pos gives
        // 0 when the text is absent.
        row("Copy past end", "Copy('abc', 5, 3)", QString());
        row("Pos", "Pos('c', 'abc')", qlonglong(3));
        row("Pos missing", "Pos('z', 'abc')", qlonglong(0));
        row("Length", "Length(frxDBDataset1.DESC_PROD)", qlonglong(5));
        row("Trim Upper Lower", "UpperCase(Trim('  ab ')) + LowerCase('CD')", QStringLiteral("ABcd"));
        // IntToStr truncates: 7.9 becomes "7", not "8".
        row("IntToStr", "IntToStr(7.9)", QStringLiteral("7"));
        row("FloatToStr", "FloatToStr(2.25)", QStringLiteral("2,25"));
        row("function names case-insensitive", "uppercase('x')", QStringLiteral("X"));
        row("SubstituiCaracterString", "SubstituiCaracterString('a-b-c', '-', '/')", QStringLiteral("a/b/c"));
        row("RemoveCaracterString", "RemoveCaracterString('a-b-c', '-')", QStringLiteral("abc"));
        // Only the lower-case "a" is removed, so the upper-case "A" remains.
        row("RemoveCaracterString case-sensitive", "RemoveCaracterString('aAa', 'a')", QStringLiteral("A"));
        row("ExtensoMoeda passes mode M", "ExtensoMoeda(10.5)", QStringLiteral("10.5|M"));
        row("Extenso passes empty mode", "Extenso(3)", QStringLiteral("3|"));
    }
    void values() {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        TableContext ctx;
        const QVariant v = Expression::parse(expression)->evaluate(ctx);
        // The types are compared first because QVariant comparison can convert between types, so
        // the integer 6 would otherwise equal the double 6.0.
        QCOMPARE(v.typeId(), expected.typeId());
        QCOMPARE(v, expected);
    }

    void errors_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        auto row = [](const char* name, const char* e, int c, const char* m) {
            QTest::newRow(name) << QString::fromUtf8(e) << c << QString::fromUtf8(m);
        };
        // parse errors
        row("empty", "", 1, "expressão vazia");
        row("dangling operator", "1 +", 4, "fim inesperado");
        row("double operator", "1 + * 2", 5, "'*' inesperado");
        row("unclosed parenthesis", "(1 + 2", 7, "')' esperado");
        row("unterminated text", "'abc", 1, "texto sem aspa final");
        row("stray character", "1 ? 2", 3, "caractere inesperado");
        // "frxDBDataset1." is 14 characters long, so the missing name is reported at column 15.
        row("field name missing", "frxDBDataset1.", 15, "nome de campo esperado");
        row("IIF arity", "IIF(1, 2)", 1, "IIF pede 3 argumentos");
        row("trailing tokens", "1 2", 3, "'2' inesperado");
        // evaluation errors
        row("division by zero", "1 / 0", 3, "divisão por zero");
        row("mod by zero", "5 mod 0", 3, "divisão por zero");
        row("unknown function", "Foo(1)", 1, "função desconhecida 'FOO'");
        row("wrong argument count", "Copy('a')", 1, "número errado de argumentos");
        row("unknown name", "2 * NADA", 5, "nome desconhecido 'NADA'");
        row("unknown field", "1 + frxDBDataset1.NAO", 5, "campo 'NAO' não existe");
        row("type mismatch", "'a' * 2", 5, "tipos incompatíveis");
        row("bad number text", "StrToInt('x1')", 1, "não é um inteiro válido");
        static const QByteArray deep = QByteArray(300, '(') + "1" + QByteArray(300, ')');
        static const QByteArray chain = "1" + QByteArray("+1").repeated(6000);
        // The text opens 300 parentheses, and the error must land on the 201st one.
        row("nesting limit", deep.constData(), 201, "expressão aninhada demais");
        // The chain is 1 + 6000 × 2 = 12001 characters long, and the error is expected at column
        // 5002, well before its end.
        row("length limit", chain.constData(), 5002, "expressão longa demais");
    }
    void errors() {
        QFETCH(QString, expression);
        QFETCH(int, column);
        QFETCH(QString, message);
        TableContext ctx;
        try {
            Expression::parse(expression)->evaluate(ctx);
            // Reached only if neither parsing nor evaluation threw.
            QFAIL("no error");
        } catch (const ExpressionError& e) {
            // The message is matched as a substring, so extra context around the expected words
            // still passes, while the column must match exactly.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QCOMPARE(e.column(), column);
        }
    }

    void facts() {
        const auto e = Expression::parse(
            QStringLiteral("'Página ' + Page# + ' de ' + TotalPages# + SUM(x.\"A\") + COUNT(MasterData1)"));
        // Names are queried in upper case without the "#", as "TOTALPAGES" for "TotalPages#".
        QVERIFY(e->usesName(QStringLiteral("TOTALPAGES")));
        QVERIFY(!e->usesName(QStringLiteral("LINE")));
        // SUM and COUNT are the two aggregates, kept in source order; the band name of the second
        // is upper-cased.
        QCOMPARE(e->aggregates().size(), std::size_t(2));
        QCOMPARE(e->aggregates()[1]->band, QStringLiteral("MASTERDATA1"));
        QString ds, field;
        QVERIFY(
            Expression::parse(QStringLiteral("frxDBDataset1.\"DESC_PROD\""))->isFieldReference(&ds, &field));
        QCOMPARE(ds, QStringLiteral("frxDBDataset1"));
        QCOMPARE(field, QStringLiteral("DESC_PROD"));
    }

    void registry() {
        FunctionRegistry r;
        RegisterSuiteScriptFunctions(r, [](double, const QString&) { return QString(); });
        // find is given the upper-case name, while names() below lists the registered spelling
        // "ExtensoMoeda".
        const auto* f = r.find(QStringLiteral("SUBSTITUICARACTERSTRING"));
        QVERIFY(f);
        QCOMPARE(f->category, QStringLiteral("ZVK - Funções"));
        QCOMPARE(f->description,
                 QStringLiteral("Substitui um caractere por outro caractere dentro da String"));
        QVERIFY(r.names().contains(QStringLiteral("ExtensoMoeda")));
    }
};

QTEST_GUILESS_MAIN(TestReportExpression)
#include "tst_reportexpression.moc"
