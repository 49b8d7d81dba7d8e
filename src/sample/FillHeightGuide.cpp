/*
 * Draws, at a size set by the font's line height, a cross-section of a thick-walled cup partly
 * filled with fluid. Beside it runs a dimension line with arrows and the letter h, marking the
 * fill height from the inside of the base to the lowest point of the curved surface. Every length
 * is a multiple of the line height, so the drawing scales with the font; sizeHint gives the same
 * multiples and the fixed size policy keeps the widget at them.
 */
#include "sample/FillHeightGuide.h"

#include <QPainter>
#include <QPainterPath>

FillHeightGuide::FillHeightGuide(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FillHeightPicture"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FillHeightGuide::sizeHint() const
{
    // With a 16-pixel line this asks for 144 by 112 pixels.
    const int line = fontMetrics().height();
    return { 9 * line, 7 * line };
}

void FillHeightGuide::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int line = fontMetrics().height();
    const QPalette &pal = palette();

    // The container: an open-topped cup with thick walls and base.
    const qreal wall = line * 0.35;
    const QRectF outer(line * 1.0, line * 0.6, line * 4.2, line * 5.8);
    const QRectF inner(
        outer.left() + wall, outer.top(), outer.width() - 2 * wall, outer.height() - wall);
    QPainterPath cup;
    cup.addRect(outer);
    QPainterPath hollow;
    hollow.addRect(inner);
    // Subtracting the hollow from the outer rectangle leaves only the walls and base to fill.
    p.fillPath(cup.subtracted(hollow), pal.color(QPalette::Mid));

    // The fluid, its surface curving up to the walls.
    const qreal surface = inner.top() + inner.height() * 0.42;
    const qreal rise = line * 0.45;
    QPainterPath fluid;
    fluid.moveTo(inner.left(), surface - rise);
    // A quadratic curve with its control point at surface + rise passes its midpoint at
    // 0.25(surface − rise) + 0.5(surface + rise) + 0.25(surface − rise) = surface, so the bottom
    // of the meniscus lies exactly at surface.
    fluid.quadTo(inner.center().x(), surface + rise, inner.right(), surface - rise);
    fluid.lineTo(inner.bottomRight());
    fluid.lineTo(inner.bottomLeft());
    fluid.closeSubpath();
    QColor water = pal.color(QPalette::Highlight);
    water.setAlpha(110);
    p.fillPath(fluid, water);
    // The outline is drawn after the fluid so the wall edges stay on top of it.
    p.setPen(QPen(pal.color(QPalette::Dark), 1));
    p.drawPath(cup.subtracted(hollow));

    // The fill height: from the inside of the base to the bottom of the
    // meniscus, with arrows at both ends.
    const qreal meniscus = surface;
    const qreal base = inner.bottom();
    const qreal x = outer.right() + line * 1.2;
    QPen dimension(pal.color(QPalette::WindowText), 1);
    p.setPen(dimension);
    p.drawLine(QPointF(inner.center().x(), meniscus), QPointF(x + line * 0.4, meniscus));
    p.drawLine(QPointF(inner.right(), base), QPointF(x + line * 0.4, base));
    p.drawLine(QPointF(x, meniscus), QPointF(x, base));
    const qreal head = line * 0.3;
    for (const auto &[tip, dir] : { std::pair { meniscus, 1.0 }, std::pair { base, -1.0 } }) {
        QPainterPath arrow;
        arrow.moveTo(x, tip);
        arrow.lineTo(x - head * 0.6, tip + dir * head);
        arrow.lineTo(x + head * 0.6, tip + dir * head);
        arrow.closeSubpath();
        p.fillPath(arrow, pal.color(QPalette::WindowText));
    }
    p.drawText(QRectF(x + line * 0.3, meniscus, line * 3, base - meniscus),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("h"));
}
