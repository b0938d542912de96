/*
 * Implements the kit's pixel rules in integer arithmetic only. The channel rules round a
 * channel-times-percent product through roundedPercent and clamp into 0..255; the picture rules
 * convert to ARGB32 and map every pixel in place through mapPixels with a per-pixel rule.
 */
#include "kit/PictureRules.h"

#include <algorithm>

namespace {

// n / 100 rounded half away from zero, exactly (no floating point on the way).
int roundedPercent(int n) {
    // Adding 100 to 2n before dividing by 200 rounds halves up, and the negative branch mirrors
    // it: n = 150 gives 2, n = -150 gives -2, n = 149 gives 1.
    return n >= 0 ? (2 * n + 100) / 200 : -((-2 * n + 100) / 200);
}

int clampChannel(int c) {
    return std::clamp(c, 0, 255);
}

template <typename Fn> QImage mapPixels(const QImage& source, Fn fn) {
    // The converted copy holds one QRgb per pixel on each scan line, so pixels are rewritten in
    // place while the source is left alone.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = fn(line[x]);
    }
    return image;
}

} // namespace

int LightenChannel(int c, int percent) {
    return clampChannel(c + roundedPercent(c * percent));
}

int ContrastChannel(int c, int percent) {
    // Example with percent 10: c = 200 gives 200 + round(7.3) = 207; c = 50 gives 50 - round(7.7)
    // = 42.
    if (c >= 128)
        return clampChannel(c + roundedPercent((c - 127) * percent));
    return clampChannel(c - roundedPercent((127 - c) * percent));
}

QImage GrayedPicture(const QImage& picture, int disableContrast) {
    return mapPixels(picture, [disableContrast](QRgb px) {
        const int grey = LightenChannel((qRed(px) + qGreen(px) + qBlue(px)) / 3, disableContrast);
        return qRgba(grey, grey, grey, qAlpha(px));
    });
}

QImage AdjustBackground(const QImage& snapshot, int brightnessPercent, int contrastPercent) {
    return mapPixels(snapshot, [brightnessPercent, contrastPercent](QRgb px) {
        int rgb[3] = {qRed(px), qGreen(px), qBlue(px)};
        for (int& c : rgb) {
            if (brightnessPercent != 0)
                c = LightenChannel(c, brightnessPercent);
            if (contrastPercent != 0)
                c = ContrastChannel(c, contrastPercent);
        }
        return qRgba(rgb[0], rgb[1], rgb[2], qAlpha(px));
    });
}
