#pragma once

#include <QImage>
#include <QWidget>

// Freezes a picture of its owner window and covers the owner with it, e.g. behind a progress
// display while the window's own contents are being replaced. Follows the owner's size.
class TMDBackgroundPanel : public QWidget {
    Q_OBJECT

public:
    explicit TMDBackgroundPanel(QWidget* owner);

    // Takes the snapshot (lightened by `brightnessPercent`, contrast raised by `contrastPercent`,
    // see AdjustBackground) and covers the owner's whole client area with it.
    void CaptureBackground(int brightnessPercent, int contrastPercent);

    const QImage& snapshot() const { return snapshot_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage snapshot_;
};
