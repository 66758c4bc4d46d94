/*
 * Paints arrow icons onto a transparent 32-pixel pixmap marked with device pixel ratio 2, so all
 * drawing below is in 16 logical units.
 */
#include "gui/base/ArrowIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon ArrowIcon(Arrow arrow, const QColor &colour)
{
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(16, 16) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    auto triangle = [&p](qreal tipX, bool left) {
        QPainterPath path;
        // Each triangle is 6.5 units wide and 11 tall, with its tip at mid-height 8. A left
        // triangle has its base to the right of the tip, so tip 4.5 gives base 11.
        const qreal baseX = left ? tipX + 6.5 : tipX - 6.5;
        path.moveTo(tipX, 8);
        path.lineTo(baseX, 2.5);
        path.lineTo(baseX, 13.5);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (arrow) {
    case Arrow::DoubleLeft:
        triangle(1.5, true);
        triangle(8, true);
        break;
    case Arrow::Left:
        triangle(4.5, true);
        break;
    case Arrow::Today:
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        break;
    case Arrow::Right:
        triangle(11.5, false);
        break;
    case Arrow::DoubleRight:
        triangle(8, false);
        triangle(14.5, false);
        break;
    }
    return QIcon(pixmap);
}
