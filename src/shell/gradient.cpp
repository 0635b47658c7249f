#include "gradient.h"

#include <QPainter>

namespace shell {

QColor gradientBandColor(int d)
{
    return QColor(d / 2, d, d / 2);
}

QColor gradientColorAt(const Gradient &g, int y, int height)
{
    const int steps = 255 - g.start;              // number of value changes along the run
    const int units = (steps + 1) * g.bandHeight; // height of the whole run in band units
    const int unit = height > 0 ? int(qint64(y) * units / height) : 0;
    const int band = std::clamp(unit / g.bandHeight, 0, steps);
    const int d = g.direction == GradientDirection::DarkToLight ? g.start + band : 255 - band;
    return gradientBandColor(d);
}

void paintGradient(QPainter &painter, const QRect &area, const Gradient &g)
{
    for (int y = 0; y < area.height(); ++y)
        painter.fillRect(QRect(area.left(), area.top() + y, area.width(), 1), gradientColorAt(g, y, area.height()));
}

void drawEmbossedText(QPainter &painter, const QRect &area, int flags, const QString &text, const QColor &color)
{
    painter.setPen(Qt::white);
    painter.drawText(area.translated(-1, -1), flags, text);
    painter.setPen(color);
    painter.drawText(area, flags, text);
}

} // namespace shell
