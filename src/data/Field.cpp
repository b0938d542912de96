/*
 * Converts values between what callers hand a Field and the form the dataset stores, and reads the
 * current row through typed accessors. Each reader fetches the stored value with
 * ClientDataSet::storedCurrent(index_) and converts it with the helpers of the anonymous
 * namespace, which throw ERangeError or EConvertError on values that do not fit. Writes go through
 * the dataset's setValue, while display settings notify it through fieldsChanged(). toStorage and
 * fromStorage are the two directions of the storage conversion; only Numeric has a storage form
 * that differs from its value().
 */
#include "data/Field.h"

#include "data/ClientDataSet.h"
#include "data/DisplayFormat.h"
#include "data/ExactDecimal.h"
#include "utils/QvError.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// An invalid QVariant, a null one and an empty QString all count as NULL here.
bool isNullValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    // An empty text stands for "no value" in every non-text field, as edits hand it over.
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

QString shown(const QVariant& v) { return v.toString(); }

// Signed integer types pass through unchanged, bool gives 0 or 1, and doubles are rounded half
// away from zero (2.5 gives 3, -2.5 gives -3). Anything else is parsed from its trimmed text, so "
// 42 " gives 42 while "4.0" throws EConvertError.
qlonglong toWhole(const QVariant& v, const Field& field) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = v.toULongLong();
        // An unsigned value of 2^63 or more has no qlonglong form, for example 9223372036854775808
        // against the maximum of 9223372036854775807.
        if (u > qulonglong(std::numeric_limits<qlonglong>::max()))
            throw ERangeError(QStringLiteral("Valor %1 fora dos limites do campo '%2'.").arg(u).arg(field.name()));
        return qlonglong(u);
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // The bound sits just under 2^63 (about 9.223e18), so llround stays inside the qlonglong
        // range; NaN and infinities are rejected here too.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw ERangeError(QStringLiteral("Valor %1 fora dos limites do campo '%2'.").arg(d).arg(field.name()));
        return std::llround(d);
    }
    default: {
        bool ok = false;
        const QString text = v.toString().trimmed();
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
        return n;
    }
    }
}

double toReal(const QVariant& v) {
    // For text, a comma counts as the decimal separator only when there is no dot: "1234,5" gives
    // 1234.5, while "1.234,5" keeps its comma and throws.
    if (v.typeId() == QMetaType::QString) {
        QString text = v.toString().trimmed();
        if (!text.contains(QLatin1Char('.')))
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido.").arg(v.toString()));
        return d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido.").arg(shown(v)));
    return d;
}

// A QDate becomes midnight of that day. Text is tried against the day-first formats and then as
// ISO 8601 with milliseconds; when none of them parses, EConvertError is thrown.
QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    default:
        break;
    }
    const QString text = v.toString().trimmed();
    for (const char* format : {"dd/MM/yyyy HH:mm:ss.zzz", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(text));
    return dt;
}

// A QDateTime gives its time of day. Text must match, in full, a 24-hour form with milliseconds,
// seconds or only minutes.
QTime toTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QString text = v.toString().trimmed();
    for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    throw EConvertError(QStringLiteral("'%1' não é uma hora válida.").arg(text));
}

// Text is trimmed and compared case-insensitively, so " s " is true and "n" is false; any other
// text throws instead of falling back to QVariant::toBool.
bool toBool(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("S") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("N") || t == QLatin1String("0"))
            return false;
        throw EConvertError(QStringLiteral("'%1' não é um valor lógico válido.").arg(v.toString()));
    }
    return v.toBool();
}

QString toText(const QVariant& v) {
    // Byte arrays are decoded as UTF-8, not through QVariant's own conversion.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

} // namespace

QString fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Numeric: return QStringLiteral("Numeric");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::DataSet: return QStringLiteral("DataSet");
    }
    // Reached only for a value outside the enumeration, which gives an empty name.
    return {};
}

Field::Field(ClientDataSet* dataSet, int index, const QString& name, FieldType type, int size, bool required)
    : dataSet_(dataSet), index_(index), name_(name), type_(type), size_(size), required_(required) {
    // A nested dataset has no scalar value to show, so its column starts hidden.
    if (type_ == FieldType::DataSet)
        visible_ = false;
}

bool Field::isNumeric() const {
    return type_ == FieldType::Integer || type_ == FieldType::LargeInt || type_ == FieldType::Float ||
           type_ == FieldType::Numeric;
}

// Each display setting tells the dataset through fieldsChanged() so that views of it can refresh.
void Field::setDisplayLabel(const QString& label) {
    displayLabel_ = label;
    dataSet_->fieldsChanged();
}

void Field::setDisplayFormat(const QString& format) {
    displayFormat_ = format;
    dataSet_->fieldsChanged();
}

Qt::Alignment Field::alignment() const {
    if (alignmentSet_)
        return alignment_;
    // Used until setAlignment is called; after that the stored alignment wins.
    return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void Field::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    alignmentSet_ = true;
    dataSet_->fieldsChanged();
}

