/*
 * Turns field values into display text. Numbers become a sign plus decimal digit strings (Digits),
 * are rounded on those strings, and are laid out by a mask of up to three ';' sections (positive,
 * negative, zero), each parsed into a NumberMask; an empty mask gives a plain form. Dates and
 * times are split into DateTimeParts and written by formatParts, which scans tokens such as dd,
 * mmm, yyyy, hh:nn and am/pm and takes only names and separators from the locale. format()
 * dispatches on the field type.
 */
#include "data/DisplayFormat.h"

#include "data/ExactDecimal.h"

#include <QStringList>
#include <cmath>

namespace {

// A number as exact decimal digits, without sign.
struct Digits {
    bool negative = false;
    QString integer; // no leading zeros ("" for zero)
    QString fraction;
};

// Parses '-123.450' into negative, '123' and '450'. Leading zeros leave the integer part, so '0.5'
// gives '' and '5'. It expects digits with an optional leading '-' and at most one '.'.
Digits digitsOfText(const QString& text) {
    Digits d;
    QString t = text;
    if (t.startsWith(QLatin1Char('-'))) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    d.integer = dot < 0 ? t : t.left(dot);
    d.fraction = dot < 0 ? QString() : t.mid(dot + 1);
    while (d.integer.startsWith(QLatin1Char('0')))
        d.integer.remove(0, 1);
    return d;
}

Digits digitsOfDouble(double value) {
    // 15 significant digits drop the binary noise, so 2.675 rounds to 2.68 as the user expects.
    QString text = QString::number(value, 'g', 15);
    // For very large or very small values 'g' gives exponent form; 'f' with 15 decimals writes
    // plain digits, which digitsOfText needs.
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', 15);
    return digitsOfText(text);
}

// Rounds half away from zero to `decimals` fraction digits.
void roundTo(Digits& d, int decimals) {
    // Nothing is rounded when there are no more digits than wanted, and no padding happens here.
    if (d.fraction.size() <= decimals) {
        return;
    }
    // Only the first dropped digit decides, and because the sign is kept apart this rounds half
    // away from zero. Example: 2.675 to 2 decimals has fraction '675'; the '5' rounds '67' up to
    // '68'.
    const bool up = d.fraction.at(decimals) >= QLatin1Char('5');
    d.fraction.truncate(decimals);
    if (!up)
        return;
    // The carry runs through the integer and fraction digits together. Example: 9.99 to 1 decimal
    // has all '99', which becomes '00' plus a new top digit.
    QString all = d.integer + d.fraction;
    int i = int(all.size()) - 1;
    for (; i >= 0; --i) {
        if (all[i] == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
        } else {
            all[i] = QChar(all[i].unicode() + 1);
            break;
        }
    }
    // A carry past the top digit, or an empty digit string, adds a leading 1. Example: 0.7 to 0
    // decimals has all '' and becomes '1'.
    if (i < 0)
        all.prepend(QLatin1Char('1'));
    // Splits back at decimals digits from the right: for 9.99, '100' gives integer '10' and
    // fraction '0'.
    d.integer = all.left(all.size() - decimals);
    d.fraction = all.right(decimals);
    while (d.integer.startsWith(QLatin1Char('0')))
        d.integer.remove(0, 1);
}

// An empty digit string also counts as zero, which is how digitsOfText gives zero (integer '' and
// fraction '').
bool isZero(const Digits& d) {
    for (QChar c : d.integer + d.fraction) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

// Splits on ';' outside quotes and keeps the quote characters in each section for parseNumberMask.
// Example: "0.0;(0.0);'zero'" gives three sections.
QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// One section of a number mask, parsed.
struct NumberMask {
    QString prefix;
    QString suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasPlaceholder = false;
};

// Literals before the first placeholder go to prefix, later ones to suffix. After '.', each '0' or
// '#' adds a decimal, and a '0' raises the minimum to that position. Before '.', digits count
// toward minInteger from the first '0' on. Example: '#,##0.0#' gives grouping, minInteger 1,
// minDecimals 1, maxDecimals 2.
NumberMask parseNumberMask(const QString& section) {
    NumberMask m;
    bool inFraction = false;
    bool seenZero = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (m.hasPlaceholder ? m.suffix : m.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            m.hasPlaceholder = true;
            if (inFraction) {
                ++m.maxDecimals;
                if (c == QLatin1Char('0'))
                    m.minDecimals = m.maxDecimals;
            } else if (c == QLatin1Char('0') || seenZero) {
                seenZero = true;
                ++m.minInteger;
            }
        } else if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
            m.hasPlaceholder = true;
        } else if (c == QLatin1Char(',') && !inFraction) {
            m.grouping = true;
        } else {
            (m.hasPlaceholder ? m.suffix : m.prefix) += c;
        }
    }
    return m;
}

