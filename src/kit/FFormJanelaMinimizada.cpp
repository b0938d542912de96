/*
 * Builds the bar that stands for a minimised child window and restores the child when the bar is
 * clicked. The constructor paints a normal and a hover background, stacks the background label,
 * the legend and the restore picture, and lays a trigger widget over them; events of the trigger,
 * background and legend all pass through eventFilter. Entering and leaving swap colours through
 * setHighlighted; a left click released inside the trigger, or any double click, calls
 * RestoreFromBar, which shows the child, puts a non-maximised frame back at the geometry stored by
 * setChild and closes the bar's own sub-window.
 */
#include "kit/FFormJanelaMinimizada.h"

#include "kit/UFMdiChild.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int kLegendLimit = 40;
constexpr int kPictureSize = 24;

QString styleForLabel(QRgb background) {
    return QStringLiteral("QLabel { color: white; background-color: %1; }")
        .arg(QColor(background).name());
}

} // namespace

// A 45-character caption becomes its first 40 characters and "...", 43 in all; one of exactly 40
// is kept whole.
QString minimisedLegend(const QString& caption) {
    if (caption.size() > kLegendLimit)
        return caption.left(kLegendLimit) + QStringLiteral("...");
    return caption;
}

TfrmFormJanelaMinimizada::TfrmFormJanelaMinimizada(TfMdiChild* child) {
    setObjectName(QStringLiteral("frmFormJanelaMinimizada"));
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // FormCreate of the bar.
    tag_ = kTagMinimisedBar;
    normalPicture_ = barPicture(kLegendColour);
    hoverPicture_ = barPicture(kHoverColour);
    highlighted_ = false;

    imgFundo_ = new QLabel(this);
    imgFundo_->setObjectName(QStringLiteral("imgFundo"));
    imgFundo_->setGeometry(rect());
    imgFundo_->setPixmap(normalPicture_);

    lbLegenda_ = new QLabel(this);
    lbLegenda_->setObjectName(QStringLiteral("lbLegenda"));
    QFont bold = lbLegenda_->font();
    bold.setBold(true);
    lbLegenda_->setFont(bold);
    lbLegenda_->setStyleSheet(styleForLabel(kLegendColour));
    lbLegenda_->move(9, 12);
    // Leaves room for the 9-pixel left inset, the picture and its 7-pixel right margin, plus 4
    // pixels: 296 - 24 - 7 - 9 - 4 = 252.
    lbLegenda_->setMaximumWidth(kClientWidth - kPictureSize - 7 - 9 - 4); // clear of the picture

    MDImage1_ = new QLabel(this);
    MDImage1_->setObjectName(QStringLiteral("MDImage1"));
    // 7 pixels from the right edge and centred in height: (38 - 24) / 2 = 7.
    MDImage1_->setGeometry(kClientWidth - kPictureSize - 7, (kClientHeight - kPictureSize) / 2, kPictureSize,
                           kPictureSize);
    MDImage1_->setPixmap(restorePicture());

    // Laid over everything, so every click and hover on the bar lands on it.
    imgTrigger_ = new QWidget(this);
    imgTrigger_->setObjectName(QStringLiteral("imgTrigger"));
    imgTrigger_->setAttribute(Qt::WA_Hover);
    imgTrigger_->setCursor(Qt::PointingHandCursor);
    imgTrigger_->setGeometry(rect());
    imgTrigger_->raise();
    imgTrigger_->installEventFilter(this);
    imgFundo_->installEventFilter(this);
    lbLegenda_->installEventFilter(this);

    child_ = child;
}

TfrmFormJanelaMinimizada::~TfrmFormJanelaMinimizada() = default;

void TfrmFormJanelaMinimizada::SetLegend(const QString& text) {
    lbLegenda_->setText(minimisedLegend(text));
    lbLegenda_->adjustSize();
}

QString TfrmFormJanelaMinimizada::legend() const {
    return lbLegenda_->text();
}

void TfrmFormJanelaMinimizada::setChild(TfMdiChild* child, const QRect& childGeometry) {
    child_ = child;
    childGeometry_ = childGeometry;
}

QMdiSubWindow* TfrmFormJanelaMinimizada::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TfrmFormJanelaMinimizada::RestoreFromBar() {
    // A double click arrives after the click that already restored the window.
    if (restoring_)
        return;
    // The flag is not cleared again, so once restoring has begun every later click on this bar
    // returns at once.
    restoring_ = true;
    // This bar no longer stands for a minimised window: the restack below leaves it out.
    tag_ = 0;
    if (TfMdiChild* child = child_.data()) {
        child->showFromBar();
        QMdiSubWindow* frame = child->subWindow();
        // A maximised window keeps filling the frame; its earlier size may no longer fit.
        if (frame != nullptr && !frame->isMaximized()) {
            // The frame goes back to the stored Left, Top, Width and Height.
            frame->move(frame->x(), childGeometry_.top());
            frame->move(childGeometry_.left(), frame->y());
            frame->resize(frame->width(), childGeometry_.height());
            frame->resize(childGeometry_.width(), frame->height());
        }
    }
    // The bar closes the sub-window it lives in when there is one, otherwise just itself.
    if (QMdiSubWindow* own = subWindow())
        own->close();
    else
        close();
}

bool TfrmFormJanelaMinimizada::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        // Only the trigger and the background drive the highlight; the legend's enter and leave
        // are ignored.
        if (watched == imgTrigger_ || watched == imgFundo_)
            setHighlighted(true);
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (watched == imgTrigger_ || watched == imgFundo_)
            setHighlighted(false);
        break;
    case QEvent::MouseButtonPress:
        // Kept from the sub-window, which would otherwise start moving the bar.
        if (watched == imgTrigger_)
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The release has to fall inside the trigger, so pressing on the bar and dragging off
        // before letting go restores nothing.
        if (watched == imgTrigger_ && mouse->button() == Qt::LeftButton &&
            imgTrigger_->rect().contains(mouse->position().toPoint())) {
            RestoreFromBar();
            return true;
        }
        break;
    }
    // A double click on any of the three watched widgets restores, whatever the button.
    case QEvent::MouseButtonDblClick:
        RestoreFromBar();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmFormJanelaMinimizada::setHighlighted(bool on) {
    // Enter and HoverEnter (or Leave and HoverLeave) can both arrive; the second finds the state
    // already set and repaints nothing.
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    imgFundo_->setPixmap(on ? hoverPicture_ : normalPicture_);
    lbLegenda_->setStyleSheet(styleForLabel(on ? kHoverColour : kLegendColour));
}

// A rounded rectangle inset by 1.5 pixels, so its antialiased 1-pixel outline covers whole pixels,
// filled with the colour and outlined with its darker(130) shade.
QPixmap TfrmFormJanelaMinimizada::barPicture(QRgb colour) {
    QPixmap picture(kClientWidth, kClientHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 1.5, kClientWidth - 3, kClientHeight - 3), 5, 5);
    painter.fillPath(path, QColor(colour));
    painter.setPen(QPen(QColor(colour).darker(130), 1));
    painter.drawPath(path);
    return picture;
}

QPixmap TfrmFormJanelaMinimizada::restorePicture() {
    QPixmap picture(kPictureSize, kPictureSize);
    // Transparent, so only the white strokes show over the bar.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // Two overlapping windows: the usual "restore" sign.
    painter.drawPolyline(QPolygonF({QPointF(8, 9), QPointF(8, 4), QPointF(20, 4), QPointF(20, 14), QPointF(16, 14)}));
    painter.drawRect(QRectF(4, 9, 12, 10));
    return picture;
}
