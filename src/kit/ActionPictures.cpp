/*
 * Produces square action pictures keyed by an upper-case action name. ActionPicture() first tries
 * the desktop theme icon mapped in themeNames() and otherwise falls back to
 * PaintedActionPicture(), which runs the matching lambda from drawings() on a transparent image
 * scaled from the 16-unit grid. The lambdas compose small helpers (shapes, arrows, badges). Each
 * helper sets its own pen and brush before drawing and most do not restore them, so the painter
 * state they leave carries into whatever is drawn next. Both tables are built once, on first use,
 * as function-local statics.
 */
#include "kit/ActionPictures.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <functional>

// Every drawing works on a 16 x 16 grid; PaintedActionPicture scales it to the size asked for.
// Outlines sit on half pixels so one-pixel lines stay sharp at 16 pixels.

namespace {

using Drawing = std::function<void(QPainter&)>;

// The shared palette. Outlines of coloured shapes are mostly derived from their fill with darker()
// rather than listed here.
const QColor kOutline(64, 64, 64);
const QColor kBlue(38, 104, 178);
const QColor kDarkBlue(24, 62, 118);
const QColor kSky(196, 224, 250);
const QColor kGreen(40, 150, 60);
const QColor kDarkGreen(24, 100, 40);
const QColor kRed(206, 46, 38);
const QColor kAmber(232, 164, 24);
const QColor kBrown(140, 90, 40);
const QColor kGrey(118, 118, 118);
const QColor kLight(226, 226, 226);
const QColor kPaper(253, 253, 253);
const QColor kWhite(255, 255, 255);

// Round caps make a line reach half its width past each endpoint; a 3-wide line from x 3 to x 13
// covers 1.5 to 14.5.
QPen pen(const QColor& color, qreal width = 1.0) {
    QPen p(color, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Only sets state: every following fill and outline uses this pen and brush until a helper changes
// them.
void fillOutlined(QPainter& p, const QColor& fill, const QColor& line, qreal width = 1.0) {
    p.setPen(pen(line, width));
    p.setBrush(fill);
}

// Runs `draw` with the grid rotated by `degrees` around its centre.
void rotated(QPainter& p, qreal degrees, const std::function<void()>& draw) {
    p.save();
    // Translate, rotate, translate back pivots around the grid centre (8,8). A 180-degree turn
    // maps (1.5,6) to (14.5,10), so a drawing centred on 8 stays in place.
    p.translate(8, 8);
    p.rotate(degrees);
    p.translate(-8, -8);
    draw();
    p.restore();
}

// Runs `draw` with the grid shrunk around `anchor` (used for small versions inside badges).
void scaledAt(QPainter& p, QPointF anchor, qreal factor, const std::function<void()>& draw) {
    p.save();
    // The same pivot pattern for scaling. With factor 0.7 at (8,8), the point (2.5,8.5) moves to
    // about (4.15,8.35).
    p.translate(anchor);
    p.scale(factor, factor);
    p.translate(-anchor);
    draw();
    p.restore();
}

// ---- basic shapes ------------------------------------------------------------------------

void page(QPainter& p, const QRectF& r = QRectF(2.5, 0.5, 10, 15)) {
    // The body path cuts the top-right corner by the fold. The fold triangle is drawn after it in
    // kLight, keeping the outline pen set by fillOutlined(). The default rectangle spans x 2.5 to
    // 12.5 and y 0.5 to 15.5.
    const qreal fold = 3;
    QPainterPath body;
    body.moveTo(r.left(), r.top());
    body.lineTo(r.right() - fold, r.top());
    body.lineTo(r.right(), r.top() + fold);
    body.lineTo(r.right(), r.bottom());
    body.lineTo(r.left(), r.bottom());
    body.closeSubpath();
    fillOutlined(p, kPaper, kOutline);
    p.drawPath(body);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(kLight);
    p.drawPath(corner);
}

void textLines(QPainter& p, qreal left, qreal right, qreal top, int count, qreal step = 2) {
    p.setPen(pen(kGrey, 1));
    // Odd-numbered lines end two units short for a ragged edge. Four lines from top 5.5 with step
    // 2 sit at y 5.5, 7.5, 9.5 and 11.5.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right - (i % 2) * 2, top + i * step));
}

// Right-pointing block arrow; rotate for the other directions.
void blockArrow(QPainter& p, const QColor& color) {
    // The shaft spans y 6 to 10 and the head runs from x 8.5 to the tip at (14.5,8). The arrow is
    // centred on y 8, so rotated() turns it without shifting it.
    const QPolygonF arrow{{1.5, 6}, {8.5, 6}, {8.5, 2}, {14.5, 8}, {8.5, 14}, {8.5, 10}, {1.5, 10}};
    fillOutlined(p, color, color.darker(140));
    p.drawPolygon(arrow);
}

void thinArrow(QPainter& p, QPointF from, QPointF to, const QColor& color, qreal width = 2,
               qreal head = 3.5) {
    const QLineF line(from, to);
    // QLineF::angle() counts degrees counter-clockwise with y up, so the screen direction negates
    // the sine. Going from (5,9) to (15.5,9) gives angle 0 and dir (1,0).
    const qreal angle = qDegreesToRadians(line.angle());
    const QPointF dir(qCos(angle), -qSin(angle));
    const QPointF normal(-dir.y(), dir.x());
    // The shaft stops at the head's base, so its round cap stays under the head. In the example
    // above the base is (12,9) and the wings are at (12, 9 ± 2.8).
    const QPointF base = to - dir * head;
    p.setPen(pen(color, width));
    p.drawLine(from, base);
    p.setPen(pen(color, 1));
    p.setBrush(color);
    p.drawPolygon(QPolygonF{to, base + normal * head * 0.8, base - normal * head * 0.8});
}

void chevron(QPainter& p, qreal x, const QColor& color) {
    p.setPen(pen(color, 2.5));
    p.setBrush(Qt::NoBrush);
    // The opening faces left; x is the left edge, the point is 5 units to the right, and the
    // height runs from 3 to 13.
    p.drawPolyline(QPolygonF{{x, 3}, {x + 5, 8}, {x, 13}});
}

void triangle(QPainter& p, const QColor& color, qreal left = 4, qreal right = 13) {
    fillOutlined(p, color, color.darker(140));
    // The point is at (right, 8). The defaults 4 and 13 centre the shape on the grid so rotated()
    // turns it in place.
    p.drawPolygon(QPolygonF{{left, 2}, {right, 8}, {left, 14}});
}

void cross(QPainter& p, const QRectF& r, const QColor& color, qreal width) {
    p.setPen(pen(color, width));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void check(QPainter& p, const QColor& color, qreal width = 3) {
    p.setPen(pen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{2.5, 8.5}, {6, 12}, {13.5, 3.5}});
}

void plus(QPainter& p, QPointF c, qreal half, const QColor& color, qreal width) {
    // Flat caps make the arms end exactly at ±half from the centre, unlike pen(), whose round caps
    // would lengthen them.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

void minus(QPainter& p, QPointF c, qreal half, const QColor& color, qreal width) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
}

// Round badge in the lower right corner, with a white sign drawn by `sign`.
void badge(QPainter& p, const QColor& color, const std::function<void(QPointF)>& sign) {
    // A radius-4 circle at (11.5,11.5) reaches the grid edge at 15.5. Its white outline separates
    // it from the drawing beneath.
    const QPointF c(11.5, 11.5);
    fillOutlined(p, color, kWhite);
    p.drawEllipse(c, 4, 4);
    sign(c);
}

void plusBadge(QPainter& p) {
    badge(p, kGreen, [&](QPointF c) { plus(p, c, 2.3, kWhite, 1.6); });
}

void crossBadge(QPainter& p) {
    badge(p, kRed,
          [&](QPointF c) { cross(p, QRectF(c - QPointF(1.8, 1.8), QSizeF(3.6, 3.6)), kWhite, 1.4); });
}

void pencil(QPainter& p, QPointF tip, qreal length) {
    // The origin moves to the tip and the axes turn -45 degrees, so local +x points up and to the
    // right. The point is 3 long, then the body of the given length, then a 2-long end. With tip
    // (5,13.5) and length 8, the 13 units end near (14.2,4.3).
    p.save();
    p.translate(tip);
    p.rotate(-45);
    fillOutlined(p, QColor(245, 214, 160), kOutline, 0.8);
    p.drawPolygon(QPolygonF{{0, 0}, {3, -1.6}, {3, 1.6}});
    fillOutlined(p, kAmber, kOutline, 0.8);
    p.drawRect(QRectF(3, -1.6, length, 3.2));
    fillOutlined(p, QColor(236, 120, 140), kOutline, 0.8);
    p.drawRect(QRectF(3 + length, -1.6, 2, 3.2));
    p.restore();
}

void disk(QPainter& p, const QColor& body) {
    // The body is drawn first; the shutter, its slot and the label are laid over it, each outlined
    // in the body's darker shade.
    fillOutlined(p, body, body.darker(160));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    fillOutlined(p, kLight, body.darker(160), 0.8);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(body.darker(160));
    p.drawRect(QRectF(8.5, 2.5, 2, 3));
    fillOutlined(p, kPaper, body.darker(160), 0.8);
    p.drawRect(QRectF(3.5, 8.5, 9, 6));
    textLines(p, 5, 11, 10.5, 2);
}

void magnifier(QPainter& p, int sign) {
    // The handle is drawn first, so the lens covers its inner end. A positive sign adds a plus, a
    // negative sign a minus, and 0 leaves the lens plain.
    p.setPen(pen(kBrown, 3));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
    fillOutlined(p, kSky, kDarkBlue, 1.5);
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
    if (sign > 0)
        plus(p, {6.5, 6.5}, 2.6, kDarkBlue, 1.6);
    else if (sign < 0)
        minus(p, {6.5, 6.5}, 2.6, kDarkBlue, 1.6);
}

void grid(QPainter& p) {
    fillOutlined(p, kPaper, kOutline);
    p.drawRect(QRectF(0.5, 1.5, 13, 11));
    // The header band is filled without an outline and sits inside the frame, between x 1 and 13.
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawRect(QRectF(1, 2, 12, 2.5));
    p.setPen(pen(kGrey, 1));
    for (qreal y : {4.5, 7.5, 10.5})
        p.drawLine(QPointF(0.5, y), QPointF(13.5, y));
    for (qreal x : {5.5, 9.5})
        p.drawLine(QPointF(x, 1.5), QPointF(x, 12.5));
}

void globe(QPainter& p, QPointF c = {8, 8}, qreal r = 6.5) {
    fillOutlined(p, kSky, kBlue, 1.2);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kBlue, 0.9));
    // The meridian is an ellipse 0.45 of the radius wide, and the equator and central meridian
    // span the full diameter.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    const qreal lat = r * 0.55;
    // The latitude lines are 0.55 r from the centre. Their half-length comes from the circle
    // equation, so they end on the rim; for r 6.5 that is about 5.43 units at ±3.58.
    const qreal half = qSqrt(r * r - lat * lat);
    p.drawLine(QPointF(c.x() - half, c.y() - lat), QPointF(c.x() + half, c.y() - lat));
    p.drawLine(QPointF(c.x() - half, c.y() + lat), QPointF(c.x() + half, c.y() + lat));
}

void window(QPainter& p) {
    fillOutlined(p, kPaper, kDarkBlue);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
}

void checkBox(QPainter& p, const QRectF& r, bool checked) {
    fillOutlined(p, kPaper, kOutline);
    p.drawRect(r);
    if (checked) {
        p.setPen(pen(kGreen, 1.6));
        // The check mark is placed relative to the box, so it scales with any box size passed in.
        p.drawPolyline(QPolygonF{{r.left() + 1.2, r.center().y()},
                                 {r.center().x() - 0.3, r.bottom() - 1.3},
                                 {r.right() - 1, r.top() + 1.2}});
    }
}

void checkList(QPainter& p, bool checked) {
    checkBox(p, QRectF(1.5, 1.5, 6, 6), checked);
    checkBox(p, QRectF(1.5, 8.5, 6, 6), checked);
    p.setPen(pen(kGrey, 1.5));
    p.drawLine(QPointF(10, 4.5), QPointF(14.5, 4.5));
    p.drawLine(QPointF(10, 11.5), QPointF(14.5, 11.5));
}

void padlock(QPainter& p, bool open) {
    QPainterPath shackle;
    // Both shackles start with the left leg and sweep 180 degrees clockwise over the top. The open
    // one is lifted a unit and its left leg stops at 5.5, short of the body top at 7.5; the right
    // leg always ends at 7.5 through the shared lineTo.
    if (open) {
        shackle.moveTo(5, 5.5);
        shackle.lineTo(5, 3.5);
        shackle.arcTo(QRectF(5, 0.5, 6, 6), 180, -180);
    } else {
        shackle.moveTo(5, 7.5);
        shackle.lineTo(5, 4.5);
        shackle.arcTo(QRectF(5, 1.5, 6, 6), 180, -180);
    }
    shackle.lineTo(11, 7.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kGrey, 1.8));
    p.drawPath(shackle);
    fillOutlined(p, kAmber, kBrown);
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrown);
    p.drawEllipse(QPointF(8, 10.3), 1.2, 1.2);
    p.drawRect(QRectF(7.5, 10.5, 1, 2.5));
}

