/*
 * Writes a report document as an OpenDocument spreadsheet packed in a zip archive. CellGrid::build
 * first turns the pages into rows of positioned cells. exportDocument turns every picture and
 * barcode into a PNG and lists it in the manifest. It then adds the mimetype, the manifest,
 * content.xml and the PNG files through the Zip wrapper, which writes nothing until close
 * succeeds. odsContent writes one table per page and walks the grid rows in a single pass, so rows
 * of one page must be consecutive and in page order. anchorPictures places each image in a cell of
 * its page's table.
 */
#include "reports/engine/OdsExporter.h"

#include "reports/engine/CellGrid.h"
#include "reports/engine/ExportSupport.h"
#include "reports/engine/Expression.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/SpreadsheetCells.h"
#include "utils/QvError.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <list>
#include <map>

#include <zip.h>

namespace qv::report {

using namespace exportsupport;

namespace {

// primitive points into the document's page items and path is the entry name inside the archive,
// so the document must outlive the export.
struct OdsPicture {
    const Primitive* primitive;
    QString path; // Pictures/pN_M.png
    QByteArray png;
};

// Pictures and barcodes of a page, anchored at the cell of the nearest row above their top and
// the nearest column left of their left edge (as the XLSX export does).
std::map<std::pair<std::size_t, int>, std::vector<const OdsPicture*>>
anchorPictures(const CellGrid& grid, int page, const std::vector<OdsPicture>& pictures) {
    // The row is the last row of the page whose top is at most 0.5 mm below the picture's top, or
    // the page's first row if none qualifies. For example, with rows at 10, 20 and 30 mm and a
    // picture at 24.7 mm, the row at 20 is chosen. The column is the last grid column starting at
    // most 1 mm right of the picture's left edge, or column 0. Pictures on a page with no grid
    // rows are dropped.
    std::map<std::pair<std::size_t, int>, std::vector<const OdsPicture*>> out;
    for (const OdsPicture& pic : pictures) {
        std::size_t row = grid.rows.size();
        for (std::size_t r = 0; r < grid.rows.size(); ++r) {
            if (grid.rows[r].page != page)
                continue;
            if (row == grid.rows.size() || grid.rows[r].top <= pic.primitive->rect.top() + 0.5)
                row = r;
        }
        if (row == grid.rows.size())
            continue;
        int col = 0;
        for (std::size_t c = 0; c < grid.columns.size(); ++c)
            if (grid.columns[c] <= pic.primitive->rect.left() + 1.0)
                col = int(c);
        out[{row, col}].push_back(&pic);
    }
    return out;
}

// Builds content.xml: the automatic styles, then one table per page with typed cells and embedded
// picture frames.
QByteArray odsContent(const ReportDocument& doc, const CellGrid& grid,
                      const std::vector<std::vector<OdsPicture>>& pictures) {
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
    const QString draw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
    const QString svg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
    const QString xlink = QStringLiteral("http://www.w3.org/1999/xlink");
    w.writeNamespace(draw, QStringLiteral("draw"));
    w.writeNamespace(svg, QStringLiteral("svg"));
    w.writeNamespace(xlink, QStringLiteral("xlink"));
    w.writeStartElement(office, QStringLiteral("document-content"));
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
    dateStyle(QStringLiteral("N1"), false);
    dateStyle(QStringLiteral("N2"), true);
    // Each literal pairs a cell style name with the date style it uses; ce1 and ce2 are the styles
    // date cells refer to below.
    for (const char* s : {"ce1:N1", "ce2:N2"}) {
        const QStringList parts = QString::fromLatin1(s).split(u':');
        w.writeStartElement(style, QStringLiteral("style"));
        w.writeAttribute(style, QStringLiteral("name"), parts[0]);
        w.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-cell"));
        w.writeAttribute(style, QStringLiteral("data-style-name"), parts[1]);
        w.writeEndElement();
    }
    // One column style co1..coN per grid column, with its width in mm to one decimal. Every sheet
    // reuses the same set of styles.
    const std::vector<double> widths = grid.columnWidths();
    for (std::size_t c = 0; c < widths.size(); ++c) {
        w.writeStartElement(style, QStringLiteral("style"));
        w.writeAttribute(style, QStringLiteral("name"), QStringLiteral("co%1").arg(c + 1));
        w.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-column"));
        w.writeEmptyElement(style, QStringLiteral("table-column-properties"));
        w.writeAttribute(style, QStringLiteral("column-width"),
                         QString::number(widths[c], 'f', 1) + QStringLiteral("mm"));
        w.writeEndElement();
    }
    w.writeEndElement(); // automatic-styles
    w.writeStartElement(office, QStringLiteral("body"));
    w.writeStartElement(office, QStringLiteral("spreadsheet"));
    // Declared outside the page loop: each page continues from where the previous page's rows
    // ended.
    std::size_t r = 0;
    for (int page = 0; page < int(doc.pages.size()); ++page) {
        w.writeStartElement(table, QStringLiteral("table"));
        w.writeAttribute(table, QStringLiteral("name"), QStringLiteral("Página %1").arg(page + 1));
        for (std::size_t c = 0; c < widths.size(); ++c) {
            w.writeEmptyElement(table, QStringLiteral("table-column"));
            w.writeAttribute(table, QStringLiteral("style-name"), QStringLiteral("co%1").arg(c + 1));
        }
        // pictures holds one vector per document page, so indexing it by page is in range.
        const auto anchored = anchorPictures(grid, page, pictures[page]);
        auto writeFrames = [&](std::size_t row, int col) {
            const auto it = anchored.find({row, col});
            if (it == anchored.end())
                return;
            for (const OdsPicture* pic : it->second) {
                w.writeStartElement(draw, QStringLiteral("frame"));
                w.writeAttribute(svg, QStringLiteral("width"),
                                 QString::number(pic->primitive->rect.width(), 'f', 2) +
                                     QStringLiteral("mm"));
                w.writeAttribute(svg, QStringLiteral("height"),
                                 QString::number(pic->primitive->rect.height(), 'f', 2) +
                                     QStringLiteral("mm"));
                w.writeAttribute(svg, QStringLiteral("x"), QStringLiteral("0mm"));
                w.writeAttribute(svg, QStringLiteral("y"), QStringLiteral("0mm"));
                w.writeEmptyElement(draw, QStringLiteral("image"));
                w.writeAttribute(xlink, QStringLiteral("href"), pic->path);
                w.writeAttribute(xlink, QStringLiteral("type"), QStringLiteral("simple"));
                w.writeAttribute(xlink, QStringLiteral("show"), QStringLiteral("embed"));
                w.writeAttribute(xlink, QStringLiteral("actuate"), QStringLiteral("onLoad"));
                w.writeEndElement();
            }
        };
        for (; r < grid.rows.size() && grid.rows[r].page == page; ++r) {
            w.writeStartElement(table, QStringLiteral("table-row"));
            // Cells by column: text cells, and empty ones that only hold pictures.
            std::map<int, const GridCell*> cells;
            for (const GridCell& c : grid.rows[r].cells)
                cells[c.column] = &c;
            for (const auto& [key, list] : anchored)
                if (key.first == r && !cells.count(key.second))
                    cells[key.second] = nullptr;
            int col = 0;
            for (const auto& [column, cell] : cells) {
                // A gap before the next used column becomes one empty cell with
                // number-columns-repeated. For example, col 0 and a cell in column 3 give one
                // empty cell repeated 3 times, after which col is 4.
                if (column > col) {
                    w.writeEmptyElement(table, QStringLiteral("table-cell"));
                    w.writeAttribute(table, QStringLiteral("number-columns-repeated"),
                                     QString::number(column - col));
                }
                col = column + 1;
                w.writeStartElement(table, QStringLiteral("table-cell"));
                if (!cell) {
                    writeFrames(r, column);
                    w.writeEndElement();
                    continue;
                }
                const GridCell& c = *cell;
                // Numbers are written with 17 significant digits so the double round-trips
                // exactly.
                if (Expression::isNumber(c.value)) {
                    w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
                    w.writeAttribute(office, QStringLiteral("value"),
                                     QString::number(c.value.toDouble(), 'g', 17));
                } else if (Expression::isDateLike(c.value)) {
                    const bool time = hasTime(c.value);
                    w.writeAttribute(table, QStringLiteral("style-name"),
                                     time ? QStringLiteral("ce2") : QStringLiteral("ce1"));
                    w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("date"));
                    w.writeAttribute(office, QStringLiteral("date-value"),
                                     time
                                         ? asDateTime(c.value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                         : asDateTime(c.value).date().toString(Qt::ISODate));
                } else {
                    w.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
                }
                // Frames are written inside the cell before its text paragraphs.
                writeFrames(r, column);
                // Each text line becomes one paragraph; an empty text still gives one empty
                // paragraph, because split keeps empty parts.
                for (const QString& line : c.text.split(u'\n'))
                    w.writeTextElement(text, QStringLiteral("p"), line);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        // True when this page consumed no grid rows. A single empty row keeps the table from being
        // empty.
        if (grid.rows.empty() || r == 0 || grid.rows[r - 1].page != page) {
            w.writeStartElement(table, QStringLiteral("table-row"));
            w.writeEmptyElement(table, QStringLiteral("table-cell"));
            w.writeEndElement();
        }
        w.writeEndElement(); // table
    }
    // Closes spreadsheet, body and document-content, in that order.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

// The manifest opening and the content.xml entry. exportDocument appends one entry per picture and
// the closing tag.
const char kManifestHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n";

// Holds a libzip archive opened with truncation. If close never succeeds, the destructor discards
// the archive, so nothing is written.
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
    // zip_source_buffer with freep 0 does not copy the bytes, and libzip reads them at zip_close.
    // The std::list keeps every buffer alive at a fixed address until then, because appending to
    // it never moves earlier elements.
    void add(const char* name, QByteArray data, bool store) {
        buffers_.push_back(std::move(data));
        const QByteArray& b = buffers_.back();
        zip_source_t* src = zip_source_buffer(zip_, b.constData(), zip_uint64_t(b.size()), 0);
        if (!src)
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(name_));
        // An entry with the same name is replaced, and names are stored as UTF-8.
        const zip_int64_t index = zip_file_add(zip_, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive does not take the source when the add fails, so it is freed here.
            zip_source_free(src);
            throw QvError(QStringLiteral("Não foi possível gravar %1").arg(name_));
        }
        // Stored entries skip compression; this is used for the mimetype and for PNGs, which are
        // already compressed.
        if (store)
            zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    void close() {
        // zip_close writes the archive. On failure zip_ stays set, so the destructor still
        // discards it.
        if (zip_close(zip_) != 0)
            throw QvError(QStringLiteral("Não foi possível gravar %1: %2")
                              .arg(name_, QString::fromUtf8(zip_strerror(zip_))));
        zip_ = nullptr;
    }

private:
    QString name_;
    zip_t* zip_ = nullptr;
    std::list<QByteArray> buffers_;
};

} // namespace

void OdsExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                 const Progress& progress) {
    const CellGrid grid = CellGrid::build(doc);
    // Any existing file is removed first, so a failed export leaves no stale file behind.
    QFile::remove(fileName);
    Zip zip(fileName);
    // The mimetype is the first entry and is stored uncompressed, as ODF packages expect.
    zip.add("mimetype", QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet"), true);
    std::vector<std::vector<OdsPicture>> pictures(doc.pages.size());
    QByteArray manifest(kManifestHead);
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        for (const Primitive& pr : doc.pages[p].items) {
            if (pr.kind != Primitive::Kind::Picture && pr.kind != Primitive::Kind::Barcode)
                continue;
            // Barcodes are rasterised through PageRenderer::barcodeImage. Null images are skipped,
            // so they get neither a manifest entry nor a frame.
            const QImage image =
                pr.kind == Primitive::Kind::Picture ? pr.image : PageRenderer::barcodeImage(pr);
            if (image.isNull())
                continue;
            // Paths count pages and pictures from 1; for example, the second picture on the first
            // page is Pictures/p1_2.png.
            OdsPicture pic{&pr, QStringLiteral("Pictures/p%1_%2.png").arg(p + 1).arg(pictures[p].size() + 1),
                           pngOf(image)};
            manifest += " <manifest:file-entry manifest:full-path=\"" + pic.path.toUtf8() +
                        "\" manifest:media-type=\"image/png\"/>\n";
            pictures[p].push_back(std::move(pic));
        }
    }
    manifest += "</manifest:manifest>\n";
    zip.add("META-INF/manifest.xml", manifest, false);
    // Every picture vector is complete before odsContent runs, so the OdsPicture pointers that
    // anchorPictures takes stay valid.
    zip.add("content.xml", odsContent(doc, grid, pictures), false);
    for (const auto& page : pictures)
        for (const OdsPicture& pic : page)
            zip.add(pic.path.toUtf8().constData(), pic.png, true);
    zip.close();
    // Progress is reported only once, as all pages done, after the archive is closed.
    step(progress, int(doc.pages.size()), int(doc.pages.size()));
}

} // namespace qv::report
