/*
 * A label that keeps its own detached copy of its picture and emits signals after the base class
 * handles the mouse entering and leaving.
 */
#include "kit/uMDImage.h"

#include <QEnterEvent>
#include <QPixmap>

TMDImage::TMDImage(QWidget* parent) : QLabel(parent) {}

void TMDImage::setPicture(const QImage& picture) {
    picture_ = picture.copy();
    setPixmap(picture_.isNull() ? QPixmap() : QPixmap::fromImage(picture_));
}

void TMDImage::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit mouseEntered();
}

void TMDImage::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    emit mouseLeft();
}