void circleArrows(QPainter& p, const QColor& color) {
    p.setBrush(Qt::NoBrush);
    const QRectF r(2.5, 2.5, 11, 11);
    // Two arcs of 140 degrees each, starting 180 degrees apart, leave two 40-degree gaps.
    // drawArc() takes sixteenths of a degree, hence the factor 16.
    for (int startDeg : {20, 200}) {
        p.setPen(pen(color, 2));
        p.drawArc(r, startDeg * 16, 140 * 16);
        const qreal end = qDegreesToRadians(qreal(startDeg + 140));
        // The arc's rectangle has centre (8,8) and radius 5.5; screen y grows downward, hence the
        // minus. The first arc ends at 160 degrees, near (2.83,6.12).
        const QPointF tip(8 + 5.5 * qCos(end), 8 - 5.5 * qSin(end));
        // Tangent (counter-clockwise travel) at the end of the arc.
        const QPointF dir(-qSin(end), -qCos(end));
        const QPointF normal(-dir.y(), dir.x());
        p.setPen(pen(color, 1));
        p.setBrush(color);
        p.drawPolygon(QPolygonF{tip + dir * 3, tip + normal * 2.6, tip - normal * 2.6});
        p.setBrush(Qt::NoBrush);
    }
}

void curvedBack(QPainter& p, const QColor& color) {
    QPainterPath path;
    // The curve runs from the lower right up to (5,5), where the filled head, pointing to (1,5),
    // continues it.
    path.moveTo(13.5, 13);
    path.cubicTo(13.5, 6, 9, 5, 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(color, 2.2));
    p.drawPath(path);
    p.setPen(pen(color, 1));
    p.setBrush(color);
    p.drawPolygon(QPolygonF{{1, 5}, {6, 1}, {6, 9}});
}

