/*
 * Spells amounts in Portuguese words, rounds half away from zero, parses Pascal-style integer text
 * and formats account codes. NumberToWords formats the amount with two decimals and splitGroups
 * cuts it into seven three-digit groups. It then walks down from the highest non-empty group, with
 * writeDigits spelling each group and group names added in singular or plural. RoundAmount hands
 * fractional values to RoundHalfAway. FormatAccountCode reads each two-digit segment length with
 * ParseIntegerText.
 */
#include "core/Conversions.h"

#include "utils/QvError.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace {

// These tables are indexed by a digit value. Index 0 stays empty because writeDigits skips zero
// digits.
const std::array<const char*, 10> unitWords{"",      "Um",   "Dois", "Três", "Quatro",
                                            "Cinco", "Seis", "Sete", "Oito", "Nove"};
const std::array<const char*, 10> tenWords{"",          "Dez",      "Vinte",   "Trinta",  "Quarenta",
                                           "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
const std::array<const char*, 10> hundredWords{
    "",           "Cento",      "Duzentos",   "Trezentos",  "Quatrocentos",
    "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
// Used only when the tens digit is 1 and units is 1 to 9, giving eleven to nineteen.
const std::array<const char*, 10> teenWords{"",       "Onze",      "Doze",      "Treze",   "Quatorze",
                                            "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};

struct GroupName {
    const char* plural;
    const char* singular;
};
// Group 0 is the centavos, 1 the reais, 2 thousands ... 6 quadrillions.
const std::array<GroupName, 7> groupNames{{{"Centavos", "Centavo"},
                                           {"Reais", "Real"},
                                           {"Mil", "Mil"},
                                           {"Milhões", "Milhão"},
                                           {"Bilhões", "Bilhão"},
                                           {"Trilhões", "Trilhão"},
                                           {"Quatrilhões", "Quatrilhão"}}};
// Six groups above the centavos allow 18 integer digits, which matches the 1e18 limit checked in
// NumberToWords.
constexpr int topGroup = 6;

struct Group {
    int hundreds = 0;
    int tens = 0;
    int units = 0;
    int value() const { return hundreds * 100 + tens * 10 + units; }
    // Used for the " e" before a group such as 200. 1200 becomes "Um Mil e Duzentos".
    bool wholeHundred() const { return hundreds != 0 && tens == 0 && units == 0; }
};

// Positions are counted from the right, and a position past the left end reads as 0. With "1234",
// fromRight 5 gives 0, which pads short numbers with leading zeros.
int digitAt(const QString& digits, qsizetype fromRight) {
    const qsizetype i = digits.size() - 1 - fromRight;
    return i >= 0 ? digits.at(i).digitValue() : 0;
}

// Group g of 1 or more takes digits (g-1)*3 to (g-1)*3+2 from the right. With "1234", group 1 is
// 2,3,4 and group 2 is 0,0,1. centDigits must hold two characters, which the 'f',2 format ensures.
std::array<Group, topGroup + 1> splitGroups(const QString& integerDigits, const QString& centDigits) {
    std::array<Group, topGroup + 1> groups{};
    groups[0].tens = centDigits.at(0).digitValue();
    groups[0].units = centDigits.at(1).digitValue();
    for (int g = 1; g <= topGroup; ++g) {
        const int base = (g - 1) * 3;
        groups[g] = {digitAt(integerDigits, base + 2), digitAt(integerDigits, base + 1),
                     digitAt(integerDigits, base)};
    }
    return groups;
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// joiner adds " e" whenever out already holds words, even from a higher group. So 1030 gives "Um
// Mil e Trinta". Exactly 100 is "Cem", while 101 is "Cento e Um". Teens return early because they
// already include the units.
void writeDigits(QString& out, const Group& group) {
    auto word = [&out](const char* w) { out += QLatin1Char(' ') + QString::fromUtf8(w); };
    auto joiner = [&out] {
        if (!isBlank(out))
            out += QStringLiteral(" e");
    };
    if (group.hundreds != 0)
        word(group.value() == 100 ? "Cem" : hundredWords[group.hundreds]);
    if (group.tens == 1 && group.units > 0) {
        joiner();
        word(teenWords[group.units]);
        return;
    }
    if (group.tens != 0) {
        joiner();
        word(tenWords[group.tens]);
    }
    if (group.units != 0) {
        joiner();
        word(unitWords[group.units]);
    }
}

} // namespace

// Example: 1234.56 in mode "M" gives " Um Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis
// Centavos".
QString NumberToWords(const QString& mode, double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e18)
        throw ERangeError(QStringLiteral("Valor %1 grande demais para ser escrito por extenso (o limite é "
                                         "999.999.999.999.999.999,99).")
                              .arg(amount, 0, 'f', 2));
    // The sign is checked on the formatted text, so an amount that formats with a leading '-' is
    // rejected.
    const QString formatted = QString::number(amount, 'f', 2);
    if (formatted.startsWith(QLatin1Char('-')))
        throw EConvertError(
            QStringLiteral("'%1' não é um valor válido para escrever por extenso.").arg(formatted));
    // Rounding to two decimals can carry into the next power of ten.
    const qsizetype point = formatted.indexOf(QLatin1Char('.'));
    const QString integerDigits = formatted.left(point);
    if (integerDigits.size() > topGroup * 3)
        throw ERangeError(
            QStringLiteral("Valor %1 grande demais para ser escrito por extenso.").arg(formatted));
    const auto groups = splitGroups(integerDigits, formatted.mid(point + 1, 2));

    const bool currency = mode == QLatin1String("M");
    // This is true exactly when the integer part is zero, since toULongLong of "0" is 0.
    const bool noReais = groups[1].value() == 0 && integerDigits.toULongLong() == 0;
    int start = 1;
    // Start at the highest non-zero group above the reais, otherwise at the reais. Group 1 is
    // therefore always visited and can add " de", "Reais" or "Zero".
    for (int g = topGroup; g > 1; --g) {
        if (groups[g].value() != 0) {
            start = g;
            break;
        }
    }

    QString out;
    for (int g = start; g >= 0; --g) {
        const Group& group = groups[g];
        const bool empty = group.value() == 0;
        if (g == 1 && noReais) {
            // Below one real only the centavos are spelled; nothing at all spells as zero.
            if (groups[0].value() == 0)
                out += currency ? QStringLiteral(" Zero Reais") : QStringLiteral(" Zero ");
            continue;
        }
        // Empty groups other than the reais are skipped. So 5.00 spells " Cinco Reais" with no
        // centavos words.
        if (empty && g != 1)
            continue;
        writeDigits(out, group);
        const GroupName& name = groupNames[g];
        const QString groupName = QString::fromUtf8(group.value() == 1 ? name.singular : name.plural);
        // This applies when the reais and thousands groups are both zero but a higher group was
        // spelled. 1000000 gives " Um Milhão de Reais".
        if (g == 1 && empty && groups[2].value() == 0)
            out += QStringLiteral(" de");
        // Without currency the names of the reais and centavos groups are left out. The trailing
        // space keeps the next group's words apart.
        if (g <= 1 && !currency) {
            out += QLatin1Char(' ');
            continue;
        }
        out += QLatin1Char(' ') + groupName;
        // A whole hundred in the next group down is joined with " e", as in "Um Mil e Duzentos".
        if (g > 1 && groups[g - 1].wholeHundred())
            out += QStringLiteral(" e");
    }
    return out;
}

// Example: 1.005 at two decimals scales to 100.5, modf gives 100 and 0.5, and the result is 1.01.
// -2.5 at zero decimals gives -3.
double RoundHalfAway(int decimals, double value) {
    const double factor = std::pow(10.0, decimals);
    // Fifteen significant digits drop the noise of the multiplication (1.005 * 100 = 100.4999...).
    const double scaled = QString::number(value * factor, 'g', 15).toDouble();
    double whole = 0;
    const double fraction = std::modf(scaled, &whole);
    if (fraction >= 0.5)
        whole += 1;
    else if (fraction <= -0.5)
        whole -= 1;
    return whole / factor;
}

// Whole values are returned unchanged, without any scaling.
double RoundAmount(int decimals, double value) {
    double whole = 0;
    if (std::modf(value, &whole) == 0.0)
        return value;
    return RoundHalfAway(decimals, value);
}

// Examples: "+12" gives 12, "$ff" and "0xFF" give 255, and "-$1" gives -1. A blank, an empty digit
// string, "$-1" and "1 " are all false.
bool ParseIntegerText(const QString& text, int* result) {
    QStringView s(text);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return false;
    qint64 magnitude = 0;
    for (QChar c : s) {
        const int digit =
            base == 16 && c.isLetter() && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')
                ? c.toLower().unicode() - 'a' + 10
                : (c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        // Stopping once the value passes 32 bits keeps the qint64 from overflowing on long input.
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    qint64 value = negative ? -magnitude : magnitude;
    // "$FFFFFFFF" becomes -1 after the wrap, while decimal "2147483648" is out of range and
    // returns false. "-$FFFFFFFF" also fails, because the sign is applied before the range check.
    if (base == 16 && value > 0x7FFFFFFFLL)
        value -= 0x100000000LL; // hexadecimal spells the 32 bits, as the platform reads it
    if (value < -0x80000000LL || value > 0x7FFFFFFFLL)
        return false;
    // result may be null, so the function can be used only to validate text.
    if (result)
        *result = static_cast<int>(value);
    return true;
}

QString FormatAccountCode(const QString& format, const QString& code) {
    for (QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return code;
    }
    if (format.size() < 2)
        return code; // no usable format: better the plain code than nothing
    QStringList segments;
    qsizetype used = 0;
    // The loop ends when the format has no whole pair left or the code is used up. An odd trailing
    // format character is ignored, and the last segment may be shorter than its length.
    for (qsizetype pos = 0; format.size() - pos >= 2 && used < code.size(); pos += 2) {
        int length = 0;
        if (!ParseIntegerText(format.mid(pos, 2), &length) || length <= 0)
            return code;
        segments << code.mid(used, length);
        used += qMin<qsizetype>(length, code.size() - used);
    }
    return segments.join(QLatin1Char('.'));
}
