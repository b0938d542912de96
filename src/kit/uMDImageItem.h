#pragma once

#include <QImage>
#include <QString>

// One picture of a TMDImageList. Buttons find it by its action name, which is kept upper-case
// so that a screen may write "Gravar" or "GRAVAR" alike.
class TMDImageItem {
public:
    TMDImageItem() = default;
    TMDImageItem(const QString& action, const QImage& image, const QString& caption = {},
                 int disableContrast = 0);

    const QString& Action() const { return action_; }
    void setAction(const QString& action);

    const QString& Caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    const QImage& Image() const { return image_; }
    // Keeps its own copy: later changes to the caller's picture do not reach the list.
    void setImage(const QImage& image);

    // How much lighter (percent) the grey picture of a disabled button is drawn.
    int DisableContrast() const { return disableContrast_; }
    void setDisableContrast(int percent) { disableContrast_ = percent; }

private:
    QString action_;
    QString caption_;
    QImage image_;
    int disableContrast_ = 0;
};