void hookBack(QPainter& p, const QColor& color) {
    QPainterPath path;
    // The path goes down the right side, turns through a quarter arc and runs left to x 5, where
    // the head, pointing to (1,10), takes over.
    path.moveTo(13.5, 2.5);
    path.lineTo(13.5, 8);
    path.arcTo(QRectF(9.5, 6, 4, 4), 0, -90);
    path.lineTo(5, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(color, 2.2));
    p.drawPath(path);
    p.setPen(pen(color, 1));
    p.setBrush(color);
    p.drawPolygon(QPolygonF{{1, 10}, {5.5, 6}, {5.5, 14}});
}

void gear(QPainter& p) {
    fillOutlined(p, kGrey, kOutline, 0.8);
    for (int i = 0; i < 8; ++i)
        rotated(p, i * 45, [&] { p.drawRect(QRectF(6.75, 0.8, 2.5, 3)); });
    p.drawEllipse(QPointF(8, 8), 5, 5);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(8, 8), 2, 2);
}

void folderOpen(QPainter& p) {
    // The back panel, with its tab, is one shade darker; the front flap is a skewed quadrilateral
    // drawn over it.
    fillOutlined(p, kAmber.darker(115), kBrown);
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 2.5);
    back.lineTo(5.5, 2.5);
    back.lineTo(7, 4);
    back.lineTo(12.5, 4);
    back.lineTo(12.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    fillOutlined(p, kAmber, kBrown);
    p.drawPolygon(QPolygonF{{4, 7.5}, {15, 7.5}, {12.5, 13.5}, {1.5, 13.5}});
}

