#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

#include "data/Field.h"

// The display-format mini-language of grids, reports and edits, in one place.
//
// Number masks: "0" a digit always shown, "#" a digit shown when significant, "." the place of
// the decimal separator, "," anywhere in the integer part turns thousands grouping on; text in
// '...' or "..." is copied; up to three sections "positive;negative;zero". The separators are
// the locale's (pt_BR: "1.234,50"). Rounding is half away from zero.
//   "0000" 7 -> "0007"     "#,###,##0" 1234567 -> "1.234.567"     "###,##0.00" 0.5 -> "0,50"
//
// Date-time masks: d dd ddd dddd, m mm mmm mmmm (month; minutes right after h/hh), yy yyyy,
// h hh, n nn (minutes), s ss, z zzz, am/pm, '/' and ':' as the locale's separators, quoted text
// copied. "dd/mm/yyyy hh:mm" -> "05/03/2024 14:07".
class DisplayFormat {
public:
    static QString formatNumber(double value, const QString& mask, const QLocale& locale = QLocale());
    // An exact decimal given as scaled integer (units / 10^scale).
    static QString formatDecimal(qlonglong units, int scale, const QString& mask, const QLocale& locale = QLocale());
    static QString formatDateTime(const QDateTime& value, const QString& mask, const QLocale& locale = QLocale());
    static QString formatDate(const QDate& value, const QString& mask, const QLocale& locale = QLocale());
    static QString formatTime(const QTime& value, const QString& mask, const QLocale& locale = QLocale());

    // A field value (Field::value() form) as a grid shows it. Empty mask: integers plainly,
    // floats with up to 15 significant digits, exact numerics with their digits, dates
    // "dd/mm/yyyy", times "hh:nn:ss", date-times "dd/mm/yyyy hh:nn:ss" (the time left out at
    // midnight), booleans "True"/"False", blobs "(BLOB)", nested datasets "(DATASET)"; NULL "".
    static QString format(const QVariant& value, FieldType type, int scale, const QString& mask,
                          const QLocale& locale = QLocale());

    // The locale's date and time separators ('/' and ':' when it has none).
    static QChar dateSeparator(const QLocale& locale);
    static QChar timeSeparator(const QLocale& locale);
};
