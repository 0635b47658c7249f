#pragma once

#include "engine.h"

#include <QPainter>
#include <QSaveFile>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;

namespace print {

// Draws with a QPainter on a paged device addressed in millimetres from the paper's corner (no margins).
// Fonts are set in points on the device; the painter is never scaled.
class PainterEngine : public PrintEngine
{
public:
    ~PainterEngine() override;

    bool endDocument() override;
    void cancelDocument() override;
    void newPage() override;

    void drawText(const QPointF &topLeftMm, const QString &text, const QColor &colour) override;
    void drawTurnedText(const QPointF &topLeftMm, const QString &text, const QColor &colour) override;
    void drawLine(const QPointF &fromMm, const QPointF &toMm, const Pen &pen) override;
    void drawBox(const QRectF &rectMm, const Pen &pen, const std::optional<QColor> &fill) override;
    void drawPicture(const QPointF &topLeftMm, const QImage &image, double scalePercent) override;

protected:
    // Starts painting on a device whose page layout is already set; dpi is its resolution.
    bool beginPainting(QPagedPaintDevice *device, double dpi);
    // Ends painting; returns whether the painter finished cleanly.
    bool endPainting();
    virtual void discardOutput() {}

private:
    QPointF toDevice(const QPointF &mm) const { return mm * m_unitsPerMm; }
    QPen devicePen(const Pen &pen) const;
    void applyFont();

    QPainter m_painter;
    QPagedPaintDevice *m_device = nullptr;
    double m_unitsPerMm = 1;
    PrintFont m_painterFont;
    bool m_fontSet = false;
};

// A PDF file. The file appears only when the document ends: a cancelled or failed document leaves no file
// (and an older file of that name as it was).
class PdfEngine : public PainterEngine
{
public:
    explicit PdfEngine(const QString &path);
    ~PdfEngine() override;

    bool beginDocument() override;
    bool endDocument() override;
    // A file has no copy count: its copies are pages of their own.
    bool makesCopies() const override { return false; }

    static constexpr int kResolution = 1200;

protected:
    void discardOutput() override;

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
};

} // namespace print
