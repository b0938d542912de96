// XLSX (libxlsxwriter), SpreadsheetML 2003 and OpenDocument spreadsheet (libzip) exports.
#include "reports/engine/CellGrid.h"
#include "reports/engine/Expression.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportExporter.h"
#include "utils/QvError.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <list>

#include <xlsxwriter.h>
#include <zip.h>

namespace qv::report {

namespace {

// An empty Progress never cancels. A callback that returns false asks the export to stop.
bool step(const ReportExporter::Progress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// A QDate becomes local midnight, and a bare QTime goes on 30 Dec 1899, the spreadsheet day zero.
// Anything else goes through QVariant::toDateTime, which yields an invalid value when the variant
// cannot convert.
QDateTime asDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

bool hasTime(const QVariant& v) {
    // The comparison includes milliseconds: a QDateTime at exactly 00:00:00.000 counts as
    // date-only and gets the short format, but 00:00:00.001 counts as having a time.
    return v.typeId() == QMetaType::QTime || (v.typeId() == QMetaType::QDateTime && v.toDateTime().time() != QTime(0, 0));
}

// A DisplayFormat number mask as a spreadsheet number format (same mini-language for the
// common masks: 0 # , . and quoted text).
QString numberFormatOf(const GridCell& c) {
    // The primitive may have no object, and then there is no mask. A mask is returned only for
    // numeric values, so a text cell whose object has a mask still gets no format.
    const QString mask = c.primitive->object ? c.primitive->object->displayFormat : QString();
    if (!mask.isEmpty() && Expression::isNumber(c.value))
        return mask;
    return {};
}

QString dateFormatOf(const GridCell& c) {
    // Spreadsheet format codes, where mm after hh means minutes and elsewhere means month.
    return hasTime(c.value) ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy");
}

// Encodes in memory so the image can be handed to libxlsxwriter as a buffer instead of a file.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// ------------------------------------------------------------------------------------ XLSX
void XlsxExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    // All cell positions, rows and column widths come from this one grid. Row index r below is
    // used directly as the sheet row.
    const CellGrid grid = CellGrid::build(doc);
    const QByteArray path = QFile::encodeName(fileName);
    // workbook_new only sets up the workbook; nothing is written until workbook_close, and a null
    // return means it could not be created.
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb)
        throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatorio");
    QHash<QString, lxw_format*> formats;
    // Caches one lxw_format per mask and bold pair, so cells that share a look share a format
    // instead of each adding one to the workbook. The key is the mask plus 'B' or '-', so
    // "#,##0.00B" and "#,##0.00-" are separate entries. An empty mask with no bold still creates a
    // plain format under the key "-".
    auto format = [&](const QString& mask, bool bold) -> lxw_format* {
        const QString key = mask + (bold ? u'B' : u'-');
        if (lxw_format* f = formats.value(key))
            return f;
        lxw_format* f = workbook_add_format(wb);
        if (!mask.isEmpty())
            format_set_num_format(f, mask.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        formats.insert(key, f);
        return f;
    };
    const std::vector<double> widths = grid.columnWidths();
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(2.0, widths[c] / 2.0), nullptr);
    const int total = int(doc.pages.size());
    int page = -1;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow& row = grid.rows[r];
        for (const GridCell& c : row.cells) {
            const bool bold = c.primitive->object && c.primitive->object->style.bold;
            // Type is chosen in this order: number, then date, then text. A text cell with empty
            // text writes nothing at all.
            if (Expression::isNumber(c.value)) {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.column), c.value.toDouble(), format(numberFormatOf(c), bold));
            } else if (Expression::isDateLike(c.value)) {
                const QDateTime d = asDateTime(c.value);
                // Milliseconds become a fractional second, for example 12 s and 500 ms give 12.5.
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                                d.time().second() + d.time().msec() / 1000.0};
                worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c.column), &dt, format(dateFormatOf(c), bold));
            } else if (!c.text.isEmpty()) {
                // Plain strings get a format only when bold; otherwise libxlsxwriter's default
                // applies.
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.column), c.text.toUtf8().constData(),
                                       bold ? format({}, true) : nullptr);
            }
        }
        // Progress is reported once per page change, on the first grid row of each new page, as
        // page + 1 of the document's page count. Pages with no rows report nothing.
        if (row.page != page) {
            page = row.page;
            if (!step(progress, page + 1, total)) {
                // On cancel, the workbook must still be closed to free it. That writes the file,
                // so it is deleted straight after, and the export returns without an error.
                workbook_close(wb);
                QFile::remove(fileName);
                return;
            }
        }
    }
    // Pictures and barcodes, anchored at the row of their page nearest their top.
    std::vector<QByteArray> keep; // libxlsxwriter copies buffers at close; keep them alive until then
    for (int pi = 0; pi < total; ++pi) {
        for (const Primitive& p : doc.pages[pi].items) {
            if (p.kind != Primitive::Kind::Picture && p.kind != Primitive::Kind::Barcode)
                continue;
            // Barcodes are rendered to an image first. A null image, for either kind, is skipped.
            const QImage image = p.kind == Primitive::Kind::Picture ? p.image : PageRenderer::barcodeImage(p);
            if (image.isNull())
                continue;
            // Keeps the last row that lies on an earlier page, or on this page with a top no lower
            // than the picture's top plus 0.5. Rows are taken to ascend by page and then top. With
            // rows at tops 10 and 20, a picture at 19.6 anchors on the row at 20 and one at 19.4
            // on the row at 10. If no row qualifies, the picture goes to row 0.
            std::size_t row = 0;
            for (std::size_t r = 0; r < grid.rows.size(); ++r)
                if (grid.rows[r].page < pi || (grid.rows[r].page == pi && grid.rows[r].top <= p.rect.top() + 0.5))
                    row = r;
            int col = 0;
            // Likewise picks the last column starting at or before the picture's left edge plus
            // 1.0, or column 0 if none does.
            for (std::size_t c = 0; c < grid.columns.size(); ++c)
                if (grid.columns[c] <= p.rect.left() + 1.0)
                    col = int(c);
            keep.push_back(pngOf(image));
            lxw_image_options opt{};
            // Treats the rect size as millimetres, converts it to pixels at 96 per inch and
            // divides by the image's pixel size. A 25.4 mm wide rect over a 192 px image gives 96
            // / 192 = 0.5. The image is not null at this point, so its width and height are
            // nonzero.
            opt.x_scale = p.rect.width() * 96.0 / 25.4 / image.width();
            opt.y_scale = p.rect.height() * 96.0 / 25.4 / image.height();
            worksheet_insert_image_buffer_opt(ws, lxw_row_t(row), lxw_col_t(col),
                                              reinterpret_cast<const unsigned char*>(keep.back().constData()),
                                              size_t(keep.back().size()), &opt);
        }
    }
    // All writing happens here, so file errors only surface at this point.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(fileName, QString::fromLatin1(lxw_strerror(err))));
}

