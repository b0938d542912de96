/*
 * A hidden child panel that, once captured, paints an adjusted snapshot of its parent over the
 * parent's whole area. An event filter on the parent keeps it the same size.
 */
#include "kit/uMDBackgroundPanel.h"

#include "kit/PictureRules.h"

#include <QEvent>
#include <QPainter>

TMDBackgroundPanel::TMDBackgroundPanel(QWidget* owner) : QWidget(owner) {
    setAutoFillBackground(true);
    hide();
    if (owner)
        owner->installEventFilter(this);
}

void TMDBackgroundPanel::CaptureBackground(int brightnessPercent, int contrastPercent) {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    // The snapshot is of the window behind us, never of an earlier snapshot.
    hide();
    snapshot_ = AdjustBackground(owner->grab().toImage(), brightnessPercent, contrastPercent);
    setGeometry(owner->rect());
    // Raising it puts it above its sibling controls, so they are covered too.
    raise();
    show();
    update();
}

bool TMDBackgroundPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TMDBackgroundPanel::paintEvent(QPaintEvent*) {
    // Before the first capture nothing is drawn beyond the auto-filled background.
    if (snapshot_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), snapshot_);
}
