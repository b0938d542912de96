#pragma once

#include "kit/uMDImageList.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QString>

// Push button whose picture is chosen by an action name from an image list (usually imPadrao()).
// The action name only picks the picture; it has no effect on what a click does.
// The setters may be called in any order (as a screen's stored properties are read): setting
// the list last still finds the picture of an action set earlier.
class TMDButton : public QPushButton {
    Q_OBJECT

public:
    explicit TMDButton(QWidget* parent = nullptr);
    explicit TMDButton(const QString& caption, QWidget* parent = nullptr);

    // Picture used when no image list is set. Hides QAbstractButton::setIcon on purpose: the
    // button decides itself which picture it shows.
    const QImage& Icon() const { return icon_; }
    void setIcon(const QImage& icon);

    TMDImageList* ImageList() const { return imageList_; }
    void setImageList(TMDImageList* list);

    // Picture chosen by position when no action picture applies; -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void setImageIndex(int index);

    // Upper-cased when the list holds it, kept as given otherwise.
    const QString& Action() const { return action_; }
    void setAction(const QString& action);

    // Position in the list of the entry the action name matched; -1 for none.
    int ActionIndex() const { return actionIndex_; }

    // The picture the button shows in its current state (grey when disabled and taken from an
    // action entry); null when the button shows none.
    QImage currentPicture() const;

private:
    void refreshPicture();
    QImage normalPicture() const;
    QImage disabledPicture() const;

    QImage icon_;
    QPointer<TMDImageList> imageList_;
    QMetaObject::Connection listConnection_;
    int imageIndex_ = -1;
    QString action_;
    int actionIndex_ = -1;
};