void Field::setVisible(bool visible) {
    visible_ = visible;
    dataSet_->fieldsChanged();
}

// Goes through fromStorage, so a Numeric with a scale reads as double rather than as its scaled
// integer.
QVariant Field::value() const { return fromStorage(dataSet_->storedCurrent(index_)); }

void Field::setValue(const QVariant& value) { dataSet_->setValue(index_, value); }

bool Field::isNull() const { return !dataSet_->storedCurrent(index_).isValid(); }

void Field::clear() { setValue(QVariant()); }

QString Field::asString() const {
    const QVariant& stored = dataSet_->storedCurrent(index_);
    if (!stored.isValid())
        return {};
    if (type_ == FieldType::String || type_ == FieldType::Memo)
        return toText(stored);
    if (type_ == FieldType::Numeric)
        return DisplayFormat::formatDecimal(stored.toLongLong(), size_, QString());
    // Numbers, dates and flags as the workstation writes them (the default display text).
    return DisplayFormat::format(stored, type_, 0, QString());
}

int Field::asInteger() const {
    const QVariant v = value();
    // A NULL reads as 0; other values go through toWhole and are then narrowed to int.
    return v.isValid() ? int(toWhole(v, *this)) : 0;
}

qlonglong Field::asLargeInt() const {
    const QVariant v = value();
    return v.isValid() ? toWhole(v, *this) : 0;
}

double Field::asFloat() const {
    const QVariant v = value();
    return v.isValid() ? toReal(v) : 0.0;
}

QString Field::asDecimal() const {
    const QVariant& stored = dataSet_->storedCurrent(index_);
    if (!stored.isValid())
        return {};
    // Exact text from the scaled integer; for example, a stored -123450 with size 2 stands for
    // -1234.50.
    if (type_ == FieldType::Numeric)
        return ExactDecimal::toText(stored.toLongLong(), size_);
    return stored.toString();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    // A NULL reads as false.
    return v.isValid() && toBool(v);
}

QDate Field::asDate() const {
    const QVariant v = value();
    return v.isValid() ? toDateTime(v).date() : QDate();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    return v.isValid() ? toDateTime(v) : QDateTime();
}

QString Field::displayText() const {
    const QVariant& stored = dataSet_->storedCurrent(index_);
    // Uses the field's own mask. For other types scale() is 0, and a NULL still reaches
    // DisplayFormat::format as an invalid QVariant.
    if (type_ == FieldType::Numeric && stored.isValid())
        return DisplayFormat::formatDecimal(stored.toLongLong(), size_, displayFormat_);
    return DisplayFormat::format(stored, type_, scale(), displayFormat_);
}

ClientDataSet* Field::nestedDataSet() const { return dataSet_->detailOf(index_); }

QVariant Field::toStorage(const QVariant& value) const {
    // Checked before the type, so an empty text gives NULL for every type, String included.
    if (isNullValue(value))
        return {};
    switch (type_) {
    case FieldType::Integer: {
        const qlonglong n = toWhole(value, *this);
        // The value is checked in 64 bits before it is narrowed: 3000000000 throws ERangeError
        // instead of wrapping around.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw ERangeError(QStringLiteral("Valor %1 fora dos limites do campo '%2'.").arg(n).arg(name_));
        return QVariant(int(n));
    }
    case FieldType::LargeInt:
        return QVariant(toWhole(value, *this));
    case FieldType::Float:
        return QVariant(toReal(value));
    case FieldType::Numeric:
        // size_ serves as the scale, so the value becomes an integer count of 10^-size_ units.
        return QVariant(ExactDecimal::toUnits(value, size_, name_));
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(toText(value));
    case FieldType::Date:
        return QVariant(toDateTime(value).date());
    case FieldType::Time:
        return QVariant(toTime(value));
    case FieldType::DateTime:
        return QVariant(toDateTime(value));
    case FieldType::Boolean:
        return QVariant(toBool(value));
    case FieldType::Blob:
        // Text becomes its UTF-8 bytes; any other value goes through QVariant::toByteArray.
        return QVariant(value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray());
    case FieldType::DataSet:
        // A nested dataset column holds rows, not a single value, so a direct write to it is
        // refused.
        throw QvError(QStringLiteral("O campo '%1' é um conjunto de dados aninhado.").arg(name_));
    }
    return {};
}

QVariant Field::fromStorage(const QVariant& stored) const {
    // NULL and every non-Numeric value are already in their value() form.
    if (type_ != FieldType::Numeric || !stored.isValid())
        return stored;
    // At scale 0 the scaled integer is the number itself, so it stays a qlonglong, as Field.h
    // documents.
    if (size_ == 0)
        return stored;
    // Any other scale reads as a double; for example, 123450 at scale 2 gives 1234.5.
    return QVariant(ExactDecimal::toDouble(stored.toLongLong(), size_));
}
