#pragma once

#include <QImage>
#include <QLabel>

// A picture that tells when the mouse pointer enters and leaves it (screens use it for hover
// effects on clickable pictures).
class TMDImage : public QLabel {
    Q_OBJECT

public:
    explicit TMDImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void setPicture(const QImage& picture);

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
};
