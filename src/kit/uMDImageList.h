#pragma once

#include "kit/uMDImageItem.h"

#include <QList>
#include <QObject>
#include <QString>

// The pictures buttons choose by action name (or by position). Position in Images() is the
// image index. Buttons keep a guarded pointer to the list and repaint when it changes.
class TMDImageList : public QObject {
    Q_OBJECT

public:
    explicit TMDImageList(QObject* parent = nullptr);

    const QList<TMDImageItem>& Images() const { return images_; }
    int count() const { return int(images_.size()); }
    // The entry at `index`; throws ERangeError when there is none.
    const TMDImageItem& item(int index) const;
    bool hasIndex(int index) const { return index >= 0 && index < images_.size(); }

    // Appends an entry and returns its index.
    int add(const TMDImageItem& item);
    int add(const QString& action, const QImage& image, const QString& caption = {}, int disableContrast = 0);
    void setItem(int index, const TMDImageItem& item);
    void clear();

    // Position of the first entry whose action equals `name` upper-cased; -1 for none or an
    // empty name (an unnamed entry is never found by name).
    int indexOfAction(const QString& name) const;

    // Size every picture is laid out with.
    int Width() const { return width_; }
    void setWidth(int width);
    int Height() const { return height_; }
    void setHeight(int height);

signals:
    void changed();

private:
    QList<TMDImageItem> images_;
    int width_ = 16;
    int height_ = 16;
};
