/*
 * Encodes a text as a barcode picture through libzint, then copies zint's RGB bitmap pixel by
 * pixel into a QImage. When the data is empty, or the encoding fails, the result is a null image
 * and the reason goes to *error when a pointer is given.
 */
#include "reports/engine/BarcodePainter.h"

#include <zint.h>

#include <memory>

namespace qv::report {

QImage BarcodePainter::render(BarcodeKind kind, const QString& data, bool showText, QString* error) {
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("código de barras vazio");
        return {};
    }
    // The deleter frees the zint symbol on every return path, the error return included.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    switch (kind) {
    case BarcodeKind::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case BarcodeKind::Ean13:
        symbol->symbology = BARCODE_EANX;
        break;
    case BarcodeKind::Code39:
        symbol->symbology = BARCODE_CODE39;
        break;
    case BarcodeKind::QrCode:
        symbol->symbology = BARCODE_QRCODE;
        break;
    }
    // The text is handed over as UTF-8 bytes with UNICODE_MODE. A scale of 1 keeps one pixel per
    // module.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = showText ? 1 : 0;
    symbol->scale = 1;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->bitmap) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB32);
    const unsigned char* px = symbol->bitmap;
    // zint's bitmap holds three bytes (red, green, blue) per pixel, row after row, so px moves
    // forward by 3 across the whole buffer.
    for (int y = 0; y < symbol->bitmap_height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < symbol->bitmap_width; ++x, px += 3)
            line[x] = qRgb(px[0], px[1], px[2]);
    }
    return image;
}

} // namespace qv::report
