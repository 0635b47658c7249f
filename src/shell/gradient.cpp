/*
 * Paints vertical colour runs one pixel line at a time, working out each colour from the line's
 * distance to the top, and draws embossed text in two passes.
 */
#include "gradient.h"

#include <QPainter>

namespace shell {

QColor gradientBandColor(int d)
{
    return QColor(d / 2, d, d / 2);
}

QColor gradientColorAt(const Gradient &g, int y)
{
    const int steps = 255 - g.start;
    const int band = std::clamp(y / std::max(g.bandHeight, 1), 0, steps);
    const int d = g.direction == GradientDirection::DarkToLight ? g.start + band : 255 - band;
    return gradientBandColor(d);
}

void paintGradient(QPainter &painter, const QRect &area, const Gradient &g)
{
    for (int y = 0; y < area.height(); ++y)
        painter.fillRect(QRect(area.left(), area.top() + y, area.width(), 1), gradientColorAt(g, y));
}

void drawEmbossedText(QPainter &painter, const QRect &area, int flags, const QString &text, const QColor &color)
{
    // White goes first so that the coloured text covers it where they overlap.
    painter.setPen(Qt::white);
    painter.drawText(area.translated(-1, -1), flags, text);
    painter.setPen(color);
    painter.drawText(area, flags, text);
}

} // namespace shell
