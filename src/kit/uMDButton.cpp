#include "kit/uMDButton.h"

#include "kit/PictureRules.h"
#include "kit/uMDImageList.h"

#include <QIcon>
#include <QPixmap>

TMDButton::TMDButton(QWidget* parent) : QPushButton(parent) {
    // The suite's buttons are never the dialog's default: Enter in a field must not click them.
    setAutoDefault(false);
}

TMDButton::TMDButton(const QString& caption, QWidget* parent) : TMDButton(parent) {
    setText(caption);
}

void TMDButton::setIcon(const QImage& icon) {
    icon_ = icon.copy();
    refreshPicture();
}

void TMDButton::setImageList(TMDImageList* list) {
    if (listConnection_)
        disconnect(listConnection_);
    imageList_ = list;
    if (list)
        listConnection_ = connect(list, &TMDImageList::changed, this, &TMDButton::refreshPicture);
    // Read again through the rules so the order in which a screen sets its properties does not matter.
    if (!action_.isEmpty())
        setAction(action_);
    else if (imageIndex_ >= 0)
        setImageIndex(imageIndex_);
    else
        refreshPicture();
}

void TMDButton::setImageIndex(int index) {
    if (index < -1)
        index = -1;
    if (index >= 0 && imageList_ && imageList_->hasIndex(index) &&
        !imageList_->item(index).Action().isEmpty()) {
        // An entry with a name is always taken by its name.
        setAction(imageList_->item(index).Action());
        imageIndex_ = -1;
    } else {
        imageIndex_ = index;
    }
    refreshPicture();
}

void TMDButton::setAction(const QString& action) {
    const int found = (imageList_ && !action.isEmpty()) ? imageList_->indexOfAction(action) : -1;
    if (found >= 0) {
        action_ = action.toUpper();
        imageIndex_ = -1;
        actionIndex_ = found;
    } else {
        action_ = action;
        actionIndex_ = -1;
    }
    refreshPicture();
}

QImage TMDButton::normalPicture() const {
    if (imageList_) {
        if (imageList_->hasIndex(actionIndex_))
            return imageList_->item(actionIndex_).Image();
        if (imageList_->hasIndex(imageIndex_))
            return imageList_->item(imageIndex_).Image();
        return {};
    }
    return icon_;
}

QImage TMDButton::disabledPicture() const {
    // Only action pictures turn grey; a picture chosen by position or the own Icon stays as it is.
    if (imageList_ && imageList_->hasIndex(actionIndex_)) {
        const TMDImageItem& item = imageList_->item(actionIndex_);
        return item.Image().isNull() ? QImage() : GrayedPicture(item.Image(), item.DisableContrast());
    }
    return normalPicture();
}

QImage TMDButton::currentPicture() const {
    return isEnabled() ? normalPicture() : disabledPicture();
}

void TMDButton::refreshPicture() {
    const QImage normal = normalPicture();
    if (normal.isNull()) {
        QPushButton::setIcon(QIcon());
        update();
        return;
    }
    QIcon icon;
    const QPixmap normalPixmap = QPixmap::fromImage(normal);
    icon.addPixmap(normalPixmap, QIcon::Normal);
    icon.addPixmap(normalPixmap, QIcon::Active);
    icon.addPixmap(QPixmap::fromImage(disabledPicture()), QIcon::Disabled);
    QPushButton::setIcon(icon);
    setIconSize(imageList_ ? QSize(imageList_->Width(), imageList_->Height()) : normal.size());
    update();
}
