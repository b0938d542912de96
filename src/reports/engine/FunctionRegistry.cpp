/*
 * Holds the functions that report expressions may call, keyed by upper-case name, and turns values
 * into the text they print as. The constructor fills the table with the built-ins through
 * registerLocaleFunction, which every registration ends in, so each entry is called the same way:
 * with its positional arguments and the report's locale. find looks an entry up by a name already
 * in upper case, and names lists them for display. The helpers in the anonymous namespace turn
 * arguments into text, date-times and whole numbers, and they throw when a value cannot be
 * converted.
 */
#include "reports/engine/FunctionRegistry.h"

#include "data/DisplayFormat.h"
#include "reports/engine/Expression.h"
#include "utils/QvError.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace qv::report {

namespace {

QString str(const QVariant& v, const QLocale& l) {
    return FunctionRegistry::textOf(v, l);
}

// Each kind of value is turned into one date-time, so every date function accepts dates, times,
// numbers and text alike. A bare time is placed on day zero, 1899-12-30. A number counts days from
// that day, so 1.5 gives 1899-12-31 12:00. Null gives an invalid date-time, which the callers
// print as ''.
QDateTime dateTimeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (Expression::isNumber(v)) // a date as a day count: days since 1899-12-30
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0))
            .addMSecs(qlonglong(std::llround(v.toDouble() * 86400000.0)));
    if (!v.isValid())
        return {};
    const QString s = v.toString().trimmed();
    // The formats are tried in order, longest first, so a value with seconds is never matched by a
    // shorter pattern. If none fits, EConvertError is thrown.
    for (const char* f :
         {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(s));
}

// The cast truncates toward zero, so -2.7 gives -2. The bound keeps the value inside the qlonglong
// range before the cast, and NaN or infinity throws instead.
qlonglong toInt(const QVariant& v) {
    const double d = Expression::toDouble(v);
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw ERangeError(QStringLiteral("número fora da faixa"));
    return qlonglong(d);
}

} // namespace

