/*
 * Measures report text at a fixed 600 dpi so heights come out in millimetres without depending on
 * the screen. reportFont builds the font from an ObjectStyle, textFlags turns its alignment and
 * word wrap into Qt text flags, and measureTextHeight lays the text out in the object's width less
 * padding.
 */
#include "reports/engine/TextMetrics.h"

#include "reports/engine/LayoutEngine.h"

#include <QFontMetricsF>
#include <QImage>

namespace qv::report {

namespace {
constexpr double kDpi = 600;

const QPaintDevice* measureDevice() {
    // A 1x1 image serves only as a paint device whose resolution is set to 600 dpi, about 23622
    // dots per metre, created once on first use.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return i;
    }();
    return &image;
}
} // namespace

QFont reportFont(const ObjectStyle& style) {
    QFont f(style.fontFamily);
    f.setPointSizeF(style.fontSize);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int textFlags(const ObjectStyle& style) {
    int flags = int(style.align);
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

double measureTextHeight(const ObjectStyle& style, const QFont& font, const QString& text, double width) {
    const QFontMetricsF fm(font, measureDevice());
    const double pxPerMm = kDpi / 25.4;
    // The usable width excludes kTextPadding on both sides and is at least 1 pixel; at 600 dpi a
    // millimetre is about 23.6 pixels.
    const double w = std::max(1.0, (width - 2 * kTextPadding) * pxPerMm);
    double h;
    if (text.isEmpty()) {
        h = 0;
    } else {
        // Vertical alignment is removed because it does not change the measured height, and the
        // 1e7 pixel height leaves room for any amount of wrapped text.
        h = fm.boundingRect(QRectF(0, 0, w, 1e7), textFlags(style) & ~Qt::AlignVertical_Mask, text).height();
    }
    // Empty text measures zero, so its height is just the padding above and below.
    return h / pxPerMm + 2 * kTextPadding;
}

} // namespace qv::report