void envelope(QPainter& p) {
    fillOutlined(p, kPaper, kOutline);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{1.5, 3.5}, {8, 9}, {14.5, 3.5}});
}

void shield(QPainter& p) {
    QPainterPath path;
    path.moveTo(8, 1);
    path.lineTo(14, 3);
    path.cubicTo(14, 9, 11.5, 13, 8, 15);
    path.cubicTo(4.5, 13, 2, 9, 2, 3);
    path.closeSubpath();
    fillOutlined(p, kBlue, kDarkBlue);
    p.drawPath(path);
    p.setPen(pen(kWhite, 1.8));
    p.drawPolyline(QPolygonF{{5, 8}, {7.3, 10.5}, {11, 5.5}});
}

void funnel(QPainter& p) {
    fillOutlined(p, kBlue, kDarkBlue);
    p.drawPolygon(QPolygonF{{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14}, {6.5, 12.5}, {6.5, 8.5}});
}

void calculator(QPainter& p) {
    fillOutlined(p, kGrey, kOutline);
    p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
    fillOutlined(p, QColor(200, 236, 190), kOutline, 0.8);
    p.drawRect(QRectF(4.5, 2.5, 7, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // A 3 by 3 keypad with a 2.6 pitch: keys start at x 4.5 and y 7, and the last row and column
    // start at 9.7.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4.5 + col * 2.6, 7 + row * 2.6, 1.8, 1.8));
}

void paperclip(QPainter& p) {
    QPainterPath path;
    // One continuous path of three nested loops, drawn as an outline only.
    path.moveTo(10, 5);
    path.lineTo(10, 11.5);
    path.arcTo(QRectF(6.5, 10, 3.5, 3.5), 0, -180);
    path.lineTo(6.5, 3.5);
    path.arcTo(QRectF(6.5, 1, 6, 5), 180, -180);
    path.lineTo(12.5, 12);
    path.arcTo(QRectF(4, 8.5, 8.5, 7), 0, -180);
    path.lineTo(4, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kGrey.darker(130), 1.4));
    p.drawPath(path);
}

void map(QPainter& p) {
    fillOutlined(p, QColor(220, 240, 200), kDarkGreen);
    // The eight points zig-zag along the top and bottom edges for a folded map; the two fold lines
    // join the inner corners.
    p.drawPolygon(QPolygonF{{1.5, 3.5},
                            {5.5, 1.5},
                            {10.5, 3.5},
                            {14.5, 1.5},
                            {14.5, 12.5},
                            {10.5, 14.5},
                            {5.5, 12.5},
                            {1.5, 14.5}});
    p.setPen(pen(kDarkGreen, 0.8));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 12.5));
    p.drawLine(QPointF(10.5, 3.5), QPointF(10.5, 14.5));
    fillOutlined(p, kRed, kRed.darker(150), 0.8);
    p.drawEllipse(QPointF(8, 7), 1.8, 1.8);
}

