/*
 * Loads semicolon-separated UTF-8 text into a ClientDataSet. The first record declares the fields
 * and their types; each later record becomes one appended row, with its values converted according
 * to the declared field types. readRecord splits both the header and the rows, and moves a single
 * shared position through the text. Controls are disabled while the rows are appended, and the
 * dataset ends on its first row.
 */
#include "reports/engine/CsvDataSetLoader.h"

#include "data/ClientDataSet.h"
#include "utils/QvError.h"

#include <QFile>

namespace qv::report {

namespace {

// Splits one record; `pos` moves past it (and its line break).
QStringList readRecord(const QString& text, qsizetype& pos) {
    QStringList out;
    QString cur;
    bool quoted = false;
    // A quote outside a quoted stretch opens one wherever it appears, so a"b"c reads as abc.
    // Inside quotes, a doubled quote gives one quote, and ";" or line breaks are kept as text.
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (quoted) {
            if (c == u'"') {
                if (pos + 1 < text.size() && text[pos + 1] == u'"') {
                    cur += u'"';
                    pos += 2;
                    continue;
                }
                quoted = false;
                ++pos;
                continue;
            }
            cur += c;
            ++pos;
            continue;
        }
        if (c == u'"') {
            quoted = true;
            ++pos;
            continue;
        }
        if (c == u';') {
            out << cur;
            cur.clear();
            ++pos;
            continue;
        }
        // An unquoted CR, LF or CRLF ends the record and is consumed, so pos lands on the first
        // character of the next record.
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
                ++pos;
            ++pos;
            break;
        }
        cur += c;
        ++pos;
    }
    // The last field is added after the loop, so an empty line gives one empty field and a;b gives
    // two fields.
    out << cur;
    return out;
}

} // namespace

void CsvDataSetLoader::load(const QString& fileName, ClientDataSet& dataSet) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Não foi possível abrir %1: %2").arg(fileName, f.errorString()));
    loadText(QString::fromUtf8(f.readAll()), dataSet);
}

void CsvDataSetLoader::loadText(const QString& text, ClientDataSet& dataSet) {
    qsizetype pos = 0;
    // A leading byte order mark is skipped so the first field name does not start with it.
    if (text.startsWith(QChar(0xFEFF)))
        pos = 1;
    const QStringList header = readRecord(text, pos);
    dataSet.close();
    dataSet.clearFields();
    std::vector<FieldType> types;
    for (const QString& h : header) {
        // Example: "VALOR:numeric2:#,##0.00" gives field VALOR, type Numeric with size 2 and
        // display format #,##0.00. "HORA:time:hh:mm" rejoins the parts after the second with ":"
        // into the format hh:mm. A name with no type becomes a 255-character string.
        const QStringList parts = h.split(u':');
        const QString name = parts.value(0).trimmed();
        const QString type = parts.value(1, QStringLiteral("string")).trimmed().toLower();
        FieldType t = FieldType::String;
        int size = 0;
        if (type == u"integer")
            t = FieldType::Integer;
        else if (type == u"largeint")
            t = FieldType::LargeInt;
        else if (type == u"float")
            t = FieldType::Float;
        else if (type.startsWith(u"numeric")) {
            t = FieldType::Numeric;
            // A bare "numeric", or a suffix that is not a number, gives size 0 through toInt.
            size = type.mid(7).toInt();
        } else if (type == u"string") {
            t = FieldType::String;
            size = 255;
        } else if (type == u"memo")
            t = FieldType::Memo;
        else if (type == u"date")
            t = FieldType::Date;
        else if (type == u"time")
            t = FieldType::Time;
        else if (type == u"datetime")
            t = FieldType::DateTime;
        else if (type == u"boolean")
            t = FieldType::Boolean;
        else if (type == u"blob")
            t = FieldType::Blob;
        else
            throw QvError(QStringLiteral("Tipo de campo desconhecido '%1' na linha 1").arg(type));
        Field* f = dataSet.addField(name, t, size);
        if (parts.size() > 2)
            f->setDisplayFormat(parts.mid(2).join(u':'));
        types.push_back(t);
    }
    dataSet.createDataSet();
    dataSet.disableControls();
    int line = 1;
    while (pos < text.size()) {
        ++line;
        const QStringList values = readRecord(text, pos);
        // A blank line parses as one empty value and is skipped, but it still counts toward the
        // line number given in errors.
        if (values.size() == 1 && values[0].isEmpty())
            continue;
        QVariantList row;
        // A value missing from a short record comes back empty from value() and becomes NULL.
        // Values beyond the declared fields are ignored.
        for (std::size_t i = 0; i < types.size(); ++i) {
            const QString v = values.value(int(i));
            if (v.isEmpty()) {
                row << QVariant();
                continue;
            }
            switch (types[i]) {
            case FieldType::Date:
                row << QDate::fromString(v, Qt::ISODate);
                break;
            case FieldType::Time:
                row << QTime::fromString(v, Qt::ISODate);
                break;
            case FieldType::DateTime:
                row << QDateTime::fromString(v, Qt::ISODate);
                break;
            case FieldType::Boolean:
                // Only S, 1 or true in any case count as true; every other text, N included, gives
                // false.
                row << (v == u"S" || v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0);
                break;
            case FieldType::Blob:
                row << QByteArray::fromBase64(v.toLatin1());
                break;
            case FieldType::Integer:
            case FieldType::LargeInt:
                // Integer and largeint values are read as 64-bit numbers, and text that does not
                // parse becomes 0.
                row << v.toLongLong();
                break;
            case FieldType::Float:
                row << v.toDouble();
                break;
            default:
                row << v;
                break;
            }
        }
        try {
            dataSet.appendRecord(row);
        } catch (const QvError& e) {
            throw QvError(QStringLiteral("Linha %1: %2").arg(line).arg(e.text()));
        }
    }
    // Controls come back on and the cursor moves to the first row only after every row has been
    // appended.
    dataSet.enableControls();
    dataSet.first();
}

} // namespace qv::report
