#pragma once

#include "engine.h"

#include <vector>

class QPainter;

// The recording back end: keeps every drawn text, line, box and picture with its page, its position in
// millimetres, its font, colour and pen. The tests read it; the preview shows it; printer output is
// composed into one and handed over (replay) only when composition finished.
namespace print {

struct DrawnItem
{
    enum class Kind { Text, Line, Box, Picture };
    bool turned = false; // texts: turned a quarter to the right (drawTurnedText)
    Kind kind = Kind::Text;
    int page = 1;
    QPointF from; // text and picture: the top-left corner; line: the start; box: the top-left corner
    QPointF to;   // line: the end; box: the bottom-right corner
    QSizeF size;  // text: as measured; picture: as drawn
    QString text;
    PrintFont font; // texts
    QColor colour;
    Pen pen;
    std::optional<QColor> fill;
    QImage image;
    double scalePercent = 100;
};

class RecordingEngine : public PrintEngine
{
public:
    bool beginDocument() override;
    bool endDocument() override;
    void cancelDocument() override;
    void newPage() override;

    void drawText(const QPointF &topLeftMm, const QString &text, const QColor &colour) override;
    void drawTurnedText(const QPointF &topLeftMm, const QString &text, const QColor &colour) override;
    void drawLine(const QPointF &fromMm, const QPointF &toMm, const Pen &pen) override;
    void drawBox(const QRectF &rectMm, const Pen &pen, const std::optional<QColor> &fill) override;
    void drawPicture(const QPointF &topLeftMm, const QImage &image, double scalePercent) override;

    enum class State { Idle, Open, Ended, Cancelled };
    State state() const { return m_state; }
    const std::vector<DrawnItem> &items() const { return m_items; }
    std::vector<DrawnItem> itemsOnPage(int page) const;
    std::vector<DrawnItem> texts() const;
    int pages() const { return pagesProduced(); }

    // Draws the recorded document on another engine: paper, copies, pages and every item in order; copies
    // the target does not make itself are drawn one after the other, collated. Returns whether the
    // target's document began and ended.
    bool replay(PrintEngine &target) const;

    // Paints page `page` of the recording with `painter`, whose origin is the paper's corner, at
    // `pixelsPerMm` (the preview's zoom). Font sizes follow the zoom whatever the device's resolution.
    void paintPage(int page, QPainter &painter, double pixelsPerMm) const;

private:
    void recordText(const QPointF &topLeftMm, const QString &text, const QColor &colour, bool turned);
    State m_state = State::Idle;
    std::vector<DrawnItem> m_items;
};

} // namespace print