void key(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kAmber.darker(120), 2));
    // The key is drawn with strokes alone: the bow, the shaft and two teeth hanging below it.
    p.drawEllipse(QPointF(4.5, 8), 3, 3);
    p.drawLine(QPointF(7.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(12, 8), QPointF(12, 11));
    p.drawLine(QPointF(14.5, 8), QPointF(14.5, 10.5));
}

void landscape(QPainter& p) {
    fillOutlined(p, kSky, kOutline);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF{{2, 13}, {6, 7}, {9, 10.5}, {11, 8.5}, {14, 13}});
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
}

void spreadsheet(QPainter& p) {
    fillOutlined(p, kGreen, kDarkGreen);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    cross(p, QRectF(4.8, 4.8, 6.4, 6.4), kWhite, 2);
}

void eraser(QPainter& p) {
    // Both halves of the eraser are turned together by -35 degrees; the baseline is drawn
    // afterwards, unrotated.
    rotated(p, -35, [&] {
        fillOutlined(p, QColor(240, 140, 160), kOutline, 0.8);
        p.drawRect(QRectF(2, 5, 6, 5));
        fillOutlined(p, kBlue, kOutline, 0.8);
        p.drawRect(QRectF(8, 5, 6, 5));
    });
    p.setPen(pen(kGrey, 1));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
}

void sortBars(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 2, 4, 2.2));
    p.drawRect(QRectF(1.5, 6.5, 6.5, 2.2));
    p.drawRect(QRectF(1.5, 11, 9, 2.2));
    // The arrow runs down the full height beside the bars, which grow from 4 to 9 units wide.
    thinArrow(p, {13, 1.5}, {13, 14.5}, kDarkGreen, 1.6, 3);
}

void groups(QPainter& p) {
    fillOutlined(p, kSky, kDarkBlue);
    for (qreal y : {1.5, 6.5, 11.5})
        p.drawRect(QRectF(7.5, y, 7, 3));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kOutline, 1.2));
    p.drawPolyline(QPolygonF{{6, 3}, {3, 3}, {3, 13}, {6, 13}});
    p.drawLine(QPointF(3, 8), QPointF(6, 8));
}

void door(QPainter& p) {
    fillOutlined(p, kBrown, kBrown.darker(150));
    p.drawRect(QRectF(1.5, 1.5, 7, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(7, 8), 0.8, 0.8);
    thinArrow(p, {7, 8}, {15, 8}, kRed, 2, 3.5);
}

void circled(QPainter& p, const QColor& color) {
    fillOutlined(p, color, color.darker(140));
    p.drawEllipse(QPointF(8, 8), 7, 7);
}

void info(QPainter& p) {
    circled(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(8, 4.6), 1.3, 1.3);
    p.drawRect(QRectF(6.9, 6.8, 2.2, 5.8));
}

void prohibited(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kRed, 2.4));
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.drawLine(QPointF(3.8, 12.2), QPointF(12.2, 3.8));
}

