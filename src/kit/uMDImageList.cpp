/*
 * Keeps an ordered list of image entries plus a display size. add, setItem, clear, setWidth and
 * setHeight each emit changed, which listening buttons use to redraw.
 */
#include "kit/uMDImageList.h"

#include "utils/QvError.h"

TMDImageList::TMDImageList(QObject* parent) : QObject(parent) {}

const TMDImageItem& TMDImageList::item(int index) const {
    // An out-of-range index throws ERangeError naming the index instead of returning an empty
    // entry.
    if (!hasIndex(index))
        throw ERangeError(QStringLiteral("Índice de imagem inválido: %1").arg(index));
    return images_.at(index);
}

int TMDImageList::add(const TMDImageItem& item) {
    images_.append(item);
    emit changed();
    // Returns the new entry's position; for example, a third entry returns 2.
    return count() - 1;
}

int TMDImageList::add(const QString& action, const QImage& image, const QString& caption,
                      int disableContrast) {
    return add(TMDImageItem(action, image, caption, disableContrast));
}

void TMDImageList::setItem(int index, const TMDImageItem& item) {
    if (!hasIndex(index))
        throw ERangeError(QStringLiteral("Índice de imagem inválido: %1").arg(index));
    images_[index] = item;
    emit changed();
}

void TMDImageList::clear() {
    images_.clear();
    emit changed();
}

int TMDImageList::indexOfAction(const QString& name) const {
    // An empty name never matches, not even an entry whose name is empty.
    if (name.isEmpty())
        return -1;
    // Entry names are stored upper-case, so "Gravar" finds "GRAVAR"; when names repeat, the first
    // match wins.
    const QString wanted = name.toUpper();
    for (int i = 0; i < images_.size(); ++i) {
        if (images_.at(i).Action() == wanted)
            return i;
    }
    return -1;
}

void TMDImageList::setWidth(int width) {
    width_ = width;
    emit changed();
}

void TMDImageList::setHeight(int height) {
    height_ = height;
    emit changed();
}