FunctionRegistry::FunctionRegistry() {
    const QString cat = QStringLiteral("Texto e números");
    registerLocaleFunction(
        QStringLiteral("FormatFloat"), 2, 2,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            // A Null value to be formatted prints as '' instead of being formatted as a number.
            if (!a[1].isValid())
                return QString();
            return DisplayFormat::formatNumber(Expression::toDouble(a[1]), a[0].toString(), l);
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("FormatDateTime"), 2, 2,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QDateTime d = dateTimeOf(a[1]);
            return d.isValid() ? DisplayFormat::formatDateTime(d, a[0].toString(), l) : QString();
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("Copy"), 3, 3,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QString s = str(a[0], l);
            // A start below 1 is raised to 1, as in Pascal's Copy. For example, Copy('abcdef', 2,
            // 3) calls mid(1, 3) and gives 'bcd'. A start past the end, or a count of zero or
            // less, gives ''.
            const qlonglong index = std::max<qlonglong>(1, toInt(a[1]));
            const qlonglong count = toInt(a[2]);
            if (count <= 0 || index > s.size())
                return QString();
            return s.mid(index - 1, count);
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("Pos"), 2, 2,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            // QString::indexOf returns -1 when the text is not found, so the +1 gives Pos its
            // 1-based result, with 0 meaning "not found".
            return qlonglong(str(a[1], l).indexOf(str(a[0], l)) + 1);
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("Length"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant { return qlonglong(str(a[0], l).size()); },
        cat);
    registerLocaleFunction(
        QStringLiteral("Trim"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant { return str(a[0], l).trimmed(); }, cat);
    registerLocaleFunction(
        QStringLiteral("UpperCase"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant { return str(a[0], l).toUpper(); }, cat);
    registerLocaleFunction(
        QStringLiteral("LowerCase"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant { return str(a[0], l).toLower(); }, cat);
    registerLocaleFunction(
        QStringLiteral("IntToStr"), 1, 1,
        [](const QVariantList& a, const QLocale&) -> QVariant { return QString::number(toInt(a[0])); }, cat);
    registerLocaleFunction(
        QStringLiteral("FloatToStr"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            return textOf(Expression::toDouble(a[0]), l);
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("DateToStr"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QDateTime d = dateTimeOf(a[0]);
            return d.isValid() ? DisplayFormat::formatDate(d.date(), QStringLiteral("dd/mm/yyyy"), l)
                               : QString();
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("TimeToStr"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QDateTime d = dateTimeOf(a[0]);
            return d.isValid() ? DisplayFormat::formatTime(d.time(), QStringLiteral("hh:nn:ss"), l)
                               : QString();
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("DateTimeToStr"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            const QDateTime d = dateTimeOf(a[0]);
            return d.isValid() ? textOf(d, l) : QString();
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("StrToInt"), 1, 1,
        [](const QVariantList& a, const QLocale& l) -> QVariant {
            bool ok = false;
            // The text is trimmed before parsing, so ' 12 ' gives 12. The error message shows the
            // untrimmed text.
            const qlonglong v = str(a[0], l).trimmed().toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' não é um inteiro válido").arg(str(a[0], l)));
            return v;
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("StrToFloat"), 1, 1,
        [](const QVariantList& a, const QLocale&) -> QVariant {
            return Expression::toDouble(a[0].isValid() ? QVariant(a[0].toString()) : QVariant(QString()));
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("Round"), 1, 1,
        [](const QVariantList& a, const QLocale&) -> QVariant {
            // std::llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
            return qlonglong(std::llround(Expression::toDouble(a[0])));
        },
        cat);
    registerLocaleFunction(
        QStringLiteral("Trunc"), 1, 1,
        [](const QVariantList& a, const QLocale&) -> QVariant { return toInt(a[0]); }, cat);
    registerLocaleFunction(
        QStringLiteral("Abs"), 1, 1,
        [](const QVariantList& a, const QLocale&) -> QVariant {
            if (a[0].typeId() == QMetaType::LongLong || a[0].typeId() == QMetaType::Int)
                return std::llabs(a[0].toLongLong());
            return std::fabs(Expression::toDouble(a[0]));
        },
        cat);
}

// A plain function is wrapped in a lambda that ignores the locale, so the registry stores a single
// call signature.
void FunctionRegistry::registerFunction(const QString& name, int minArgs, int maxArgs, Function function,
                                        const QString& category, const QString& declaration,
                                        const QString& description) {
    registerLocaleFunction(
        name, minArgs, maxArgs,
        [f = std::move(function)](const QVariantList& a, const QLocale&) { return f(a); }, category,
        declaration, description);
}

void FunctionRegistry::registerLocaleFunction(const QString& name, int minArgs, int maxArgs,
                                              LocaleFunction function, const QString& category,
                                              const QString& declaration, const QString& description) {
    Entry e;
    e.name = name;
    e.minArgs = minArgs;
    e.maxArgs = maxArgs;
    e.call = std::move(function);
    e.category = category;
    e.declaration = declaration;
    e.description = description;
    // The key is upper case, so a name registered again in any case replaces the earlier entry.
    // The entry keeps the name as it was given, and names() shows that form.
    entries_.insert(name.toUpper(), std::move(e));
}

// The pointer refers to storage inside the QHash. A later registration can rehash the table and
// move it, so hold the pointer only while no function is being added.
const FunctionRegistry::Entry* FunctionRegistry::find(const QString& upperName) const {
    const auto it = entries_.constFind(upperName);
    return it == entries_.cend() ? nullptr : &*it;
}

QStringList FunctionRegistry::names() const {
    QStringList out;
    for (const Entry& e : entries_)
        out << e.name;
    // The entries are sorted because QHash iteration order is arbitrary.
    out.sort(Qt::CaseInsensitive);
    return out;
}

// The QVariant type is what picks the form of the text. Whole-number types print as plain digits,
// and floating-point and date types go through DisplayFormat with no display format.
QString FunctionRegistry::textOf(const QVariant& v, const QLocale& locale) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return DisplayFormat::format(v.toDouble(), FieldType::Float, 0, {}, locale);
    case QMetaType::QDate:
        return DisplayFormat::format(v, FieldType::Date, 0, {}, locale);
    case QMetaType::QTime:
        return DisplayFormat::format(v, FieldType::Time, 0, {}, locale);
    case QMetaType::QDateTime:
        return DisplayFormat::format(v, FieldType::DateTime, 0, {}, locale);
    case QMetaType::Bool:
        // Booleans print in English as True/False whatever the locale, which matches the literals
        // that expressions accept.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

} // namespace qv::report
