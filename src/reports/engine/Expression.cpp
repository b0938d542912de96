/*
 * Parses a Pascal-like report expression language into an ExprNode tree and evaluates that tree
 * against an ExpressionContext. Lexer hands out tokens on demand to Parser, a recursive-descent
 * parser whose precedence runs from OR (loosest) through AND, NOT, comparisons, + and -, then * /
 * DIV MOD, down to signs and operands. Parsing is bounded by a nesting depth and a node count so
 * that neither the parser nor the recursive evaluator runs out of stack. Evaluation walks the
 * tree: names, fields and aggregates are answered by the context, calls go to its
 * FunctionRegistry, and comparisons and arithmetic apply fixed rules for nulls, integers, doubles,
 * strings and dates. Expression::parse builds the tree that evaluate and the query methods then
 * read.
 */
#include "reports/engine/Expression.h"

#include "reports/engine/FunctionRegistry.h"
#include "utils/QvError.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace qv::report {

namespace {

// value holds the parsed number or string; column is the 1-based position used in error messages.
struct Token {
    enum Type { End, Number, String, Ident, QuotedName, Op };
    Type type = End;
    QString text;
    QVariant value;
    int column = 1;
};

class Lexer {
public:
    explicit Lexer(const QString& text) : s_(text) {}

    // Skips whitespace and then picks the token kind from its first character. At the end of the
    // text a default End token is returned, carrying the column just past the last character.
    Token next() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        Token t;
        t.column = int(pos_) + 1;
        if (pos_ >= s_.size())
            return t;
        const QChar c = s_[pos_];
        // ".5" is a number, while a lone '.' stays the dataset.field operator.
        if (c.isDigit() || (c == u'.' && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit()))
            return number(t);
        // Both a quote and '#' start a string, since character codes may stand alone or be joined
        // with quoted parts.
        if (c == u'\'' || c == u'#')
            return string(t);
        // A double-quoted name has no escape; it simply runs to the next double quote.
        if (c == u'"') {
            const qsizetype end = s_.indexOf(u'"', pos_ + 1);
            if (end < 0)
                throw ExpressionError(QStringLiteral("nome entre aspas sem fim"), t.column);
            t.type = Token::QuotedName;
            t.text = s_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return t;
        }
        // An identifier may end in a single '#', which stays part of its text; uses() treats NAME
        // and NAME# as the same name.
        if (c.isLetter() || c == u'_') {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_'))
                ++pos_;
            if (pos_ < s_.size() && s_[pos_] == u'#')
                ++pos_;
            t.type = Token::Ident;
            t.text = s_.mid(start, pos_ - start);
            return t;
        }
        // Two-character operators are tried first so that "<=" is not split into "<" and "=".
        static const QString two[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString& op : two) {
            if (QStringView(s_).mid(pos_, 2) == op) {
                t.type = Token::Op;
                t.text = op;
                pos_ += 2;
                return t;
            }
        }
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            t.type = Token::Op;
            t.text = c;
            ++pos_;
            return t;
        }
        throw ExpressionError(QStringLiteral("caractere inesperado '%1'").arg(c), t.column);
    }

