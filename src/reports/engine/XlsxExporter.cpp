/*
 * Writes a laid-out report document to a one-sheet XLSX workbook. CellGrid::build turns the pages
 * into rows and columns of cells, and each cell is written as a number, a date or a string, with
 * workbook formats cached per mask and boldness. Pictures and barcodes are then inserted as PNG
 * images, each anchored to the grid cell nearest its top-left corner. Progress is reported once
 * per report page as the rows reach a new page. A false from the progress callback closes the
 * workbook and deletes the partial file. Write errors surface only at workbook_close, which is why
 * the image buffers must stay alive until then.
 */
#include "reports/engine/XlsxExporter.h"

#include "reports/engine/CellGrid.h"
#include "reports/engine/ExportSupport.h"
#include "reports/engine/Expression.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/SpreadsheetCells.h"
#include "utils/QvError.h"

#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

namespace qv::report {

using namespace exportsupport;

void XlsxExporter::exportDocument(const ReportDocument& doc, const QString& fileName,
                                  const Progress& progress) {
    const CellGrid grid = CellGrid::build(doc);
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb)
        throw QvError(QStringLiteral("Não foi possível gravar %1").arg(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatorio");
    QHash<QString, lxw_format*> formats;
    // Formats are cached under the mask plus a bold marker, so each distinct mask/bold pair
    // creates exactly one workbook format; for example, mask "0.00" with bold gets the key
    // "0.00B". An empty mask leaves the number format at the library default.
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
    // Each grid width is halved and clamped to at least 2, so a width of 30 becomes 15 and a width
    // of 3 becomes 2.
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(2.0, widths[c] / 2.0), nullptr);
    const int total = int(doc.pages.size());
    int page = -1;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        const GridRow& row = grid.rows[r];
        for (const GridCell& c : row.cells) {
            // Bold comes from the style of the cell's object; a primitive without an object is
            // written plain.
            const bool bold = c.primitive->object && c.primitive->object->style.bold;
            // Numbers are tested before dates, so a value that passes both tests is written as a
            // number.
            if (Expression::isNumber(c.value)) {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.column), c.value.toDouble(),
                                       format(numberFormatOf(c), bold));
            } else if (Expression::isDateLike(c.value)) {
                const QDateTime d = asDateTime(c.value);
                // Milliseconds fold into fractional seconds: 12 s and 500 ms give 12.5.
                lxw_datetime dt{d.date().year(),   d.date().month(),
                                d.date().day(),    d.time().hour(),
                                d.time().minute(), d.time().second() + d.time().msec() / 1000.0};
                worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c.column), &dt,
                                         format(dateFormatOf(c), bold));
            } else if (!c.text.isEmpty()) {
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.column), c.text.toUtf8().constData(),
                                       bold ? format({}, true) : nullptr);
            }
        }
        // The callback fires only when the row's page index changes, reporting page + 1 out of the
        // document's page count.
        if (row.page != page) {
            page = row.page;
            if (!step(progress, page + 1, total)) {
                // On cancel the workbook is still closed so the library releases the file, and the
                // partial file is then removed; no error is thrown.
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
            const QImage image = p.kind == Primitive::Kind::Picture ? p.image : PageRenderer::barcodeImage(p);
            if (image.isNull())
                continue;
            // The anchor row is the last grid row that is on an earlier page, or on this page with
            // a top no more than 0.5 below the picture's top; it stays 0 when no row qualifies.
            std::size_t row = 0;
            for (std::size_t r = 0; r < grid.rows.size(); ++r)
                if (grid.rows[r].page < pi ||
                    (grid.rows[r].page == pi && grid.rows[r].top <= p.rect.top() + 0.5))
                    row = r;
            int col = 0;
            // The anchor column is the last grid column whose left edge lies within 1.0 of the
            // picture's left edge, defaulting to 0.
            for (std::size_t c = 0; c < grid.columns.size(); ++c)
                if (grid.columns[c] <= p.rect.left() + 1.0)
                    col = int(c);
            keep.push_back(pngOf(image));
            lxw_image_options opt{};
            // The scales map the rect's mm size to pixels at 96 dpi, divided by the image's pixel
            // size; a 50.8 mm wide rect holding a 384 px image gives 192 / 384 = 0.5.
            opt.x_scale = p.rect.width() * 96.0 / 25.4 / image.width();
            opt.y_scale = p.rect.height() * 96.0 / 25.4 / image.height();
            worksheet_insert_image_buffer_opt(ws, lxw_row_t(row), lxw_col_t(col),
                                              reinterpret_cast<const unsigned char*>(keep.back().constData()),
                                              size_t(keep.back().size()), &opt);
        }
    }
    // Failures while writing only appear here, and are turned into a QvError carrying the
    // library's message.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw QvError(QStringLiteral("Não foi possível gravar %1: %2")
                          .arg(fileName, QString::fromLatin1(lxw_strerror(err))));
}

} // namespace qv::report
