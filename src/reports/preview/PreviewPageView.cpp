/*
 * Renders a page once into a cached image at 96 dpi × zoom and paints it inset by one pixel on a
 * dark background. The highlight is drawn on top, converted from mm to pixels.
 */
#include "reports/preview/PreviewPageView.h"

#include "reports/engine/PageRenderer.h"

#include <QPainter>

namespace qv::report {

void PreviewPageView::setPage(const Page* page, double zoom) {
    pageSize_ = page ? page->size : QSizeF();
    zoom_ = zoom;
    highlight_ = {};
    // Rendering at the device pixel ratio and then tagging the image with that ratio keeps it
    // sharp on high-dpi screens while it paints at logical size.
    cache_ = page ? PageRenderer::renderImage(*page, 96.0 * zoom * devicePixelRatioF()) : QImage();
    cache_.setDevicePixelRatio(devicePixelRatioF());
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize PreviewPageView::sizeHint() const {
    if (pageSize_.isEmpty())
        return {200, 200};
    const double k = 96.0 * zoom_ / 25.4;
    // Page mm at 96 dpi × zoom, plus a 1-pixel border on each side: 210 mm at zoom 1 gives 794 + 2
    // = 796.
    return {qRound(pageSize_.width() * k) + 2, qRound(pageSize_.height() * k) + 2};
}

void PreviewPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().dark());
    if (cache_.isNull())
        return;
    p.drawImage(QPointF(1, 1), cache_);
    if (highlight_.isValid()) {
        const double k = 96.0 * zoom_ / 25.4;
        QColor c(255, 220, 0, 110);
        p.fillRect(QRectF(1 + highlight_.x() * k, 1 + highlight_.y() * k, highlight_.width() * k,
                          highlight_.height() * k),
                   c);
    }
}

} // namespace qv::report
