/*
 * Draws pages with a QPainter from positions in millimetres and, built on that, writes a PDF file.
 * beginDocument opens the file and the writer and then calls beginPainting, which fixes the units
 * per millimetre for the drawing calls that follow. Before painting has begun and after it has
 * ended, those calls do nothing. Each one that draws also reports the area it covers through
 * noteExtent. endDocument completes the file, while cancelDocument ends the painting and leaves
 * the output to discardOutput.
 */
#include "pdfengine.h"

#include "fonts.h"

#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace print {

PainterEngine::~PainterEngine()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PainterEngine::beginPainting(QPagedPaintDevice *device, double dpi)
{
    m_device = device;
    m_unitsPerMm = dpi / 25.4;
    // A newly begun painter has its own default font, so the one remembered from an earlier
    // document must not count as set.
    m_fontSet = false;
    if (!m_painter.begin(device)) {
        m_device = nullptr;
        return false;
    }
    m_painter.setRenderHint(QPainter::Antialiasing);
    startPages();
    return true;
}

bool PainterEngine::endPainting()
{
    m_device = nullptr;
    return !m_painter.isActive() || m_painter.end();
}

bool PainterEngine::endDocument()
{
    return endPainting();
}

// The painter has to let go of its device first, because discardOutput may destroy that device.
void PainterEngine::cancelDocument()
{
    endPainting();
    discardOutput();
}

void PainterEngine::newPage()
{
    if (m_device && m_device->newPage())
        addPage();
}

void PainterEngine::applyFont()
{
    if (m_fontSet && m_painterFont == font())
        return;
    m_painter.setFont(currentDeviceFont());
    m_painterFont = font();
    m_fontSet = true;
}

void PainterEngine::drawText(const QPointF &topLeftMm, const QString &text, const QColor &colour)
{
    if (!m_painter.isActive())
        return;
    applyFont();
    noteExtent(QRectF(topLeftMm, textSize(text)));
    m_painter.setPen(colour);
    // QPainter places text on its baseline; the engine places it by its top-left corner.
    m_painter.drawText(toDevice(topLeftMm + QPointF(0, ascentMm())), text);
}

// Turns the text a quarter clockwise. The given corner is that of the turned block, which is as
// wide as the text is high: a text of 30 by 4 mm at (10, 20) covers 4 by 30 mm, and the painter's
// origin moves to (14, 20), from where the text runs down the page.
void PainterEngine::drawTurnedText(const QPointF &topLeftMm, const QString &text, const QColor &colour)
{
    if (!m_painter.isActive())
        return;
    applyFont();
    const QSizeF size = textSize(text);
    noteExtent(QRectF(topLeftMm, QSizeF(size.height(), size.width())));
    m_painter.setPen(colour);
    m_painter.save();
    m_painter.translate(toDevice(topLeftMm + QPointF(size.height(), 0)));
    m_painter.rotate(90);
    m_painter.drawText(QPointF(0, ascentMm() * m_unitsPerMm), text);
    m_painter.restore();
}

QPen PainterEngine::devicePen(const Pen &pen) const
{
    if (!pen.visible)
        return Qt::NoPen;
    QPen p(pen.colour);
    // Flat ends stop at the given points; Qt's default square cap would lengthen a line by half
    // its width at both ends.
    p.setCapStyle(Qt::FlatCap);
    if (pen.widthMm > 0) {
        p.setWidthF(pen.widthMm * m_unitsPerMm);
    } else {
        p.setWidthF(0);
        p.setCosmetic(true);
    }
    switch (pen.dash) {
    case DashStyle::Solid:
        break;
    case DashStyle::Dash:
        p.setStyle(Qt::DashLine);
        break;
    case DashStyle::Dot:
        p.setStyle(Qt::DotLine);
        break;
    case DashStyle::DashDot:
        p.setStyle(Qt::DashDotLine);
        break;
    case DashStyle::DashDotDot:
        p.setStyle(Qt::DashDotDotLine);
        break;
    }
    return p;
}

void PainterEngine::drawLine(const QPointF &fromMm, const QPointF &toMm, const Pen &pen)
{
    if (!m_painter.isActive())
        return;
    noteExtent(QRectF(fromMm, toMm));
    m_painter.setPen(devicePen(pen));
    m_painter.drawLine(toDevice(fromMm), toDevice(toMm));
}

void PainterEngine::drawBox(const QRectF &rectMm, const Pen &pen, const std::optional<QColor> &fill)
{
    if (!m_painter.isActive())
        return;
    noteExtent(rectMm);
    m_painter.setPen(devicePen(pen));
    m_painter.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    m_painter.drawRect(QRectF(toDevice(rectMm.topLeft()), toDevice(rectMm.bottomRight())));
    m_painter.setBrush(Qt::NoBrush);
}

void PainterEngine::drawPicture(const QPointF &topLeftMm, const QImage &image, double scalePercent)
{
    if (!m_painter.isActive() || image.isNull())
        return;
    const QSizeF size = pictureSizeMm(image, scalePercent);
    noteExtent(QRectF(topLeftMm, size));
    m_painter.drawImage(QRectF(toDevice(topLeftMm), size * m_unitsPerMm), image);
}

PdfEngine::PdfEngine(const QString &path) : m_path(path) {}

// Cancels while the writer still exists: the base destructor runs after these members are gone,
// too late to end the painter.
PdfEngine::~PdfEngine()
{
    if (m_writer)
        cancelDocument();
}

bool PdfEngine::beginDocument()
{
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        setError(m_file->errorString());
        m_file.reset();
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(kResolution);
    m_writer->setCreator(u"クラマス"_s);
    m_writer->setPageLayout(QPageLayout(pageSize(), orientation(), QMarginsF(), QPageLayout::Millimeter));
    if (!beginPainting(m_writer.get(), kResolution)) {
        setError(u"PDF"_s);
        discardOutput();
        return false;
    }
    return true;
}

bool PdfEngine::endDocument()
{
    if (!m_writer)
        return false;
    // The painter ends before its writer goes, and the writer goes before its file is committed.
    // If painting failed, commit is not called, and dropping the QSaveFile discards what was
    // written.
    const bool painted = endPainting();
    m_writer.reset();
    const bool committed = painted && m_file->commit();
    if (!committed)
        setError(m_file->errorString());
    m_file.reset();
    return committed;
}

void PdfEngine::discardOutput()
{
    m_writer.reset();
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

} // namespace print
