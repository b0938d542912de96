#pragma once

#include <QString>
#include <QVariant>

// Exact decimals held as a scaled 64-bit integer (value = units / 10^scale, up to 18 digits).
namespace ExactDecimal {

qlonglong power10(int scale);
// Integers exactly, doubles by their 15-significant-digit text, texts exactly ('.' or ','),
// rounding half away from zero to the scale. Throws EConvertError / ERangeError.
qlonglong toUnits(const QVariant& value, int scale, const QString& fieldName);
qlonglong parse(const QString& text, int scale, const QString& fieldName);
QString toText(qlonglong units, int scale); // "-1234.50"
double toDouble(qlonglong units, int scale);

} // namespace ExactDecimal
