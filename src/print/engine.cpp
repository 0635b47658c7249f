/*
 * Keeps what the drawing back ends share: the paper, the current font with its measurements, and
 * the page count with its overflow marks. startPages() resets the count for a document, addPage()
 * opens the next page, and noteExtent() charges content to whichever page is current. Measuring is
 * lazy: setFont() only drops what was cached, and the next textSize() or ascentMm() builds the
 * device font and metrics again.
 */
#include "engine.h"

#include "fonts.h"

using namespace Qt::StringLiterals;

namespace print {

namespace {
// Rounding of the device and of the measured widths must not count as leaving the paper.
constexpr double kToleranceMm = 0.05;
} // namespace

Pen penForWidth(double width, const QColor &colour, bool forBox)
{
    Pen pen;
    pen.colour = colour;
    // Only whole numbers choose a dash: -3 gives DashDot, while -2.5 falls through to a solid
    // hairline, or to no outline for a box.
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
    if (font == m_font)
        return;
    m_font = font;
    m_deviceFont.reset();
    m_metrics.reset();
    m_measuredText = QString();
}

const QFont &PrintEngine::currentDeviceFont() const
{
    if (!m_deviceFont)
        m_deviceFont = deviceFont(m_font);
    return *m_deviceFont;
}

const QFontMetricsF &PrintEngine::metrics() const
{
    if (!m_metrics)
        m_metrics.emplace(measuringMetrics(currentDeviceFont()));
    return *m_metrics;
}

QHash<QString, double> &PrintEngine::widthsOfFont() const
{
    constexpr size_t kFonts = 16;
    // The index of the last hit is tried first. The search below counts with the member itself, so
    // it stays on the font it finds.
    if (m_measuredFont < m_measuredFonts.size() && m_measuredFonts[m_measuredFont].font == m_font)
        return m_measuredFonts[m_measuredFont].widths;
    for (m_measuredFont = 0; m_measuredFont < m_measuredFonts.size(); ++m_measuredFont)
        if (m_measuredFonts[m_measuredFont].font == m_font)
            return m_measuredFonts[m_measuredFont].widths;
    // Emptied whole before a 17th font goes in. A reference returned earlier does not survive this
    // or the push_back.
    if (m_measuredFonts.size() >= kFonts)
        m_measuredFonts.clear();
    m_measuredFonts.push_back({m_font, {}});
    m_measuredFont = m_measuredFonts.size() - 1;
    return m_measuredFonts.back().widths;
}

QSizeF PrintEngine::textSize(const QString &text) const
{
    // The null test is needed because Qt counts a null string equal to an empty one: right after a
    // font change an empty text would otherwise get the old font's size.
    if (!m_measuredText.isNull() && text == m_measuredText)
        return m_measuredSize;
    constexpr qsizetype kTextsPerFont = 4096;
    const double k = 25.4 / kMeasureDpi;
    double width = 0;
    if (!text.isEmpty()) {
        QHash<QString, double> &widths = widthsOfFont();
        const auto known = widths.constFind(text);
        if (known != widths.constEnd()) {
            width = known.value();
        } else {
            width = metrics().horizontalAdvance(text) * k;
            if (widths.size() >= kTextsPerFont)
                widths.clear();
            widths.insert(text, width);
        }
    }
    m_measuredSize = QSizeF(width, metrics().height() * k);
    m_measuredText = text.isNull() ? u""_s : text;
    return m_measuredSize;
}

double PrintEngine::ascentMm() const
{
    return metrics().ascent() * 25.4 / kMeasureDpi;
}

QSizeF PrintEngine::pictureSizeMm(const QImage &image, double scalePercent)
{
    // Each axis falls back to 96 dpi by itself: 960 dots without a resolution at 50 percent are
    // 254 mm * 0.5 = 127 mm.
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
    // A page counts once however much leaves it; addPage() clears the mark for the next page.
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
