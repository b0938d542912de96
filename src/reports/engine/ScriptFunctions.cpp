/*
 * Registers four script functions under one category in a FunctionRegistry. Two hand their
 * argument, read as a double, to the number-to-words callback the caller supplies, and differ only
 * in the mode string. The other two do case-sensitive text removal and replacement on arguments
 * read through textOf with the locale the registry passes in. Each lambda reads its arguments by
 * index, and the two integers given with each name match how many it reads (1, 2 or 3).
 */
#include "reports/engine/ScriptFunctions.h"

#include "reports/engine/Expression.h"
#include "reports/engine/FunctionRegistry.h"

namespace qv::report {

// numberToWords is captured by value in both lambdas, so the registered functions stay usable
// after this call returns and the caller's copy goes away.
void RegisterSuiteScriptFunctions(FunctionRegistry& registry, NumberToWordsFunction numberToWords) {
    const QString category = QStringLiteral("ZVK - Funções");
    registry.registerFunction(
        QStringLiteral("ExtensoMoeda"), 1, 1,
        [numberToWords](const QVariantList& a) -> QVariant {
            // The only difference from Extenso is the mode "M" handed to the callback; what the
            // mode changes is up to the callback.
            return numberToWords(Expression::toDouble(a[0]), QStringLiteral("M"));
        },
        category, QStringLiteral("function ExtensoMoeda(xValor: Currency): string"),
        QStringLiteral("Valor por Extenso - Moeda"));
    registry.registerFunction(
        QStringLiteral("Extenso"), 1, 1,
        [numberToWords](const QVariantList& a) -> QVariant {
            return numberToWords(Expression::toDouble(a[0]), QString());
        },
        category, QStringLiteral("function Extenso(xValor: Currency): string"),
        QStringLiteral("Valor por Extenso"));
    registry.registerLocaleFunction(
        QStringLiteral("RemoveCaracterString"), 2, 2,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QString what = FunctionRegistry::textOf(a[1], l);
            QString s = FunctionRegistry::textOf(a[0], l);
            // An empty pattern returns the text unchanged. Otherwise every occurrence is removed,
            // matching case exactly: ("1.234.567", ".") gives "1234567", and ("Aa", "a") gives
            // "A".
            return what.isEmpty() ? s : s.remove(what, Qt::CaseSensitive);
        },
        category, QStringLiteral("function RemoveCaracterString(xValor, xCaracter: String): string"),
        QStringLiteral("Remove caractere de String"));
    registry.registerLocaleFunction(
        QStringLiteral("SubstituiCaracterString"), 3, 3,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QString what = FunctionRegistry::textOf(a[1], l);
            QString s = FunctionRegistry::textOf(a[0], l);
            // The empty-pattern guard matters here because QString::replace with an empty search
            // string inserts the replacement around every character. With a pattern, ("a-b-c",
            // "-", "/") gives "a/b/c".
            return what.isEmpty() ? s : s.replace(what, FunctionRegistry::textOf(a[2], l), Qt::CaseSensitive);
        },
        category,
        QStringLiteral("function SubstituiCaracterString(xValor, xCaracter, xSubstituto: String): string"),
        QStringLiteral("Substitui um caractere por outro caractere dentro da String"));
}

} // namespace qv::report
