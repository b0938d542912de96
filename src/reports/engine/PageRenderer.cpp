/*
 * Paints report pages whose geometry is in millimetres. Every rectangle is scaled by dpi/25.4 to
 * pixels. Each primitive is drawn by kind, using its object's style or a default style when it has
 * no object. Barcodes are rendered by BarcodePainter and kept in a static cache keyed by their
 * content. renderImage creates a white RGB32 image the size of the page and draws the page onto it
 * with render.
 */
#include "reports/engine/PageRenderer.h"

#include "reports/engine/BarcodePainter.h"
#include "reports/engine/LayoutEngine.h"
#include "reports/engine/TextMetrics.h"

#include <QCache>
#include <QPainter>

namespace qv::report {

namespace {

// k is pixels per millimetre; at 96 dpi it is about 3.78.
QRectF toPx(const QRectF& r, double k) {
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

// sides is a FrameSide bitmask. All is drawn as one rectangle, and any other mask as separate
// lines. The pen is at least 0.1 mm wide.
void drawFrame(QPainter& p, const QRectF& r, const ObjectStyle& s, double k, int sides) {
    if (!sides)
        return;
    QPen pen(s.frameColor);
    pen.setWidthF(std::max(0.1, s.frameWidth) * k);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (sides == int(FrameSide::All)) {
        p.drawRect(r);
        return;
    }
    if (sides & int(FrameSide::Left))
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & int(FrameSide::Top))
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & int(FrameSide::Right))
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & int(FrameSide::Bottom))
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// With keepAspect the image is scaled to fit and centred. For example, a 100×50 image in a 40×40
// rect becomes 40×20, placed 10 units down.
void drawImage(QPainter& p, const QRectF& r, const QImage& image, bool keepAspect, bool smooth) {
    if (image.isNull())
        return;
    QRectF target = r;
    if (keepAspect) {
        QSizeF s = image.size();
        s.scale(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(),
                        s.height());
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.drawImage(target, image);
}

} // namespace

QImage PageRenderer::barcodeImage(const Primitive& pr) {
    // Holds up to 200 images, keyed by kind, the show-text flag and the text. Failed renders are
    // cached as null images too. Without an object the barcode is Code128 with its text shown.
    static QCache<QString, QImage> cache(200);
    const BarcodeKind kind = pr.object ? pr.object->barcode : BarcodeKind::Code128;
    const bool showText = pr.object ? pr.object->barcodeShowText : true;
    const QString key = QString::number(int(kind)) + (showText ? u'1' : u'0') + pr.text;
    if (QImage* cached = cache.object(key))
        return *cached;
    QString error;
    QImage image = BarcodePainter::render(kind, pr.text, showText, &error);
    cache.insert(key, new QImage(image));
    return image;
}

void PageRenderer::renderPrimitive(QPainter& p, const Primitive& pr, double dpi) {
    const double k = dpi / 25.4;
    static const ObjectStyle defaultStyle;
    const ObjectStyle& s = pr.object ? pr.object->style : defaultStyle;
    const QRectF r = toPx(pr.rect, k);
    switch (pr.kind) {
    case Primitive::Kind::Text: {
        if (s.fill.isValid())
            p.fillRect(r, s.fill);
        if (!pr.text.isEmpty()) {
            p.setFont(reportFont(s));
            // Error primitives draw their text in red and also get a dashed red outline.
            p.setPen(pr.error ? QColor(Qt::red) : s.color);
            const double pad = kTextPadding * k;
            p.drawText(r.adjusted(pad, pad, -pad, -pad), textFlags(s), pr.text);
        }
        drawFrame(p, r, s, k, s.frame);
        if (pr.error) {
            QPen pen(Qt::red);
            pen.setStyle(Qt::DashLine);
            pen.setWidthF(0.3 * k);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    }
    case Primitive::Kind::Line: {
        QPen pen(s.frameColor);
        pen.setWidthF(std::max(0.1, s.frameWidth) * k);
        p.setPen(pen);
        // The line runs from the rect's top-left corner to its bottom-right corner, so a
        // zero-height rect draws a horizontal line.
        p.drawLine(QPointF(pr.rect.left() * k, pr.rect.top() * k),
                   QPointF(pr.rect.right() * k, pr.rect.bottom() * k));
        break;
    }
    case Primitive::Kind::Rect:
        if (s.fill.isValid())
            p.fillRect(r, s.fill);
        // A rectangle with no frame sides set is still outlined on all four sides.
        drawFrame(p, r, s, k, s.frame ? s.frame : int(FrameSide::All));
        break;
    case Primitive::Kind::Picture:
        if (s.fill.isValid())
            p.fillRect(r, s.fill);
        drawImage(p, r, pr.image, pr.object ? pr.object->keepAspect : true, true);
        drawFrame(p, r, s, k, s.frame);
        break;
    case Primitive::Kind::Barcode: {
        if (s.fill.isValid())
            p.fillRect(r, s.fill);
        const QImage image = barcodeImage(pr);
        if (image.isNull()) {
            QFont f = reportFont(s);
            p.setFont(f);
            p.setPen(Qt::red);
            p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                       QStringLiteral("#ERRO código de barras: ") + pr.text);
        } else {
            // Only QR codes keep their aspect ratio; other barcodes stretch to the rect. Smoothing
            // is off so that bar edges are not blended.
            const bool square = pr.object && pr.object->barcode == BarcodeKind::QrCode;
            drawImage(p, r, image, square, false);
        }
        drawFrame(p, r, s, k, s.frame);
        break;
    }
    }
}

void PageRenderer::render(QPainter& painter, const Page& page, double dpi) {
    // save and restore undo the render hints and pens set here, so the caller's painter state is
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Primitive& pr : page.items)
        renderPrimitive(painter, pr, dpi);
    painter.restore();
}

QImage PageRenderer::renderImage(const Page& page, double dpi) {
    const double k = dpi / 25.4;
    // Each side is at least one pixel. The stored resolution is dpi/0.0254 dots per metre; for
    // example, 300 dpi gives 11811.
    QImage image(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, page, dpi);
    return image;
}

} // namespace qv::report
