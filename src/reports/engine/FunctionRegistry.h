#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qv::report {

// The functions expressions may call, by upper-case name; arguments come by position.
// A new registry holds the built-ins (FormatFloat, FormatDateTime, Copy, Pos, Length, Trim,
// UpperCase, LowerCase, IntToStr, FloatToStr, DateToStr, TimeToStr, DateTimeToStr, StrToInt,
// StrToFloat, Round, Trunc, Abs). The report manager adds the suite's script functions
// (ExtensoMoeda, Extenso, RemoveCaracterString, SubstituiCaracterString):
//
//   engine.functions().registerFunction("RemoveCaracterString", 2, 2,
//       [](const QVariantList& a) { return QString(a[0].toString()).remove(a[1].toString()); },
//       "ZVK - Funções", "function RemoveCaracterString(xValor, xCaracter: String): string",
//       "Remove caractere de String");
//
// A function throws (QvError or std::exception) to report a failure; the text then shows an
// error mark. Functions see only their arguments: no files, processes or network are reachable
// from a template.
class FunctionRegistry {
public:
    using Function = std::function<QVariant(const QVariantList& args)>;
    using LocaleFunction = std::function<QVariant(const QVariantList& args, const QLocale& locale)>;

    struct Entry {
        QString name;
        int minArgs = 0;
        int maxArgs = -1; // -1 = any number
        LocaleFunction call;
        QString category;
        QString declaration;
        QString description;
    };

    FunctionRegistry(); // with the built-ins

    // Adds or replaces a function.
    void registerFunction(const QString& name, int minArgs, int maxArgs, Function function,
                          const QString& category = {}, const QString& declaration = {},
                          const QString& description = {});
    void registerLocaleFunction(const QString& name, int minArgs, int maxArgs, LocaleFunction function,
                                const QString& category = {}, const QString& declaration = {},
                                const QString& description = {});
    const Entry* find(const QString& upperName) const;
    QStringList names() const; // sorted, as registered

    // A value as text, as FloatToStr / DateToStr / IntToStr give it and as "[...]" prints it
    // without a display format: Null '', numbers without grouping (up to 15 significant
    // digits, the locale's decimal separator), dates dd/mm/yyyy, date-times without a midnight
    // time, booleans True/False.
    static QString textOf(const QVariant& value, const QLocale& locale);

private:
    QHash<QString, Entry> entries_;
};

} // namespace qv::report
