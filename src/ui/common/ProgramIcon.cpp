/*
 * Draws the program icon with QPainter on a 64-unit grid that is scaled to the pixel size asked
 * for, and gathers several sizes into one QIcon. Draw paints, in order, a gradient disc, two panel
 * rectangles with their struts, a cube with a front face and a slanted top face, and an antenna
 * with two arcs. Each later shape covers the earlier ones. Make calls Draw once per size.
 */
#include "ui/common/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velkor::ui {

QPixmap ProgramIcon::Draw(int size) {
    QPixmap pixmap(size, size);
    // Transparent fill, so the corners outside the round disc stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 64-unit drawing onto size pixels: at 16 pixels one unit is 0.25 px, so the 62-unit
    // disc becomes 15.5 px wide.
    painter.scale(size / 64.0, size / 64.0);

    // Night-sky disc.
    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(24, 44, 92));
    sky.setColorAt(1, QColor(10, 18, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sky);
    painter.drawEllipse(QRectF(1, 1, 62, 62));

    // Solar panel wings.
    painter.setPen(QPen(QColor(170, 190, 220), 1.2));
    painter.setBrush(QColor(40, 80, 170));
    painter.drawRect(QRectF(5, 26, 16, 12));
    painter.drawRect(QRectF(43, 26, 16, 12));
    painter.drawLine(QPointF(13, 26), QPointF(13, 38));
    painter.drawLine(QPointF(51, 26), QPointF(51, 38));
    painter.drawLine(QPointF(21, 32), QPointF(24, 32));
    painter.drawLine(QPointF(40, 32), QPointF(43, 32));

    // The cube body with its front face and a lighter top face.
    painter.setPen(QPen(QColor(60, 60, 60), 1.0));
    painter.setBrush(QColor(205, 205, 210));
    painter.drawRect(QRectF(24, 24, 16, 16));
    QPainterPath top;
    top.moveTo(24, 24);
    top.lineTo(29, 19);
    top.lineTo(45, 19);
    top.lineTo(40, 24);
    top.closeSubpath();
    painter.setBrush(QColor(235, 235, 240));
    painter.drawPath(top);
    painter.setPen(QPen(QColor(230, 150, 30), 1.5));
    painter.drawLine(QPointF(28, 32), QPointF(36, 32));

    // Whip antenna and the beacon's waves.
    painter.setPen(QPen(QColor(230, 230, 230), 1.2));
    painter.drawLine(QPointF(37, 19), QPointF(44, 8));
    painter.setPen(QPen(QColor(255, 200, 60), 1.6));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: a 120° span from 300° counter-clockwise to 60°, the
    // right-hand side of the circle. Both arc rects share the centre (46, 8), just right of the
    // antenna tip, with radii 6 and 9.
    painter.drawArc(QRectF(40, 2, 12, 12), 300 * 16, 120 * 16);
    painter.drawArc(QRectF(37, -1, 18, 18), 300 * 16, 120 * 16);
    return pixmap;
}

QIcon ProgramIcon::Make() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(Draw(size));
    return icon;
}

} // namespace velkor::ui
