#pragma once

// Expressions of report templates: the text inside "[...]" and band conditions.
//
//   literals     123  1.5  'text' ('' is a quote)  #13 (a character by code)  True False Null
//   data         frxDBDataset1."DESC_PROD"   frxDBDataset1.DESC_PROD   <frxDBDataset1."DESC_PROD">
//   names        report variables (TITULO_RELATORIO ...) and system values: Date, Time, Now,
//                Page (Page#), TotalPages (TotalPages#), Line (Line#)
//   operators    lowest first: or | and | not | = <> < > <= >= | + - | * / div mod | unary -
//                (comparisons bind tighter than and/or, unlike Pascal: a > 1 and b < 2 works)
//   calls        IIF(c, a, b) (only the chosen branch is evaluated), registered functions,
//                aggregates SUM/AVG/MIN/MAX(expr[, Band]) and COUNT(Band) / COUNT(expr, Band)
//
// An expression holds at most 5000 nodes and about 200 nested parentheses (both recursive
// passes stay far from the stack's end). Names of functions, variables, datasets and fields are
// case-insensitive. Null takes part in arithmetic and comparison as 0 or '' (as the suite's reports did);
// alone it prints as ''.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qv::report {

class FunctionRegistry;

// A parse or evaluation error with the 1-based column in the expression's text.
class ExpressionError : public std::runtime_error {
public:
    ExpressionError(const QString& message, int column)
        : std::runtime_error(message.toStdString()), message_(message), column_(column) {}
    const QString& message() const { return message_; }
    int column() const { return column_; }
    QString describe() const { return QStringLiteral("%1 (coluna %2)").arg(message_).arg(column_); }

private:
    QString message_;
    int column_;
};

enum class AggregateKind { Sum, Count, Avg, Min, Max };

struct ExprNode;

// What an expression reads while it is evaluated. The layout pass implements it.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // The field a Field node names (node.name = dataset user name, node.field = field name);
    // throws ExpressionError when unknown.
    virtual QVariant fieldValue(const ExprNode& node) = 0;
    // A report variable or system value by upper-case name; false when unknown.
    virtual bool variable(const QString& upperName, QVariant* value) = 0;
    // The current value of an aggregate node.
    virtual QVariant aggregate(const ExprNode* node) = 0;
    virtual const FunctionRegistry& functions() const = 0;
    virtual QLocale locale() const = 0;
};

struct ExprNode {
    enum class Kind { Literal, Name, Field, Unary, Binary, Call, If, Aggregate };
    Kind kind = Kind::Literal;
    int column = 1;
    QVariant value; // Literal
    QString name;   // Name (upper case), Field (dataset), Call (upper case), Unary/Binary operator
    QString field;  // Field
    AggregateKind aggregate = AggregateKind::Sum;
    QString band; // Aggregate: the data band it runs over ("" = the page's first)
    std::vector<std::unique_ptr<ExprNode>> children;
};

class Expression {
public:
    // Throws ExpressionError.
    static std::shared_ptr<Expression> parse(const QString& text);

    const QString& text() const { return text_; }
    const ExprNode* root() const { return root_.get(); }
    // Throws ExpressionError.
    QVariant evaluate(ExpressionContext& context) const;
    // One node of some expression (an aggregate's argument).
    static QVariant evaluateNode(const ExprNode& node, ExpressionContext& context);

    // Facts the layout pass needs.
    bool usesName(const QString& upperName) const; // e.g. "TOTALPAGES"
    std::vector<const ExprNode*> aggregates() const;
    // The dataset and field when the whole expression is one field, else false.
    bool isFieldReference(QString* dataSet, QString* field) const;

    // Value helpers shared with the functions and the layout.
    static bool isNumber(const QVariant& v);
    static bool isDateLike(const QVariant& v);
    static double toDouble(const QVariant& v);
    static bool toBool(const QVariant& v);

private:
    QString text_;
    std::unique_ptr<ExprNode> root_;
};

} // namespace qv::report
