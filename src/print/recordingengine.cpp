/*
 * Keeps a document as a list of items in drawing order, to be sent to another engine or painted
 * page by page. Each draw call stamps its item with the current page and stores what is needed to
 * repeat it, in millimetres; newPage() adds no item, so an empty page shows only in the page
 * count. replay() and paintPage() read the list without changing it: the first turns page numbers
 * back into newPage() calls, the second picks one page and scales it to pixels. beginDocument()
 * drops the previous recording, while endDocument() keeps the items for reading.
 */
#include "recordingengine.h"

#include "fonts.h"

#include <QPaintDevice>
#include <QPainter>

namespace print {

bool RecordingEngine::beginDocument()
{
    m_items.clear();
    startPages();
    m_state = State::Open;
    return true;
}

bool RecordingEngine::endDocument()
{
    m_state = State::Ended;
    return true;
}

void RecordingEngine::cancelDocument()
{
    // A cancelled document keeps nothing: nothing may reach the printer.
    m_items.clear();
    m_state = State::Cancelled;
}

void RecordingEngine::newPage()
{
    addPage();
}

// Font and measured size are taken at the moment of drawing, so the font must be set first; a
// later change does not touch items already recorded.
void RecordingEngine::recordText(const QPointF &topLeftMm, const QString &text, const QColor &colour, bool turned)
{
    DrawnItem item;
    item.kind = DrawnItem::Kind::Text;
    item.turned = turned;
    item.page = pagesProduced();
    item.from = topLeftMm;
    item.size = textSize(text);
    item.text = text;
    item.font = font();
    item.colour = colour;
    // A quarter turn swaps the sides on paper: a text 40 wide and 5 high covers 5 by 40. The
    // stored size stays unturned, and paintPage() relies on that.
    noteExtent(QRectF(item.from, turned ? item.size.transposed() : item.size));
    m_items.push_back(std::move(item));
}

void RecordingEngine::drawText(const QPointF &topLeftMm, const QString &text, const QColor &colour)
{
    recordText(topLeftMm, text, colour, false);
}

void RecordingEngine::drawTurnedText(const QPointF &topLeftMm, const QString &text, const QColor &colour)
{
    recordText(topLeftMm, text, colour, true);
}

void RecordingEngine::drawLine(const QPointF &fromMm, const QPointF &toMm, const Pen &pen)
{
    DrawnItem item;
    item.kind = DrawnItem::Kind::Line;
    item.page = pagesProduced();
    item.from = fromMm;
    item.to = toMm;
    item.colour = pen.colour;
    item.pen = pen;
    noteExtent(QRectF(fromMm, toMm));
    m_items.push_back(std::move(item));
}

void RecordingEngine::drawBox(const QRectF &rectMm, const Pen &pen, const std::optional<QColor> &fill)
{
    DrawnItem item;
    item.kind = DrawnItem::Kind::Box;
    item.page = pagesProduced();
    item.from = rectMm.topLeft();
    item.to = rectMm.bottomRight();
    item.colour = pen.colour;
    item.pen = pen;
    item.fill = fill;
    noteExtent(rectMm);
    m_items.push_back(std::move(item));
}

void RecordingEngine::drawPicture(const QPointF &topLeftMm, const QImage &image, double scalePercent)
{
    DrawnItem item;
    item.kind = DrawnItem::Kind::Picture;
    item.page = pagesProduced();
    item.from = topLeftMm;
    item.size = pictureSizeMm(image, scalePercent);
    item.image = image;
    item.scalePercent = scalePercent;
    noteExtent(QRectF(item.from, item.size));
    m_items.push_back(std::move(item));
}

std::vector<DrawnItem> RecordingEngine::itemsOnPage(int page) const
{
    std::vector<DrawnItem> out;
    for (const DrawnItem &item : m_items)
        if (item.page == page)
            out.push_back(item);
    return out;
}

std::vector<DrawnItem> RecordingEngine::texts() const
{
    std::vector<DrawnItem> out;
    for (const DrawnItem &item : m_items)
        if (item.kind == DrawnItem::Kind::Text)
            out.push_back(item);
    return out;
}

bool RecordingEngine::replay(PrintEngine &target) const
{
    target.setPaper(pageSize(), orientation());
    // Copies the target cannot make are drawn here, collated: the whole document, then the next copy.
    const int drawnCopies = target.makesCopies() ? 1 : copies();
    // A target that makes no copies is told 1 and gets them as further pages: 3 copies of 2 pages
    // become 6 pages in a row.
    target.setCopies(target.makesCopies() ? copies() : 1);
    if (!target.beginDocument())
        return false;
    for (int copy = 1; copy <= drawnCopies; ++copy) {
        if (copy > 1)
            target.newPage();
        int page = 1;
        for (const DrawnItem &item : m_items) {
            // Pages are caught up just before an item needs them: with items on pages 1 and 3
            // only, two calls leave page 2 blank.
            for (; page < item.page; ++page)
                target.newPage();
            switch (item.kind) {
            case DrawnItem::Kind::Text:
                if (!(target.font() == item.font))
                    target.setFont(item.font);
                if (item.turned)
                    target.drawTurnedText(item.from, item.text, item.colour);
                else
                    target.drawText(item.from, item.text, item.colour);
                break;
            case DrawnItem::Kind::Line:
                target.drawLine(item.from, item.to, item.pen);
                break;
            case DrawnItem::Kind::Box:
                target.drawBox(QRectF(item.from, item.to), item.pen, item.fill);
                break;
            case DrawnItem::Kind::Picture:
                target.drawPicture(item.from, item.image, item.scalePercent);
                break;
            }
        }
        // Blank pages after the last item have nothing to trigger them; without this loop they
        // would be missing from every copy.
        for (; page < pagesProduced(); ++page)
            target.newPage();
    }
    return target.endDocument();
}

void RecordingEngine::paintPage(int page, QPainter &painter, double pixelsPerMm) const
{
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    auto penOf = [&](const Pen &pen) {
        if (!pen.visible)
            return QPen(Qt::NoPen);
        QPen p(pen.colour);
        p.setCapStyle(Qt::FlatCap);
        // A width of 0 or less becomes a cosmetic pen, which Qt draws one pixel wide at any zoom.
        p.setWidthF(pen.widthMm > 0 ? pen.widthMm * pixelsPerMm : 0);
        p.setCosmetic(pen.widthMm <= 0);
        // Indexed by the value of pen.dash, so the order here must follow that enumeration.
        const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        p.setStyle(styles[int(pen.dash)]);
        return p;
    };
    for (const DrawnItem &item : m_items) {
        if (item.page != page)
            continue;
        switch (item.kind) {
        case DrawnItem::Kind::Text: {
            QFont f = deviceFont(item.font);
            // Points on this device that come out at the zoomed size.
            const double pointSize = item.font.size > 0 ? item.font.size : 10;
            // For 10 points at 4 pixels per millimetre and 96 dpi this gives 10 × 101.6 / 96,
            // about 10.58 points or 14.1 pixels, which is the 3.53 mm of 10 points times 4.
            f.setPointSizeF(pointSize * (pixelsPerMm * 25.4) / deviceDpi);
            painter.setFont(f);
            painter.setPen(item.colour);
            // QPainter places text by its baseline, whereas items hold the top-left corner. The
            // ascent is taken from the unzoomed font in millimetres and scaled together with the
            // position.
            const double ascent = measureText(deviceFont(item.font), QString()).ascent;
            if (item.turned) {
                painter.save();
                // The origin moves to the turned text's top-right corner; after the clockwise turn
                // x runs down the page and y to the left, so the baseline lies one ascent left of
                // that edge.
                painter.translate(QPointF(item.from.x() + item.size.height(), item.from.y()) * pixelsPerMm);
                painter.rotate(90);
                painter.drawText(QPointF(0, ascent * pixelsPerMm), item.text);
                painter.restore();
            } else {
                painter.drawText(QPointF(item.from.x(), item.from.y() + ascent) * pixelsPerMm, item.text);
            }
            break;
        }
        case DrawnItem::Kind::Line:
            painter.setPen(penOf(item.pen));
            painter.drawLine(item.from * pixelsPerMm, item.to * pixelsPerMm);
            break;
        case DrawnItem::Kind::Box:
            painter.setPen(penOf(item.pen));
            painter.setBrush(item.fill ? QBrush(*item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(QRectF(item.from * pixelsPerMm, item.to * pixelsPerMm));
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawnItem::Kind::Picture:
            // The recorded size already includes the scale, so scalePercent is not applied again.
            painter.drawImage(QRectF(item.from * pixelsPerMm, item.size * pixelsPerMm), item.image);
            break;
        }
    }
    painter.restore();
}

} // namespace print
