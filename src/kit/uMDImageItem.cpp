#include "kit/uMDImageItem.h"

TMDImageItem::TMDImageItem(const QString& action, const QImage& image, const QString& caption,
                           int disableContrast)
    : caption_(caption), disableContrast_(disableContrast) {
    setAction(action);
    setImage(image);
}

void TMDImageItem::setAction(const QString& action) {
    action_ = action.toUpper();
}

void TMDImageItem::setImage(const QImage& image) {
    // QImage shares its pixels until one side writes; copy() detaches now so the entry
    // never depends on what the caller does with its picture afterwards.
    image_ = image.copy();
}
