#pragma once

#include <QString>

// Conversions the system context offers to every screen and report.

// Spells an amount in Brazilian Portuguese, each word preceded by a space. Mode "M" writes the
// currency words (Reais, Centavos); any other mode leaves out the names of those two groups.
// A negative amount is an EConvertError; 10^18 or more (or not a finite number) an ERangeError.
QString NumberToWords(const QString& mode, double amount);

// Rounds half away from zero after dropping floating-point noise (15 significant digits).
double RoundHalfAway(int decimals, double value);
// RoundHalfAway only when the value has a fractional part.
double RoundAmount(int decimals, double value);

// Splits a code of digits into segments whose lengths come in two-digit pairs of the format
// ("01010203": 1, 1, 2 and 3 digits), joined with "."; anything else leaves the code unchanged.
QString FormatAccountCode(const QString& format, const QString& code);

// Pascal-style integer text: optional sign, decimal digits or $/0x hex, 32 bits. Blanks not allowed.
bool ParseIntegerText(const QString& text, int* result);
