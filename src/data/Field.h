#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <Qt>

class ClientDataSet;

// Column types of a client dataset. What each holds (the value() representation):
//   Integer  int            LargeInt qlonglong       Float   double
//   Numeric  exact decimal with size() = scale, kept as a scaled 64-bit integer (18 digits);
//            value() gives qlonglong when the scale is 0 and double otherwise, asDecimal()
//            the exact text ("-1234.50"); setValue() takes integers, doubles (rounded half away
//            from zero to the scale) and decimal text (exact, '.' or ',' as separator)
//   String, Memo QString     Date QDate   Time QTime   DateTime QDateTime (milliseconds kept)
//   Boolean  bool           Blob QByteArray          DataSet  the rows of a nested dataset
// NULL is an invalid QVariant for every type.
enum class FieldType { Integer, LargeInt, Float, Numeric, String, Memo, Date, Time, DateTime, Boolean, Blob, DataSet };

// How a provider uses a field when it writes a change: InUpdate = written by INSERT/UPDATE,
// InWhere = compared in the WHERE of where-all updates and deletes, InKey = identifies the row
// (where-key mode). New fields have InUpdate | InWhere.
enum ProviderFlag { InUpdate = 0x1, InWhere = 0x2, InKey = 0x4 };
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

QString fieldTypeName(FieldType type);

// One column of a ClientDataSet: its definition plus accessors of the current row's value.
// Fields belong to their dataset; the pointers stay valid until the field list is cleared.
class Field {
    Q_DISABLE_COPY(Field)

public:
    Field(ClientDataSet* dataSet, int index, const QString& name, FieldType type, int size, bool required);

    ClientDataSet* dataSet() const { return dataSet_; }
    int index() const { return index_; }
    const QString& name() const { return name_; }
    FieldType type() const { return type_; }
    // Characters for String (informative, values are never cut); the scale for Numeric.
    int size() const { return size_; }
    int scale() const { return type_ == FieldType::Numeric ? size_ : 0; }
    bool isNumeric() const;

    bool required() const { return required_; }
    void setRequired(bool required) { required_ = required; }
    // The grid title; the field name when not set.
    QString displayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void setDisplayLabel(const QString& label);
    // A DisplayFormat mask ("0000", "#,##0.00", "dd/mm/yyyy hh:mm"); empty gives the default text.
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);
    // Left for text and dates, right for numbers unless set.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    ProviderFlags providerFlags() const { return providerFlags_; }
    void setProviderFlags(ProviderFlags flags) { providerFlags_ = flags; }

    // Values of the dataset's current row (or of the row being edited / inserted).
    QVariant value() const;
    void setValue(const QVariant& value);
    bool isNull() const;
    void clear();
    QString asString() const;
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asFloat() const;
    QString asDecimal() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    void setAsString(const QString& value) { setValue(value); }
    void setAsInteger(int value) { setValue(value); }
    void setAsLargeInt(qlonglong value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsBoolean(bool value) { setValue(value); }
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    // The value as a grid shows it (display format, workstation's locale).
    QString displayText() const;

    // For a DataSet field: the nested ClientDataSet attached to it (setDataSetField), or nullptr.
    ClientDataSet* nestedDataSet() const;

    // Storage conversions shared by the dataset and its provider. The storage form of a
    // Numeric is its scaled integer; of every other type, the value() representation.
    // Throw EConvertError when a value cannot be held by the type.
    QVariant toStorage(const QVariant& value) const;
    QVariant fromStorage(const QVariant& stored) const;

private:
    friend class ClientDataSet;

    ClientDataSet* dataSet_;
    int index_;
    QString name_;
    FieldType type_;
    int size_;
    bool required_;
    QString displayLabel_;
    QString displayFormat_;
    Qt::Alignment alignment_;
    bool alignmentSet_ = false;
    bool visible_ = true;
    ProviderFlags providerFlags_ = ProviderFlags(InUpdate | InWhere);
};
