#pragma once

#include "reports/engine/ReportDocument.h"

#include <QImage>

class QPainter;

namespace qv::report {

// Draws laid-out pages with QPainter: on screen, on a printer, into a PDF or an image. The
// painter's device must report `dpi` as its logical resolution (fonts are sized in points).
class PageRenderer {
public:
    static void render(QPainter& painter, const Page& page, double dpi);
    static void renderPrimitive(QPainter& painter, const Primitive& primitive, double dpi);
    // The page on white at `dpi` (screen preview: 96 × zoom).
    static QImage renderImage(const Page& page, double dpi);
    // A barcode primitive's picture (cached), or a null image.
    static QImage barcodeImage(const Primitive& primitive);
};

} // namespace qv::report
