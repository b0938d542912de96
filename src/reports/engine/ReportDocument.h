#pragma once

// The output of the layout pass: pages of positioned primitives, in millimetres from the
// page's top-left corner. Renderers and exporters read it; nothing reads the data again.

#include "reports/engine/ReportTemplate.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace qv::report {

struct Primitive {
    enum class Kind { Text, Line, Rect, Picture, Barcode };
    Kind kind = Kind::Text;
    QRectF rect;                          // mm; a line runs from topLeft to bottomRight
    const ReportObject* object = nullptr; // style, name (owned by the document's template)
    const Band* band = nullptr;
    QString text;       // Text: what is printed; Barcode: the encoded data
    QVariant value;     // Text holding one expression: its typed value (exports)
    QImage image;       // Picture
    bool error = false; // an expression failed: drawn with an error mark
};

struct Page {
    QSizeF size{210, 297}; // mm, as printed (orientation applied)
    QMarginsF margins{10, 10, 10, 10};
    std::vector<Primitive> items;
};

struct ReportDocument {
    std::shared_ptr<const ReportTemplate> source; // keeps the styles alive
    std::vector<Page> pages;
    QStringList warnings;
    bool cancelled = false;
};

// The text dump of laid-out pages that golden-file tests compare: one line per page and per
// primitive, lengths in mm with one decimal.
//   page 1/2 210.0x297.0
//   text 10.0 10.0 190.0 8.0 ReportTitle1.Memo1 "Relatório de lotes"
QString dumpDocument(const ReportDocument& document);
QString dumpPrimitive(const Primitive& primitive);

} // namespace qv::report
