#pragma once

#include <QImage>
#include <QToolButton>

// Tool button with its own picture. Unlike TMDButton, a disabled speed button shows its picture
// unchanged (only the caption greys out).
class TMDSpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit TMDSpeedButton(QWidget* parent = nullptr);

    const QImage& Icon() const { return icon_; }
    // Hides QAbstractButton::setIcon on purpose: the picture goes through the button's rules.
    void setIcon(const QImage& icon);

private:
    QImage icon_;
};