private:
    // The fraction is read only when a digit follows the dot, so in "1." the dot stays an
    // operator. The exponent is read only when a digit follows e or its sign, so "2e" lexes as 2
    // followed by the identifier e.
    Token number(Token& t) {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && s_[pos_].isDigit())
            ++pos_;
        bool isFloat = false;
        if (pos_ < s_.size() && s_[pos_] == u'.' && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit()) {
            isFloat = true;
            ++pos_;
            while (pos_ < s_.size() && s_[pos_].isDigit())
                ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E')) {
            qsizetype p = pos_ + 1;
            if (p < s_.size() && (s_[p] == u'+' || s_[p] == u'-'))
                ++p;
            if (p < s_.size() && s_[p].isDigit()) {
                isFloat = true;
                pos_ = p;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
            }
        }
        const QString text = s_.mid(start, pos_ - start);
        t.type = Token::Number;
        t.text = text;
        bool ok = false;
        // Integers that fit become qlonglong. Fractions, exponents and integers too long for
        // qlonglong become double, so "99999999999999999999" yields 1e20.
        if (!isFloat) {
            const qlonglong v = text.toLongLong(&ok);
            if (ok)
                t.value = v;
        }
        if (!ok)
            t.value = text.toDouble();
        return t;
    }

    // 'text', #13 and runs of both ('a'#13#10'b') make one string.
    Token string(Token& t) {
        QString out;
        while (pos_ < s_.size() && (s_[pos_] == u'\'' || s_[pos_] == u'#')) {
            if (s_[pos_] == u'#') {
                const qsizetype start = ++pos_;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
                // start is the 0-based index just after '#', which equals the 1-based column of
                // the '#' itself.
                if (pos_ == start)
                    throw ExpressionError(QStringLiteral("código de caractere esperado após '#'"),
                                          int(start));
                // The decimal code becomes a single UTF-16 unit: #13 is a carriage return, #65 is
                // 'A'.
                out += QChar(char16_t(s_.mid(start, pos_ - start).toUInt()));
                continue;
            }
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size())
                    throw ExpressionError(QStringLiteral("texto sem aspa final"), t.column);
                if (s_[pos_] == u'\'') {
                    // A doubled quote inside the text stands for one quote: 'it''s' reads as it's.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'\'') {
                        out += u'\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                out += s_[pos_++];
            }
        }
        t.type = Token::String;
        t.value = out;
        return t;
    }

    // Only a reference is kept, so the text must outlive the lexer; Expression::parse passes its
    // own stored copy for this reason.
    const QString& s_;
    qsizetype pos_ = 0;
};

