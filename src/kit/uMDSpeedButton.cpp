/*
 * Speed button that keeps a deep copy of its picture and builds a QIcon showing that same pixmap
 * in the normal, active and disabled states.
 */
#include "kit/uMDSpeedButton.h"

#include <QIcon>
#include <QPixmap>

TMDSpeedButton::TMDSpeedButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TMDSpeedButton::setIcon(const QImage& icon) {
    icon_ = icon.copy();
    // A null image clears the icon and leaves the icon size unchanged.
    if (icon_.isNull()) {
        QToolButton::setIcon(QIcon());
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(icon_);
    QIcon qicon;
    qicon.addPixmap(pixmap, QIcon::Normal);
    qicon.addPixmap(pixmap, QIcon::Active);
    // Without this Qt would generate a greyed pixmap for the disabled state.
    qicon.addPixmap(pixmap, QIcon::Disabled);
    QToolButton::setIcon(qicon);
    // The icon is shown at the image's own pixel size.
    setIconSize(icon_.size());
}
