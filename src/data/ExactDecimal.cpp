#include "data/ExactDecimal.h"

#include "utils/QvError.h"

#include <cmath>
#include <limits>

namespace ExactDecimal {

namespace {

// The integer and the scaled fraction together may have this many digits; 18 decimal digits always
// fit in a signed 64-bit integer.
constexpr int maxDigits = 18;

ERangeError outOfRange(const QString& text, const QString& fieldName) {
    return ERangeError(QStringLiteral("Valor %1 fora dos limites do campo '%2'.").arg(text, fieldName));
}

} // namespace

qlonglong power10(int scale) {
    qlonglong p = 1;
    for (int i = 0; i < scale; ++i)
        p *= 10;
    return p;
}

// Accepts an optional sign, ASCII digits and at most one '.' or ',' as separator; anything else,
// or no digit at all, throws EConvertError. Example at scale 2: "0.995" keeps "99", rounds up on
// the '5' and gives 100 units.
qlonglong parse(const QString& raw, int scale, const QString& fieldName) {
    const QString text = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    QString intDigits;
    QString fracDigits;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            (seenSeparator ? fracDigits : intDigits).append(c);
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !seenSeparator) {
            seenSeparator = true;
        } else {
            throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido.").arg(raw));
        }
    }
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido.").arg(raw));
    bool roundUp = false;
    if (fracDigits.size() > scale) {
        roundUp = fracDigits.at(scale) >= QLatin1Char('5');
        fracDigits.truncate(scale);
    }
    // Pads the fraction to exactly scale digits, so "1,5" at scale 2 becomes "1" + "50", that is
    // 150 units.
    fracDigits = fracDigits.leftJustified(scale, QLatin1Char('0'));
    QString digits = intDigits + fracDigits;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > maxDigits)
        throw outOfRange(raw, fieldName);
    // digits is empty when neither part leaves a digit, e.g. ".5" at scale 0: the fraction is cut
    // to nothing and rounding alone makes 1.
    qlonglong units = digits.isEmpty() ? 0 : digits.toLongLong();
    if (roundUp)
        ++units;
    return negative ? -units : units;
}

qlonglong toUnits(const QVariant& value, int scale, const QString& fieldName) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long: {
        const qlonglong n = value.toLongLong();
        const qlonglong p = power10(scale);
        // Rejects values whose scaling would overflow; at scale 2 any n above max/100 throws
        // ERangeError instead of wrapping.
        if (n > std::numeric_limits<qlonglong>::max() / p || n < std::numeric_limits<qlonglong>::min() / p)
            throw outOfRange(QString::number(n), fieldName);
        return n * p;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw outOfRange(QString::number(d), fieldName);
        // The shortest text that reads back as this double is what the user meant (1.005, not
        // 1.00499999...), so rounding it to the scale gives the expected cents.
        return parse(QString::number(d, 'g', 15), scale, fieldName);
    }
    case QMetaType::Bool:
        // True stands for the number 1, that is 10^scale units.
        return value.toBool() ? power10(scale) : 0;
    default:
        return parse(value.toString(), scale, fieldName);
    }
}

QString toText(qlonglong units, int scale) {
    const bool negative = units < 0;
    // The magnitude as unsigned keeps the minimum value printable.
    const qulonglong magnitude = negative ? qulonglong(0) - qulonglong(units) : qulonglong(units);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Pads so at least one integer digit stays before the point: -5 units at scale 2 gives
        // "5", then "005", then "0.05", then "-0.05".
        digits = digits.rightJustified(scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

double toDouble(qlonglong units, int scale) {
    if (scale == 0)
        return double(units);
    // Goes through the decimal text so the result is the double that text reads as.
    return toText(units, scale).toDouble();
}

} // namespace ExactDecimal