void bolt(QPainter& p) {
    fillOutlined(p, kAmber, kBrown, 0.8);
    p.drawPolygon(
        QPolygonF{{12.5, 7.5}, {9, 12}, {11.3, 12}, {10, 15.5}, {14.5, 10.5}, {12, 10.5}, {13.5, 7.5}});
}

// ---- the drawings of every action ------------------------------------------------------------

const QHash<QString, Drawing>& drawings() {
    // An immediately invoked lambda fills the table once. C++ initialises function-local statics
    // once, also when several threads first reach them together.
    static const QHash<QString, Drawing> table = [] {
        QHash<QString, Drawing> t;
        t.insert("GRAVAR", [](QPainter& p) { disk(p, kBlue); });
        t.insert("DESISTIR", [](QPainter& p) { curvedBack(p, kAmber.darker(110)); });
        t.insert("NOVO", [](QPainter& p) {
            page(p);
            plusBadge(p);
        });
        t.insert("ALTERAR", [](QPainter& p) {
            page(p);
            pencil(p, {5, 13.5}, 8);
        });
        t.insert("EXCLUIR", [](QPainter& p) {
            fillOutlined(p, kLight, kOutline);
            p.drawPolygon(QPolygonF{{3.5, 4.5}, {12.5, 4.5}, {11.5, 14.5}, {4.5, 14.5}});
            p.setPen(pen(kGrey, 1));
            for (qreal x : {6.5, 8.0, 9.5})
                p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
            p.setPen(pen(kOutline, 1.4));
            p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(6, 1.5, 4, 2));
        });
        t.insert("PESQUISAR", [](QPainter& p) { magnifier(p, 0); });
        t.insert("IMPRIMIR", [](QPainter& p) {
            fillOutlined(p, kPaper, kOutline);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            fillOutlined(p, kGrey, kOutline);
            p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6.5), 1, 1);
            fillOutlined(p, kPaper, kOutline);
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
            textLines(p, 6, 10.5, 11.5, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(12.5, 7.5), 0.9, 0.9);
        });
        t.insert("FECHAR", [](QPainter& p) { cross(p, QRectF(3, 3, 10, 10), kRed, 3); });
        t.insert("OK", [](QPainter& p) { check(p, kGreen); });
        t.insert("CANCELAR", [](QPainter& p) { prohibited(p); });
        t.insert("ADD_GRID", [](QPainter& p) {
            grid(p);
            plusBadge(p);
        });
        t.insert("EXCLUIR_GRID", [](QPainter& p) {
            grid(p);
            crossBadge(p);
        });
        t.insert("ADD", [](QPainter& p) { plus(p, {8, 8}, 6, kGreen, 4); });
        t.insert("REMOVER", [](QPainter& p) { minus(p, {8, 8}, 6, kRed, 4); });
        t.insert("MAPA", [](QPainter& p) { map(p); });
        t.insert("SENHA", [](QPainter& p) { key(p); });
        t.insert("IMAGEM", [](QPainter& p) { landscape(p); });
        t.insert("ALTERAR_GRID", [](QPainter& p) {
            grid(p);
            pencil(p, {7, 15}, 6);
        });
        t.insert("INTERNET", [](QPainter& p) { globe(p); });
        t.insert("EXPORTAR", [](QPainter& p) {
            page(p, QRectF(0.5, 0.5, 10, 15));
            thinArrow(p, {5, 9}, {15.5, 9}, kGreen, 2.2, 3.5);
        });
        t.insert("GRAVAR_AUX", [](QPainter& p) {
            disk(p, kDarkGreen);
            plusBadge(p);
        });
        t.insert("ABRIR_JANELA", [](QPainter& p) {
            window(p);
            thinArrow(p, {5, 12}, {11.5, 7}, kGreen, 1.6, 3);
        });
        t.insert("DUPLICAR", [](QPainter& p) {
            page(p, QRectF(1.5, 0.5, 9, 11));
            page(p, QRectF(5.5, 4.5, 9, 11));
        });
        t.insert("MARCAR_TODOS", [](QPainter& p) { checkList(p, true); });
        t.insert("DESMARCAR_TODOS", [](QPainter& p) { checkList(p, false); });
        t.insert("LIMPAR", [](QPainter& p) { eraser(p); });
        t.insert("CONFIG", [](QPainter& p) { gear(p); });
        t.insert("ATUALIZAR", [](QPainter& p) { circleArrows(p, kGreen); });
        t.insert("EXECUTAR", [](QPainter& p) { triangle(p, kGreen); });
        t.insert("ANTERIOR", [](QPainter& p) { rotated(p, 180, [&] { blockArrow(p, kBlue); }); });
        t.insert("PROXIMA", [](QPainter& p) { blockArrow(p, kBlue); });
        t.insert("ACIMA", [](QPainter& p) { rotated(p, -90, [&] { blockArrow(p, kBlue); }); });
        t.insert("ABAIXO", [](QPainter& p) { rotated(p, 90, [&] { blockArrow(p, kBlue); }); });
        t.insert("SUBSTITUIR", [](QPainter& p) {
            thinArrow(p, {1.5, 5}, {14.5, 5}, kBlue, 2, 3.5);
            thinArrow(p, {14.5, 11}, {1.5, 11}, kGreen, 2, 3.5);
        });
        t.insert("SEGURANCA", [](QPainter& p) { shield(p); });
        t.insert("ABRIR", [](QPainter& p) { folderOpen(p); });
        t.insert("LOG", [](QPainter& p) {
            page(p);
            textLines(p, 4.5, 10.5, 5.5, 4);
        });
        t.insert("ADICIONAR_TODOS", [](QPainter& p) {
            chevron(p, 2.5, kGreen);
            chevron(p, 8.5, kGreen);
        });
        t.insert("IMPORTAR", [](QPainter& p) {
            page(p, QRectF(5.5, 0.5, 10, 15));
            thinArrow(p, {0.5, 9}, {11, 9}, kBlue, 2.2, 3.5);
        });
        t.insert("EXCEL", [](QPainter& p) { spreadsheet(p); });
        t.insert("REMOVER_TODOS", [](QPainter& p) {
            rotated(p, 180, [&] {
                chevron(p, 2.5, kRed);
                chevron(p, 8.5, kRed);
            });
        });
        t.insert("MOVER_DIREITA", [](QPainter& p) { chevron(p, 5.5, kGreen); });
        t.insert("MOVER_ESQUERDA", [](QPainter& p) { rotated(p, 180, [&] { chevron(p, 5.5, kGreen); }); });
        t.insert("MOVER_ACIMA", [](QPainter& p) { rotated(p, -90, [&] { chevron(p, 5.5, kGreen); }); });
        t.insert("MOVER_ABAIXO", [](QPainter& p) { rotated(p, 90, [&] { chevron(p, 5.5, kGreen); }); });
        t.insert("VOLTAR", [](QPainter& p) { hookBack(p, kBlue); });
        t.insert("CLASSIFICAR", [](QPainter& p) { sortBars(p); });
        t.insert("CALCULADORA", [](QPainter& p) { calculator(p); });
        t.insert("EMAIL", [](QPainter& p) { envelope(p); });
        t.insert("INTERNET_CONECTAR", [](QPainter& p) {
            globe(p, {7, 7}, 6);
            bolt(p);
        });
        t.insert("INTERNET_ENVIAR", [](QPainter& p) {
            globe(p, {7, 7}, 6);
            badge(p, kGreen, [&](QPointF c) {
                thinArrow(p, c + QPointF(-2, 2), c + QPointF(2.3, -2.3), kWhite, 1.3, 2);
            });
        });
        t.insert("BLOQUEAR", [](QPainter& p) { padlock(p, false); });
        t.insert("DESBLOQUEAR", [](QPainter& p) { padlock(p, true); });
        t.insert("FILTRO", [](QPainter& p) { funnel(p); });
        t.insert("AGRUPAR", [](QPainter& p) { groups(p); });
        // The unnamed entry: a neutral mark.
        t.insert("", [](QPainter& p) {
            fillOutlined(p, kLight, kGrey);
            p.drawPolygon(QPolygonF{{8, 3}, {13, 8}, {8, 13}, {3, 8}});
        });
        t.insert("OK2", [](QPainter& p) {
            circled(p, kGreen);
            scaledAt(p, {8, 8}, 0.7, [&] { check(p, kWhite, 3.4); });
        });
        t.insert("FECHAR2", [](QPainter& p) { door(p); });
        t.insert("INFO", [](QPainter& p) { info(p); });
        t.insert("ANEXO", [](QPainter& p) { paperclip(p); });
        t.insert("ZOOM", [](QPainter& p) { magnifier(p, 1); });
        // The report preview's own list.
        t.insert("ZOOM IN", [](QPainter& p) { magnifier(p, 1); });
        t.insert("ZOOM OUT", [](QPainter& p) { magnifier(p, -1); });
        t.insert("PROCURAR", [](QPainter& p) { magnifier(p, 0); });
        t.insert("NEXT", [](QPainter& p) { triangle(p, kBlue); });
        t.insert("PRIOR", [](QPainter& p) { rotated(p, 180, [&] { triangle(p, kBlue); }); });
        t.insert("LAST", [](QPainter& p) {
            triangle(p, kBlue, 2.5, 10.5);
            // The bar is drawn after the triangle and reuses the fill and outline the triangle
            // set.
            p.drawRect(QRectF(11.5, 2, 2.5, 12));
        });
        t.insert("FIRST", [](QPainter& p) {
            rotated(p, 180, [&] {
                triangle(p, kBlue, 2.5, 10.5);
                p.drawRect(QRectF(11.5, 2, 2.5, 12));
            });
        });
        return t;
    }();
    return table;
}