// Puts the separator before each block of three digits counted from the right: '1234567' gives
// '1,234,567'.
QString group(const QString& digits, const QString& separator) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// Uses the third section when the value rounds to zero under the first section's decimals, and
// otherwise the second section for negatives; an empty or absent section falls back to the first.
// Example with mask '0.0;(0.0);-' and '.' as decimal point: -0.04 shows '-', and -1.25 shows
// '(1.3)' with no minus.
QString applyNumberMask(Digits d, const QString& mask, const QLocale& locale) {
    const QStringList sections = splitSections(mask);
    QString section = sections.at(0);
    bool signInMask = false;
    {
        // Decide the section on the value as it will be shown (rounded by the first section).
        Digits probe = d;
        roundTo(probe, parseNumberMask(section).maxDecimals);
        if (isZero(probe) && sections.size() > 2 && !sections.at(2).isEmpty()) {
            section = sections.at(2);
            d.negative = false;
        } else if (d.negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
            section = sections.at(1);
            signInMask = true;
        }
    }
    const NumberMask m = parseNumberMask(section);
    // A section without placeholders is pure text, such as a zero section that only writes a word.
    if (!m.hasPlaceholder)
        return m.prefix + m.suffix;
    roundTo(d, m.maxDecimals);
    // Pads the fraction to minDecimals, then drops trailing zeros only beyond that minimum: 1.5
    // under '0.00#' shows '1.50'.
    QString fraction = d.fraction.leftJustified(m.minDecimals, QLatin1Char('0'));
    while (fraction.size() > m.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Zero has an empty integer part, which becomes '0' only when the mask asks for an integer
    // digit; '#.##' shows 0.5 as '.5'.
    QString integer = d.integer.rightJustified(m.minInteger, QLatin1Char('0'));
    if (m.grouping)
        integer = group(integer, locale.groupSeparator());
    QString text = integer;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    // No minus is shown for a value that rounded to zero, or when the negative section carries its
    // own sign. The minus goes before the prefix.
    const bool minus = d.negative && !signInMask && !isZero(d);
    return (minus ? QStringLiteral("-") : QString()) + m.prefix + text + m.suffix;
}

// The mask-free form has no grouping and no trailing fraction zeros, shows '0' for an empty
// integer part, and never shows '-0'.
QString plainNumber(Digits d, const QLocale& locale) {
    while (d.fraction.endsWith(QLatin1Char('0')))
        d.fraction.chop(1);
    QString text = d.integer.isEmpty() ? QStringLiteral("0") : d.integer;
    if (!d.fraction.isEmpty())
        text += locale.decimalPoint() + d.fraction;
    return (d.negative && !isZero(d) ? QStringLiteral("-") : QString()) + text;
}

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// Counts how long c repeats from i, ignoring case: at 0 in 'DDmm' with 'd' it gives 2.
int runLength(const QString& mask, qsizetype i, QChar c) {
    int n = 0;
    while (i + n < mask.size() && mask.at(i + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithCi(const QString& mask, qsizetype i, QLatin1String word) {
    return mask.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

struct DateTimeParts {
    QDate date;
    QTime time;
};

QString formatParts(const DateTimeParts& v, const QString& mask, const QLocale& locale);

QString defaultDate(const DateTimeParts& v, const QLocale& locale) { return formatParts(v, QStringLiteral("dd/mm/yyyy"), locale); }

QString defaultTime(const DateTimeParts& v, const QLocale& locale) { return formatParts(v, QStringLiteral("hh:nn:ss"), locale); }

QString formatParts(const DateTimeParts& v, const QString& mask, const QLocale& locale) {
    // Any am/pm or a/p anywhere in the mask switches every hour token to the 1..12 clock.
    const bool twelveHour = mask.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            mask.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    QChar lastToken;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote takes the rest of the mask.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = mask.indexOf(c, i + 1);
            out += mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            i = end < 0 ? mask.size() : end + 1;
            continue;
        }
        if (startsWithCi(mask, i, QLatin1String("am/pm"))) {
            out += v.time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (startsWithCi(mask, i, QLatin1String("a/p"))) {
            out += v.time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        int n = runLength(mask, i, lc);
        QChar token = lc;
        // An 'm' right after an hour token means minutes: in 'hh:mm' the last letter token is 'h',
        // because ':' does not reset it. In 'dd/mm' it stays month.
        if (token == QLatin1Char('m') && lastToken == QLatin1Char('h'))
            token = QLatin1Char('n');
        if (lc.isLetter())
            lastToken = token;
        // The 12-hour clock maps both 0 and 12 to 12: 00:30 shows 12 and 13:05 shows 1.
        const int hour = twelveHour ? (v.time.hour() % 12 == 0 ? 12 : v.time.hour() % 12) : v.time.hour();
        switch (token.unicode()) {
        case 'd':
            if (n == 1) out += QString::number(v.date.day());
            else if (n == 2) out += twoDigits(v.date.day());
            else if (n == 3) out += locale.dayName(v.date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += locale.dayName(v.date.dayOfWeek(), QLocale::LongFormat);
            else out += defaultDate(v, locale);
            break;
        case 'm':
            if (n == 1) out += QString::number(v.date.month());
            else if (n == 2) out += twoDigits(v.date.month());
            else if (n == 3) out += locale.monthName(v.date.month(), QLocale::ShortFormat);
            else out += locale.monthName(v.date.month(), QLocale::LongFormat);
            break;
        case 'y':
            // One or two y's give the last two digits of the year; three or more give the year
            // padded to four digits.
            out += n <= 2 ? twoDigits(v.date.year() % 100) : QString::number(v.date.year()).rightJustified(4, QLatin1Char('0'));
            break;
        case 'h':
            out += n == 1 ? QString::number(hour) : twoDigits(hour);
            // Only two letters are consumed, and the rest of the run is read as a new token, so
            // 'hhh' at 9 o'clock gives '099'.
            n = std::min(n, 2);
            break;
        case 'n':
            out += n == 1 ? QString::number(v.time.minute()) : twoDigits(v.time.minute());
            n = std::min(n, 2);
            break;
        case 's':
            out += n == 1 ? QString::number(v.time.second()) : twoDigits(v.time.second());
            n = std::min(n, 2);
            break;
        case 'z':
            out += n >= 3 ? QString::number(v.time.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(v.time.msec());
            // Three or more z's print padded milliseconds and consume three; one or two consume a
            // single letter.
            n = n >= 3 ? 3 : 1;
            break;
        case 'c':
            out += defaultDate(v, locale);
            if (v.time != QTime(0, 0))
                out += QLatin1Char(' ') + defaultTime(v, locale);
            // Consumes a single 'c', so 'cc' prints the date twice.
            n = 1;
            break;
        case 't':
            out += n >= 2 ? defaultTime(v, locale) : formatParts(v, QStringLiteral("hh:nn"), locale);
            n = std::min(n, 2);
            break;
        // '/' and ':' in a mask stand for the locale's separators, not for themselves.
        case '/':
            out += QString(DisplayFormat::dateSeparator(locale)).repeated(n);
            break;
        case ':':
            out += QString(DisplayFormat::timeSeparator(locale)).repeated(n);
            break;
        default:
            // Any other character, including an unknown letter, is copied as it stands, the whole
            // run at once.
            out += mask.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

QString defaultReal(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // An empty-mask Float has 15 significant digits and the locale's decimal point, without group
    // separators.
    return plain.toString(value, 'g', 15);
}

} // namespace

QChar DisplayFormat::dateSeparator(const QLocale& locale) {
    // Takes the first character of the short date format that is not a letter, a space or a quote,
    // and falls back to '/'.
    for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}

QChar DisplayFormat::timeSeparator(const QLocale& locale) {
    for (QChar c : locale.timeFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char(':');
}

QString DisplayFormat::formatNumber(double value, const QString& mask, const QLocale& locale) {
    if (mask.isEmpty())
        return defaultReal(value, locale);
    if (!std::isfinite(value))
        return QString::number(value);
    return applyNumberMask(digitsOfDouble(value), mask, locale);
}

QString DisplayFormat::formatDecimal(qlonglong units, int scale, const QString& mask, const QLocale& locale) {
    const Digits d = digitsOfText(ExactDecimal::toText(units, scale));
    return mask.isEmpty() ? plainNumber(d, locale) : applyNumberMask(d, mask, locale);
}

QString DisplayFormat::formatDateTime(const QDateTime& value, const QString& mask, const QLocale& locale) {
    if (!value.isValid())
        return {};
    const DateTimeParts parts{value.date(), value.time()};
    if (!mask.isEmpty())
        return formatParts(parts, mask, locale);
    // Midnight counts as no time, so a pure date prints without a time part.
    if (parts.time == QTime(0, 0))
        return defaultDate(parts, locale);
    return defaultDate(parts, locale) + QLatin1Char(' ') + defaultTime(parts, locale);
}

QString DisplayFormat::formatDate(const QDate& value, const QString& mask, const QLocale& locale) {
    if (!value.isValid())
        return {};
    const DateTimeParts parts{value, QTime(0, 0)};
    return mask.isEmpty() ? defaultDate(parts, locale) : formatParts(parts, mask, locale);
}

QString DisplayFormat::formatTime(const QTime& value, const QString& mask, const QLocale& locale) {
    if (!value.isValid())
        return {};
    // A time is formatted on a fixed date, so any date tokens in the mask print 30/12/1899.
    const DateTimeParts parts{QDate(1899, 12, 30), value};
    return mask.isEmpty() ? defaultTime(parts, locale) : formatParts(parts, mask, locale);
}

QString DisplayFormat::format(const QVariant& value, FieldType type, int scale, const QString& mask, const QLocale& locale) {
    // A DataSet field shows its label before the null check, so even a null one prints it.
    if (type == FieldType::DataSet)
        return QStringLiteral("(DATASET)");
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return mask.isEmpty() ? QString::number(value.toLongLong()) : formatDecimal(value.toLongLong(), 0, mask, locale);
    case FieldType::Numeric:
        // With scale 0 the value is taken as an integer and formatted exactly.
        if (scale == 0)
            return formatDecimal(value.toLongLong(), 0, mask, locale);
        // Other scales are formatted from a double, rounded to 15 significant digits when there is
        // no mask.
        return mask.isEmpty() ? plainNumber(digitsOfDouble(value.toDouble()), locale) : formatNumber(value.toDouble(), mask, locale);
    case FieldType::Float:
        return formatNumber(value.toDouble(), mask, locale);
    case FieldType::Date:
        return formatDate(value.toDate(), mask, locale);
    case FieldType::Time:
        return formatTime(value.toTime(), mask, locale);
    case FieldType::DateTime:
        return formatDateTime(value.toDateTime(), mask, locale);
    case FieldType::Boolean: {
        // A Boolean mask is 'true-text;false-text'; without a second part, True or False is shown.
        const QStringList texts = mask.split(QLatin1Char(';'));
        if (texts.size() >= 2)
            return value.toBool() ? texts.at(0) : texts.at(1);
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::DataSet:
        break;
    }
    return value.toString();
}