// Keywords are case-insensitive and are ordinary Ident tokens, so any identifier is tested by its
// text.
bool isKeyword(const Token& t, const char* word) {
    return t.type == Token::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Limits that keep parsing and evaluation (both recursive) far from the stack's end.
constexpr int kMaxDepth = 600; // three levels per parenthesis: about 200 parentheses
constexpr int kMaxNodes = 5000;

class Parser {
public:
    // Reads the first token, so tok_ always holds the current token not yet consumed.
    explicit Parser(const QString& text) : lexer_(text) { advance(); }

    // Rejects empty input, and rejects any token left after a complete expression. For a String
    // token the message shows its value, since its text is empty.
    std::unique_ptr<ExprNode> parseAll() {
        if (tok_.type == Token::End)
            throw ExpressionError(QStringLiteral("expressão vazia"), 1);
        auto n = orExpr();
        if (tok_.type != Token::End)
            throw ExpressionError(QStringLiteral("'%1' inesperado")
                                      .arg(tok_.text.isEmpty() ? tok_.value.toString() : tok_.text),
                                  tok_.column);
        return n;
    }

private:
    void advance() { tok_ = lexer_.next(); }
    // Every node built by this parser counts toward the limit, including nodes later discarded by
    // primary().
    std::unique_ptr<ExprNode> newNode() {
        if (++nodes_ > kMaxNodes)
            throw ExpressionError(QStringLiteral("expressão longa demais"), tok_.column);
        return std::make_unique<ExprNode>();
    }
    // Counts one level of nesting while it lives.
    struct Nest {
        // RAII: the destructor lowers the depth again even when an exception unwinds the parse.
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth)
                throw ExpressionError(QStringLiteral("expressão aninhada demais"), p_.tok_.column);
        }
        ~Nest() { --p_.depth_; }
        Parser& p_;
    };
    bool isOp(const char* op) const { return tok_.type == Token::Op && tok_.text == QLatin1String(op); }
    void expectOp(const char* op) {
        if (!isOp(op))
            throw ExpressionError(QStringLiteral("'%1' esperado").arg(QLatin1String(op)), tok_.column);
        advance();
    }

    // A binary node stores its operator text and the operator's column, used in evaluation errors.
    std::unique_ptr<ExprNode> binary(const QString& op, int column, std::unique_ptr<ExprNode> l,
                                     std::unique_ptr<ExprNode> r) {
        auto n = newNode();
        n->kind = ExprNode::Kind::Binary;
        n->name = op;
        n->column = column;
        n->children.push_back(std::move(l));
        n->children.push_back(std::move(r));
        return n;
    }

    // Left-associative: "a or b or c" parses as (a or b) or c.
    std::unique_ptr<ExprNode> orExpr() {
        const Nest nest(*this);
        auto l = andExpr();
        while (isKeyword(tok_, "or")) {
            const int col = tok_.column;
            advance();
            l = binary(QStringLiteral("OR"), col, std::move(l), andExpr());
        }
        return l;
    }
    std::unique_ptr<ExprNode> andExpr() {
        auto l = notExpr();
        while (isKeyword(tok_, "and")) {
            const int col = tok_.column;
            advance();
            l = binary(QStringLiteral("AND"), col, std::move(l), notExpr());
        }
        return l;
    }
    // NOT binds more loosely than comparisons, so "not a = b" means not (a = b); repeated NOTs
    // nest.
    std::unique_ptr<ExprNode> notExpr() {
        const Nest nest(*this);
        if (isKeyword(tok_, "not")) {
            auto n = newNode();
            n->kind = ExprNode::Kind::Unary;
            n->name = QStringLiteral("NOT");
            n->column = tok_.column;
            advance();
            n->children.push_back(notExpr());
            return n;
        }
        return comparison();
    }
    // Comparisons chain left to right: "a < b < c" compares the result of a < b with c.
    std::unique_ptr<ExprNode> comparison() {
        auto l = additive();
        while (tok_.type == Token::Op && (tok_.text == u"=" || tok_.text == u"<>" || tok_.text == u"<" ||
                                          tok_.text == u">" || tok_.text == u"<=" || tok_.text == u">=")) {
            const QString op = tok_.text;
            const int col = tok_.column;
            advance();
            l = binary(op, col, std::move(l), additive());
        }
        return l;
    }
    std::unique_ptr<ExprNode> additive() {
        auto l = multiplicative();
        while (isOp("+") || isOp("-")) {
            const QString op = tok_.text;
            const int col = tok_.column;
            advance();
            l = binary(op, col, std::move(l), multiplicative());
        }
        return l;
    }
    std::unique_ptr<ExprNode> multiplicative() {
        auto l = unary();
        while (isOp("*") || isOp("/") || isKeyword(tok_, "div") || isKeyword(tok_, "mod")) {
            // Upper-cased so that div and mod written in any case match the DIV and MOD names the
            // evaluator checks.
            const QString op = tok_.text.toUpper();
            const int col = tok_.column;
            advance();
            l = binary(op, col, std::move(l), unary());
        }
        return l;
    }
    // Signs bind tighter than * and /, so "-2*3" is (-2)*3.
    std::unique_ptr<ExprNode> unary() {
        const Nest nest(*this);
        if (isOp("-") || isOp("+")) {
            auto n = newNode();
            n->kind = ExprNode::Kind::Unary;
            n->name = tok_.text;
            n->column = tok_.column;
            advance();
            n->children.push_back(unary());
            return n;
        }
        return primary();
    }

    // dataset "." (quoted name | identifier)
    std::unique_ptr<ExprNode> fieldAfterDot(const Token& dataSet) {
        // The dataset name keeps its spelling, while the field comes from a plain identifier or a
        // double-quoted name.
        auto n = newNode();
        n->kind = ExprNode::Kind::Field;
        n->column = dataSet.column;
        n->name = dataSet.text;
        if (tok_.type != Token::QuotedName && tok_.type != Token::Ident)
            throw ExpressionError(QStringLiteral("nome de campo esperado"), tok_.column);
        n->field = tok_.text;
        advance();
        return n;
    }

    // A node is allocated and counted before the token is examined. In the parenthesis and
    // <dataset.field> forms that node is discarded.
    std::unique_ptr<ExprNode> primary() {
        auto n = newNode();
        n->column = tok_.column;
        switch (tok_.type) {
        case Token::End:
            throw ExpressionError(QStringLiteral("fim inesperado da expressão"), tok_.column);
        case Token::Number:
        case Token::String:
            n->kind = ExprNode::Kind::Literal;
            n->value = tok_.value;
            advance();
            return n;
        case Token::QuotedName:
            throw ExpressionError(
                QStringLiteral("nome entre aspas fora de um campo (use 'texto' para textos)"), tok_.column);
        case Token::Op:
            // Parentheses add no node of their own; the inner tree is returned directly.
            if (isOp("(")) {
                advance();
                auto inner = orExpr();
                expectOp(")");
                return inner;
            }
            // '<' can only begin an operand here, so it is read as the bracket form, which
            // requires a closing '>'.
            if (isOp("<")) { // <dataset."FIELD"> or <Name>
                advance();
                if (tok_.type != Token::Ident)
                    throw ExpressionError(QStringLiteral("nome esperado após '<'"), tok_.column);
                const Token id = tok_;
                advance();
                if (isOp(".")) {
                    advance();
                    n = fieldAfterDot(id);
                } else {
                    n->kind = ExprNode::Kind::Name;
                    n->name = id.text.toUpper();
                }
                expectOp(">");
                return n;
            }
            throw ExpressionError(QStringLiteral("'%1' inesperado").arg(tok_.text), tok_.column);
        case Token::Ident:
            break;
        }
        const Token id = tok_;
        advance();
        // null becomes a Literal holding an invalid QVariant.
        if (isKeyword(id, "true") || isKeyword(id, "false")) {
            n->kind = ExprNode::Kind::Literal;
            n->value = isKeyword(id, "true");
            return n;
        }
        if (isKeyword(id, "null")) {
            n->kind = ExprNode::Kind::Literal;
            return n;
        }
        // Binary-only keywords cannot begin an operand.
        if (isKeyword(id, "and") || isKeyword(id, "or") || isKeyword(id, "div") || isKeyword(id, "mod"))
            throw ExpressionError(QStringLiteral("'%1' inesperado").arg(id.text), id.column);
        if (isOp(".")) {
            advance();
            return fieldAfterDot(id);
        }
        const QString upper = id.text.toUpper();
        // A bare identifier is a Name, stored upper-cased.
        if (!isOp("(")) {
            n->kind = ExprNode::Kind::Name;
            n->name = upper;
            return n;
        }
        advance();
        std::vector<std::unique_ptr<ExprNode>> args;
        // Empty parentheses give zero arguments. Arguments are full expressions separated by
        // commas.
        if (!isOp(")")) {
            for (;;) {
                args.push_back(orExpr());
                if (isOp(",")) {
                    advance();
                    continue;
                }
                break;
            }
        }
        expectOp(")");
        n->name = upper;
        // IIF gets its own node kind so that evaluation runs only the chosen branch.
        if (upper == u"IIF") {
            if (args.size() != 3)
                throw ExpressionError(QStringLiteral("IIF pede 3 argumentos"), id.column);
            n->kind = ExprNode::Kind::If;
            n->children = std::move(args);
            return n;
        }
        static const QHash<QString, AggregateKind> aggregates = {
            {QStringLiteral("SUM"), AggregateKind::Sum},
            {QStringLiteral("COUNT"), AggregateKind::Count},
            {QStringLiteral("AVG"), AggregateKind::Avg},
            {QStringLiteral("MIN"), AggregateKind::Min},
            {QStringLiteral("MAX"), AggregateKind::Max}};
        if (const auto it = aggregates.constFind(upper); it != aggregates.cend()) {
            n->kind = ExprNode::Kind::Aggregate;
            n->aggregate = *it;
            // COUNT(Band) counts rows; the others take (expr[, Band]).
            std::size_t bandArg = 1;
            // SUM(x) has no band, SUM(x, Detail) names the band Detail, and COUNT(Detail) counts
            // the rows of Detail.
            if (*it == AggregateKind::Count && args.size() == 1)
                bandArg = 0;
            else if (args.empty())
                throw ExpressionError(QStringLiteral("%1 pede uma expressão").arg(id.text), id.column);
            if (args.size() > bandArg + 2)
                throw ExpressionError(QStringLiteral("argumentos demais em %1").arg(id.text), id.column);
            if (args.size() > bandArg) {
                // The band argument must be a plain Name, written bare or as <Name>; its
                // upper-cased name is stored.
                if (args[bandArg]->kind != ExprNode::Kind::Name)
                    throw ExpressionError(QStringLiteral("nome de banda esperado"), args[bandArg]->column);
                n->band = args[bandArg]->name;
            }
            // Only the forms with an expression keep it as a child; COUNT(Band) has none.
            if (bandArg == 1)
                n->children.push_back(std::move(args[0]));
            return n;
        }
        // Any other name becomes a Call resolved when evaluated, so an unknown function parses and
        // fails only at evaluation.
        n->kind = ExprNode::Kind::Call;
        n->children = std::move(args);
        return n;
    }

    Lexer lexer_;
    Token tok_;
    int depth_ = 0;
    int nodes_ = 0;
};

bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isString(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

// A bare time is placed on 1899-12-30, the day zero used in this file, so times compare and
// convert as fractions of a day.
QDateTime toDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

// Null stands for the other side's empty value.
QVariant emptyLike(const QVariant& other) {
    // Null next to 'abc' acts as '', and next to 5 or true it acts as 0. Next to a date it stays
    // null.
    if (isString(other))
        return QString();
    if (Expression::isNumber(other) || other.typeId() == QMetaType::Bool)
        return qlonglong(0);
    return {};
}

[[noreturn]] void typeError(const ExprNode& n, const QVariant& a, const QVariant& b) {
    throw ExpressionError(QStringLiteral("tipos incompatíveis para '%1': %2 e %3")
                              .arg(n.name, QString::fromLatin1(a.typeName() ? a.typeName() : "Null"),
                                   QString::fromLatin1(b.typeName() ? b.typeName() : "Null")),
                          n.column);
}

// Null = '' is true, and Null sorts before a date. Two integers compare as qlonglong, keeping
// precision a double would lose. false < true, and strings compare with case-sensitive
// QString::compare. A string against a number compares numerically when the string parses ('10' >
// 9); otherwise both sides compare as text. Other pairs, such as a date and a string or a bool and
// a number, raise a type error.
int compareValues(const ExprNode& n, QVariant a, QVariant b) {
    if (!a.isValid() && !b.isValid())
        return 0;
    if (!a.isValid())
        a = emptyLike(b);
    if (!b.isValid())
        b = emptyLike(a);
    if (!a.isValid())
        return -1;
    if (!b.isValid())
        return 1;
    if (Expression::isNumber(a) && Expression::isNumber(b)) {
        if (isIntegral(a) && isIntegral(b))
            return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (Expression::isDateLike(a) && Expression::isDateLike(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    if (isString(a) && isString(b))
        return a.toString().compare(b.toString());
    if ((isString(a) && Expression::isNumber(b)) || (Expression::isNumber(a) && isString(b))) {
        bool ok = false;
        const double s = (isString(a) ? a : b).toString().toDouble(&ok);
        if (ok) {
            const double x = isString(a) ? s : a.toDouble(), y = isString(b) ? s : b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return a.toString().compare(b.toString());
    }
    typeError(n, a, b);
}

QVariant arithmetic(const ExprNode& n, QVariant a, QVariant b, const QLocale& locale) {
    const QString& op = n.name;
    if (!a.isValid() && !b.isValid())
        return {};
    if (!a.isValid())
        a = emptyLike(b);
    if (!b.isValid())
        b = emptyLike(a);
    // '+' with a string on either side joins the texts of both sides, formatted through
    // FunctionRegistry::textOf with the context's locale. Null + 5 is 5, and Null + Null is Null.
    if (op == u"+" && (isString(a) || isString(b)))
        return FunctionRegistry::textOf(a, locale) + FunctionRegistry::textOf(b, locale);
    if (op == u"+" || op == u"-") {
        // Adds days to a date. A QDate plus an integer stays a QDate; otherwise the result is a
        // QDateTime moved by milliseconds, so adding 0.5 gives noon.
        if (Expression::isDateLike(a) && Expression::isNumber(b)) {
            const double days = op == u"+" ? b.toDouble() : -b.toDouble();
            if (a.typeId() == QMetaType::QDate && isIntegral(b))
                return a.toDate().addDays(qlonglong(days));
            return toDateTime(a).addMSecs(qlonglong(std::llround(days * 86400000.0)));
        }
        // Date minus date gives days as a double: two moments 36 hours apart give 1.5.
        if (op == u"-" && Expression::isDateLike(a) && Expression::isDateLike(b))
            return double(toDateTime(b).msecsTo(toDateTime(a))) / 86400000.0;
    }
    if (!Expression::isNumber(a) || !Expression::isNumber(b))
        typeError(n, a, b);
    const bool ints = isIntegral(a) && isIntegral(b);
    // Integer-only, truncating toward zero: -7 DIV 2 is -3 and -7 MOD 2 is -1.
    if (op == u"DIV" || op == u"MOD") {
        if (!ints)
            typeError(n, a, b);
        const qlonglong y = b.toLongLong();
        if (y == 0)
            throw ExpressionError(QStringLiteral("divisão por zero"), n.column);
        return op == u"DIV" ? a.toLongLong() / y : a.toLongLong() % y;
    }
    // '/' always returns a double: 7/2 is 3.5.
    if (op == u"/") {
        if (b.toDouble() == 0)
            throw ExpressionError(QStringLiteral("divisão por zero"), n.column);
        return a.toDouble() / b.toDouble();
    }
    // Integer +, - and * detect overflow with the GCC/Clang builtins and then fall through to
    // double arithmetic instead of wrapping.
    if (ints) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        qlonglong r = 0;
        bool overflow = false;
        if (op == u"+")
            overflow = __builtin_add_overflow(x, y, &r);
        else if (op == u"-")
            overflow = __builtin_sub_overflow(x, y, &r);
        else
            overflow = __builtin_mul_overflow(x, y, &r);
        if (!overflow)
            return r;
    }
    const double x = a.toDouble(), y = b.toDouble();
    if (op == u"+")
        return x + y;
    if (op == u"-")
        return x - y;
    return x * y;
}

QVariant eval(const ExprNode& n, ExpressionContext& ctx);

// When the left value is an integer, the right side is always evaluated, and two integers combine
// bitwise: 6 AND 3 is 2. A non-integer left value short-circuits: false AND x never evaluates x.
// Both logical paths return a bool.
QVariant evalLogic(const ExprNode& n, ExpressionContext& ctx) {
    const QVariant a = eval(*n.children[0], ctx);
    const bool isAnd = n.name == u"AND";
    if (isIntegral(a)) { // bitwise on integers, as Pascal
        const QVariant b = eval(*n.children[1], ctx);
        if (isIntegral(b))
            return isAnd ? (a.toLongLong() & b.toLongLong()) : (a.toLongLong() | b.toLongLong());
        return isAnd ? (Expression::toBool(a) && Expression::toBool(b))
                     : (Expression::toBool(a) || Expression::toBool(b));
    }
    const bool x = Expression::toBool(a);
    if (isAnd && !x)
        return false;
    if (!isAnd && x)
        return true;
    return Expression::toBool(eval(*n.children[1], ctx));
}

QVariant eval(const ExprNode& n, ExpressionContext& ctx) {
    switch (n.kind) {
    case ExprNode::Kind::Literal:
        return n.value;
    case ExprNode::Kind::Name: {
        QVariant v;
        // Unknown names raise an error at the name's column.
        if (!ctx.variable(n.name, &v))
            throw ExpressionError(QStringLiteral("nome desconhecido '%1'").arg(n.name), n.column);
        return v;
    }
    case ExprNode::Kind::Field:
        // Errors from the context are raised again with this field's column.
        try {
            return ctx.fieldValue(n);
        } catch (const ExpressionError& e) {
            throw ExpressionError(e.message(), n.column);
        }
    case ExprNode::Kind::Unary: {
        const QVariant v = eval(*n.children[0], ctx);
        if (n.name == u"NOT") {
            // NOT on an integer is the bitwise complement: NOT 0 is -1.
            if (isIntegral(v))
                return ~v.toLongLong();
            return !Expression::toBool(v);
        }
        // A sign applied to Null gives Null.
        if (!v.isValid())
            return {};
        if (!Expression::isNumber(v))
            throw ExpressionError(QStringLiteral("número esperado após '%1'").arg(n.name), n.column);
        if (n.name == u"+")
            return v;
        if (isIntegral(v))
            return -v.toLongLong();
        return -v.toDouble();
    }
    case ExprNode::Kind::Binary: {
        // Sent off before both sides are evaluated so that evalLogic can short-circuit.
        if (n.name == u"AND" || n.name == u"OR")
            return evalLogic(n, ctx);
        const QVariant a = eval(*n.children[0], ctx);
        const QVariant b = eval(*n.children[1], ctx);
        const QString& op = n.name;
        if (op == u"=")
            return compareValues(n, a, b) == 0;
        if (op == u"<>")
            return compareValues(n, a, b) != 0;
        if (op == u"<")
            return compareValues(n, a, b) < 0;
        if (op == u">")
            return compareValues(n, a, b) > 0;
        if (op == u"<=")
            return compareValues(n, a, b) <= 0;
        if (op == u">=")
            return compareValues(n, a, b) >= 0;
        return arithmetic(n, a, b, ctx.locale());
    }
    case ExprNode::Kind::If:
        // Only the chosen branch is evaluated.
        return Expression::toBool(eval(*n.children[0], ctx)) ? eval(*n.children[1], ctx)
                                                             : eval(*n.children[2], ctx);
    case ExprNode::Kind::Aggregate:
        return ctx.aggregate(&n);
    case ExprNode::Kind::Call: {
        // The argument count is checked before any argument is evaluated; a negative maxArgs means
        // no upper limit.
        const FunctionRegistry::Entry* f = ctx.functions().find(n.name);
        if (!f)
            throw ExpressionError(QStringLiteral("função desconhecida '%1'").arg(n.name), n.column);
        const int count = int(n.children.size());
        if (count < f->minArgs || (f->maxArgs >= 0 && count > f->maxArgs))
            throw ExpressionError(
                QStringLiteral("número errado de argumentos em %1: %2").arg(f->name).arg(count), n.column);
        QVariantList args;
        args.reserve(count);
        for (const auto& c : n.children)
            args.push_back(eval(*c, ctx));
        // ExpressionError passes through unchanged. QvError and standard exceptions are wrapped
        // with the function name and the call's column.
        try {
            return f->call(args, ctx.locale());
        } catch (const ExpressionError&) {
            throw;
        } catch (const QvError& e) {
            throw ExpressionError(QStringLiteral("%1: %2").arg(f->name, e.text()), n.column);
        } catch (const std::exception& e) {
            throw ExpressionError(QStringLiteral("%1: %2").arg(f->name, QString::fromUtf8(e.what())),
                                  n.column);
        }
    }
    }
    return {};
}

// Pre-order walk that collects every aggregate node, including those nested inside other
// aggregates.
void collect(const ExprNode* n, std::vector<const ExprNode*>& out) {
    if (n->kind == ExprNode::Kind::Aggregate)
        out.push_back(n);
    for (const auto& c : n->children)
        collect(c.get(), out);
}

// Matches both NAME and NAME#. Names are stored upper-cased, so callers pass upper-case text.
bool uses(const ExprNode* n, const QString& name) {
    if (n->kind == ExprNode::Kind::Name && (n->name == name || n->name == name + u'#'))
        return true;
    for (const auto& c : n->children)
        if (uses(c.get(), name))
            return true;
    return false;
}

} // namespace

// The text is stored in the Expression before parsing because Lexer keeps only a reference to it.
// A parse error propagates as ExpressionError, and no Expression is returned.
std::shared_ptr<Expression> Expression::parse(const QString& text) {
    auto e = std::make_shared<Expression>();
    e->text_ = text;
    Parser p(e->text_);
    e->root_ = p.parseAll();
    return e;
}

QVariant Expression::evaluate(ExpressionContext& context) const {
    return eval(*root_, context);
}

QVariant Expression::evaluateNode(const ExprNode& node, ExpressionContext& context) {
    return eval(node, context);
}

bool Expression::usesName(const QString& upperName) const {
    return uses(root_.get(), upperName);
}

std::vector<const ExprNode*> Expression::aggregates() const {
    std::vector<const ExprNode*> out;
    collect(root_.get(), out);
    return out;
}

// True only when the whole expression is one field reference such as ds."F"; the outputs are
// written only then.
bool Expression::isFieldReference(QString* dataSet, QString* field) const {
    if (root_->kind != ExprNode::Kind::Field)
        return false;
    *dataSet = root_->name;
    *field = root_->field;
    return true;
}

bool Expression::isNumber(const QVariant& v) {
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool Expression::isDateLike(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ||
           v.typeId() == QMetaType::QTime;
}

// Null is 0. Strings are trimmed and parsed, then retried with ',' as the decimal point, so ' 3,5
// ' gives 3.5; otherwise EConvertError is thrown. Booleans give 1 or 0, and dates give days since
// 1899-12-30 with the time as a fraction.
double Expression::toDouble(const QVariant& v) {
    if (!v.isValid())
        return 0;
    if (isString(v)) {
        bool ok = false;
        QString t = v.toString().trimmed();
        double d = t.toDouble(&ok);
        if (!ok)
            d = t.replace(u',', u'.').toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um número válido").arg(v.toString()));
        return d;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isDateLike(v))
        return double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(toDateTime(v))) / 86400000.0;
    return v.toDouble();
}

// Null is false, and numbers are true when non-zero. Strings are true unless empty, "0" or "false"
// in any case. Any other type, dates included, is true.
bool Expression::toBool(const QVariant& v) {
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    if (isString(v)) {
        const QString s = v.toString();
        return !s.isEmpty() && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && s != u"0";
    }
    return true;
}

} // namespace qv::report