const QHash<QString, QString>& themeNames() {
    // The names follow the freedesktop icon naming. Actions without an entry here, such as ALTERAR
    // or OK, always get the painted picture.
    static const QHash<QString, QString> table{
        {"GRAVAR", "document-save"},
        {"DESISTIR", "edit-undo"},
        {"NOVO", "document-new"},
        {"EXCLUIR", "edit-delete"},
        {"PESQUISAR", "edit-find"},
        {"IMPRIMIR", "document-print"},
        {"FECHAR", "window-close"},
        {"CANCELAR", "process-stop"},
        {"ADD", "list-add"},
        {"REMOVER", "list-remove"},
        {"SENHA", "dialog-password"},
        {"IMAGEM", "image-x-generic"},
        {"INTERNET", "applications-internet"},
        {"GRAVAR_AUX", "document-save-as"},
        {"ABRIR_JANELA", "window-new"},
        {"DUPLICAR", "edit-copy"},
        {"MARCAR_TODOS", "edit-select-all"},
        {"LIMPAR", "edit-clear"},
        {"CONFIG", "preferences-system"},
        {"ATUALIZAR", "view-refresh"},
        {"EXECUTAR", "system-run"},
        {"ANTERIOR", "go-previous"},
        {"PROXIMA", "go-next"},
        {"ACIMA", "go-up"},
        {"ABAIXO", "go-down"},
        {"SUBSTITUIR", "edit-find-replace"},
        {"SEGURANCA", "security-high"},
        {"ABRIR", "document-open"},
        {"EXCEL", "x-office-spreadsheet"},
        {"CLASSIFICAR", "view-sort-ascending"},
        {"CALCULADORA", "accessories-calculator"},
        {"EMAIL", "internet-mail"},
        {"INTERNET_CONECTAR", "network-transmit-receive"},
        {"INTERNET_ENVIAR", "document-send"},
        {"BLOQUEAR", "changes-prevent"},
        {"DESBLOQUEAR", "changes-allow"},
        {"FECHAR2", "application-exit"},
        {"INFO", "dialog-information"},
        {"ANEXO", "mail-attachment"},
        {"ZOOM", "zoom-in"},
        {"ZOOM IN", "zoom-in"},
        {"ZOOM OUT", "zoom-out"},
        {"PROCURAR", "edit-find"},
        {"NEXT", "go-next"},
        {"PRIOR", "go-previous"},
        {"LAST", "go-last"},
        {"FIRST", "go-first"},
    };
    return table;
}