// ------------------------------------------------------------------------------------ SpreadsheetML
void SpreadsheetMlExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    const CellGrid grid = CellGrid::build(doc);
    QByteArray bytes;
    // The whole workbook is built in memory and reaches disk only at the end. A cancel before then
    // leaves any existing file untouched.
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // The mso-application processing instruction marks the XML as an Excel workbook, so it opens
    // as a spreadsheet.
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    w.writeDefaultNamespace(ss);
    // The same URI is registered as the default namespace and under the prefix "ss". Elements come
    // out unprefixed, while attributes, which never take the default namespace, come out as ss:ID,
    // ss:Type and so on.
    w.writeNamespace(ss, QStringLiteral("ss"));
    w.writeStartElement(ss, QStringLiteral("Workbook"));
    // Styles: one per number mask, plus dates.
    QHash<QString, QString> styleIds;
    // First pass: each distinct format gets an id, s1, s2 and so on, in order of first appearance.
    // Date cells contribute their date format, other cells their number mask. Non-number cells
    // have an empty mask and are skipped.
    for (const GridRow& r : grid.rows)
        for (const GridCell& c : r.cells) {
            QString mask;
            if (Expression::isDateLike(c.value))
                mask = dateFormatOf(c);
            else
                mask = numberFormatOf(c);
            if (!mask.isEmpty() && !styleIds.contains(mask))
                styleIds.insert(mask, QStringLiteral("s%1").arg(styleIds.size() + 1));
        }
    w.writeStartElement(ss, QStringLiteral("Styles"));
    // QHash order is unspecified, so the Style elements can come out in any order. Ids were fixed
    // at insertion, so cells still reference the right style.
    for (auto it = styleIds.cbegin(); it != styleIds.cend(); ++it) {
        w.writeStartElement(ss, QStringLiteral("Style"));
        w.writeAttribute(ss, QStringLiteral("ID"), it.value());
        w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
        w.writeAttribute(ss, QStringLiteral("Format"), it.key());
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(ss, QStringLiteral("Worksheet"));
    w.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Relatorio"));
    w.writeStartElement(ss, QStringLiteral("Table"));
    for (double width : grid.columnWidths()) {
        w.writeEmptyElement(ss, QStringLiteral("Column"));
        // Millimetres to points (×72/25.4), one decimal place: a 25.4 width becomes 72.0.
        w.writeAttribute(ss, QStringLiteral("Width"), QString::number(width * 72.0 / 25.4, 'f', 1));
    }
    const int total = int(doc.pages.size());
    int page = -1;
    for (const GridRow& row : grid.rows) {
        w.writeStartElement(ss, QStringLiteral("Row"));
        for (const GridCell& c : row.cells) {
            w.writeStartElement(ss, QStringLiteral("Cell"));
            // Index is 1-based and explicit, so column gaps need no empty placeholder cells.
            w.writeAttribute(ss, QStringLiteral("Index"), QString::number(c.column + 1));
            QString type = QStringLiteral("String"), text = c.text, style;
            if (Expression::isNumber(c.value)) {
                type = QStringLiteral("Number");
                // Seventeen significant digits let a double read back exactly.
                text = QString::number(c.value.toDouble(), 'g', 17);
                // A number with no mask finds no id, and the cell then gets no StyleID.
                style = styleIds.value(numberFormatOf(c));
            } else if (Expression::isDateLike(c.value)) {
                type = QStringLiteral("DateTime");
                // Written as local time with milliseconds and no zone offset.
                text = asDateTime(c.value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
                style = styleIds.value(dateFormatOf(c));
            }
            if (!style.isEmpty())
                w.writeAttribute(ss, QStringLiteral("StyleID"), style);
            w.writeStartElement(ss, QStringLiteral("Data"));
            w.writeAttribute(ss, QStringLiteral("Type"), type);
            w.writeCharacters(text);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
        if (row.page != page) {
            page = row.page;
            // Cancelling returns before anything is written to disk.
            if (!step(progress, page + 1, total))
                return;
        }
    }
    w.writeEndElement(); // Table
    w.writeEndElement(); // Worksheet
    w.writeEndElement(); // Workbook
    w.writeEndDocument();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps any previous file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(fileName, f.errorString()));
}

// ------------------------------------------------------------------------------------ ODS
namespace {

// Builds content.xml for the ODS export. It declares two date styles and a width style per grid
// column, then writes one table per page.
QByteArray odsContent(const ReportDocument& doc, const CellGrid& grid) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const QString table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    const QString text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    const QString style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    const QString number = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
    const QString fo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
    w.writeStartDocument();
    w.writeNamespace(office, QStringLiteral("office"));
    w.writeNamespace(table, QStringLiteral("table"));
    w.writeNamespace(text, QStringLiteral("text"));
    w.writeNamespace(style, QStringLiteral("style"));
    w.writeNamespace(number, QStringLiteral("number"));
    w.writeNamespace(fo, QStringLiteral("fo"));
    w.writeStartElement(office, QStringLiteral("document-content"));
    // Version 1.2 matches the version declared in kManifest.
    w.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(office, QStringLiteral("automatic-styles"));
    // Date styles (dd/mm/yyyy and with time) and column widths.
    auto dateStyle = [&](const QString& name, bool withTime) {
        w.writeStartElement(number, QStringLiteral("date-style"));
        w.writeAttribute(style, QStringLiteral("name"), name);
        w.writeEmptyElement(number, QStringLiteral("day"));
        w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
        w.writeTextElement(number, QStringLiteral("text"), QStringLiteral("/"));
        w.writeEmptyElement(number, QStringLiteral("month"));
        w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
        w.writeTextElement(number, QStringLiteral("text"), QStringLiteral("/"));
        w.writeEmptyElement(number, QStringLiteral("year"));
        w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
        if (withTime) {
            w.writeTextElement(number, QStringLiteral("text"), QStringLiteral(" "));
            w.writeEmptyElement(number, QStringLiteral("hours"));
            w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
            w.writeTextElement(number, QStringLiteral("text"), QStringLiteral(":"));
            w.writeEmptyElement(number, QStringLiteral("minutes"));
            w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
            w.writeTextElement(number, QStringLiteral("text"), QStringLiteral(":"));
            w.writeEmptyElement(number, QStringLiteral("seconds"));
            w.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
        }
        w.writeEndElement();
    };
    // N1 is day/month/year and N2 adds hours:minutes:seconds. The cell styles ce1 and ce2 below
    // point at them, and date cells choose one by hasTime.
    dateStyle(QStringLiteral("N1"), false);
    dateStyle(QStringLiteral("N2"), true);
    // Each literal is a "cell style:data style" pair split on ':'.
    for (const char* s : {"ce1:N1", "ce2:N2"}) {
        const QStringList parts = QString::fromLatin1(s).split(u':');
        w.writeStartElement(style, QStringLiteral("style"));
        w.writeAttribute(style, QStringLiteral("name"), parts[0]);
        w.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-cell"));
        w.writeAttribute(style, QStringLiteral("data-style-name"), parts[1]);
        w.writeEndElement();
    }
    const std::vector<double> widths = grid.columnWidths();
    for (std::size_t c = 0; c < widths.size(); ++c) {
        w.writeStartElement(style, QStringLiteral("style"));
        w.writeAttribute(style, QStringLiteral("name"), QStringLiteral("co%1").arg(c + 1));
        w.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-column"));
        w.writeEmptyElement(style, QStringLiteral("table-column-properties"));
        // Grid widths are written in millimetres, one decimal place.
        w.writeAttribute(style, QStringLiteral("column-width"), QString::number(widths[c], 'f', 1) + QStringLiteral("mm"));
        w.writeEndElement();
    }
    w.writeEndElement(); // automatic-styles
    w.writeStartElement(office, QStringLiteral("body"));
    w.writeStartElement(office, QStringLiteral("spreadsheet"));
    std::size_t r = 0;
    // r carries over between pages, so each grid row is written once, into the table of its own
    // page. This relies on rows being ordered by page: a row whose page is already past would stop
    // every later loop.
    for (int page = 0; page < int(doc.pages.size()); ++page) {
        w.writeStartElement(table, QStringLiteral("table"));
        w.writeAttribute(table, QStringLiteral("name"), QStringLiteral("Página %1").arg(page + 1));
        for (std::size_t c = 0; c < widths.size(); ++c) {
            w.writeEmptyElement(table, QStringLiteral("table-column"));
            w.writeAttribute(table, QStringLiteral("style-name"), QStringLiteral("co%1").arg(c + 1));
        }
        for (; r < grid.rows.size() && grid.rows[r].page == page; ++r) {
            w.writeStartElement(table, QStringLiteral("table-row"));
            int col = 0;
            for (const GridCell& c : grid.rows[r].cells) {
                // Gaps are filled with one empty cell repeated. For cells at columns 0 and 3:
                // after column 0, col is 1, and column 3 gets a blank cell repeated 2 times first.
                // Cells are taken to ascend by column.
                if (c.column > col) {
                    w.writeEmptyElement(table, QStringLiteral("table-cell"));
                    w.writeAttribute(table, QStringLiteral("number-columns-repeated"), QString::number(c.column - col));
                }
                col = c.column + 1;
                w.writeStartElement(table, QStringLiteral("table-cell"));
                if (Expression::isNumber(c.value)) {
                    w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
                    w.writeAttribute(office, QStringLiteral("value"), QString::number(c.value.toDouble(), 'g', 17));
                } else if (Expression::isDateLike(c.value)) {
                    const bool time = hasTime(c.value);
                    w.writeAttribute(table, QStringLiteral("style-name"), time ? QStringLiteral("ce2") : QStringLiteral("ce1"));
                    w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("date"));
                    w.writeAttribute(office, QStringLiteral("date-value"),
                                     time ? asDateTime(c.value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                          : asDateTime(c.value).date().toString(Qt::ISODate));
                } else {
                    w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
                }
                // Every cell, numbers and dates too, also carries its display text. Each '\n'
                // starts a new text:p, so multi-line text keeps its breaks.
                for (const QString& line : c.text.split(u'\n'))
                    w.writeTextElement(text, QStringLiteral("p"), line);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        // True when no row of this page was written: no rows at all, none consumed yet, or the
        // last one consumed belongs to an earlier page. The table then gets one empty row, so it
        // is not left without rows.
        if (grid.rows.empty() || r == 0 || grid.rows[r - 1].page != page) {
            w.writeStartElement(table, QStringLiteral("table-row"));
            w.writeEmptyElement(table, QStringLiteral("table-cell"));
            w.writeEndElement();
        }
        w.writeEndElement(); // table
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

// Lists only the package root and content.xml, the two entries odsContent and OdsExporter produce
// besides mimetype.
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// Wraps a libzip archive that is written only by close(). If close() never succeeds, for example
// when an exception leaves early, the destructor discards the archive without writing it.
class Zip {
public:
    explicit Zip(const QString& fileName) : name_(fileName) {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip_)
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
    }
    ~Zip() {
        if (zip_)
            zip_discard(zip_);
    }
    void add(const char* name, QByteArray data, bool store) {
        // libzip reads the buffers only at zip_close. std::list never moves existing elements, so
        // the pointer passed to zip_source_buffer stays valid until then.
        buffers_.push_back(std::move(data));
        const QByteArray& b = buffers_.back();
        // The final 0 tells libzip not to free the data, which buffers_ still owns.
        zip_source_t* src = zip_source_buffer(zip_, b.constData(), zip_uint64_t(b.size()), 0);
        if (!src)
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(name_));
        const zip_int64_t index = zip_file_add(zip_, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add failed, so libzip did not take the source, and it must be freed here.
            zip_source_free(src);
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(name_));
        }
        // The ODF package format requires the mimetype entry to be stored uncompressed.
        if (store)
            zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    void close() {
        // On failure zip_ stays set, so the destructor still discards it.
        if (zip_close(zip_) != 0)
            throw QvError(QStringLiteral("Não foi possível gravar %1: %2").arg(name_, QString::fromUtf8(zip_strerror(zip_))));
        zip_ = nullptr;
    }

private:
    QString name_;
    zip_t* zip_ = nullptr;
    std::list<QByteArray> buffers_;
};

} // namespace

void OdsExporter::exportDocument(const ReportDocument& doc, const QString& fileName, const Progress& progress) {
    const CellGrid grid = CellGrid::build(doc);
    // Any old file is deleted before the new archive is opened, so a failed export leaves no file
    // at that path.
    QFile::remove(fileName);
    Zip zip(fileName);
    // Added first and stored, as ODF requires for mimetype.
    zip.add("mimetype", QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet"), true);
    zip.add("META-INF/manifest.xml", QByteArray(kManifest), false);
    zip.add("content.xml", odsContent(doc, grid), false);
    zip.close();
    // Progress is reported once, after the file is complete. Its return value is ignored, so this
    // export cannot be cancelled.
    step(progress, int(doc.pages.size()), int(doc.pages.size()));
}

} // namespace qv::report
