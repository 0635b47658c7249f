#include "engine.h"

#include "fonts.h"

namespace print {

namespace {
// Rounding of the device and of the measured widths must not count as leaving the paper.
constexpr double kToleranceMm = 0.05;
} // namespace

Pen penForWidth(double width, const QColor &colour, bool forBox)
{
    Pen pen;
    pen.colour = colour;
    if (width >= -4 && width <= -1 && width == static_cast<int>(width)) {
        pen.dash = static_cast<DashStyle>(static_cast<int>(-width));
    } else if (width > 0) {
        pen.widthMm = width;
    } else if (forBox) {
        pen.visible = false;
    }
    return pen;
}

QColor storedColour(qint64 value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

void PrintEngine::setPaper(const QPageSize &size, QPageLayout::Orientation orientation)
{
    m_pageSize = size;
    m_orientation = orientation;
}

QSizeF PrintEngine::paperSizeMm() const
{
    const QSizeF s = m_pageSize.size(QPageSize::Millimeter);
    return m_orientation == QPageLayout::Landscape ? s.transposed() : s;
}

int PrintEngine::pageCount() const
{
    return m_pages + m_overflowPages;
}

void PrintEngine::setFont(const PrintFont &font)
{
    m_font = font;
}

QSizeF PrintEngine::textSize(const QString &text) const
{
    const TextMetricsMm m = measureText(deviceFont(m_font), text);
    return {m.width, m.height};
}

double PrintEngine::ascentMm() const
{
    return measureText(deviceFont(m_font), QString()).ascent;
}

QSizeF PrintEngine::pictureSizeMm(const QImage &image, double scalePercent)
{
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
    const double k = scalePercent / 100.0;
    return {image.width() * 1000.0 / dpmX * k, image.height() * 1000.0 / dpmY * k};
}

void PrintEngine::startPages()
{
    m_pages = 1;
    m_overflowPages = 0;
    m_pageOverflows = false;
    m_error.clear();
}

void PrintEngine::addPage()
{
    ++m_pages;
    m_pageOverflows = false;
}

void PrintEngine::noteExtent(const QRectF &mm)
{
    if (m_pageOverflows)
        return;
    const QSizeF paper = paperSizeMm();
    const QRectF r = mm.normalized();
    if (r.left() < -kToleranceMm || r.top() < -kToleranceMm || r.right() > paper.width() + kToleranceMm
        || r.bottom() > paper.height() + kToleranceMm) {
        m_pageOverflows = true;
        ++m_overflowPages;
    }
}

} // namespace print