bool isBlank(const QImage& image) {
    // Every pixel is scanned; any pixel with nonzero alpha means the theme drew something.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

QImage PaintedActionPicture(const QString& action, int size) {
    const auto found = drawings().constFind(action);
    // An unknown action, or a size below 1, gives a null image.
    if (found == drawings().constEnd() || size < 1)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the image: a size of 24 scales by 1.5, so grid point (8,8) lands
    // at (12,12).
    p.scale(size / 16.0, size / 16.0);
    (*found)(p);
    p.end();
    // Painting happens in the premultiplied format; the result is converted to ARGB32, the format
    // the theme path returns too.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString ThemeIconNameOf(const QString& action) {
    // An action without a theme name gives an empty string, which ActionPicture() takes as "paint
    // it".
    return themeNames().value(action);
}

QImage ActionPicture(const QString& action, int size) {
    const QString name = ThemeIconNameOf(action);
    if (!name.isEmpty()) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            // Always one device pixel per picture pixel: the list lays pictures out by their size.
            const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
            if (!pixmap.isNull()) {
                QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
                // The theme can hand back a pixmap of another size. KeepAspectRatio then leaves a
                // non-square pixmap smaller than size on one side.
                if (image.size() != QSize(size, size))
                    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // A theme entry that renders fully transparent falls through to the painted
                // picture.
                if (!isBlank(image))
                    return image;
            }
        }
    }
    return PaintedActionPicture(action, size);
}
