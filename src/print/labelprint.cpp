#include "printjob.h"

#include "storage/values.h"

#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace print {

namespace {

constexpr int kFields = 75;

bool postcardPaper(const QString &paperName)
{
    return paperName.startsWith(u"葉書"_s);
}

// The label's corner of column c and row r (both from 1).
QPointF labelCorner(const storage::LabelLayoutHeader &h, int c, int r)
{
    return {h.originX + (c - 1) * (h.labelWidth + h.gapX), h.originY + (r - 1) * (h.labelHeight + h.gapY)};
}

// A text of the postal-code frame, placed in page coordinates through an element of its own.
storage::PrintElement frameText(const Composer &c, double x1, double y1, double x2, double y2, const QString &font,
                                double size, qint64 colour)
{
    storage::PrintElement e;
    e.print = 1;
    e.left = x1 - c.originX;
    e.top = y1 - c.originY;
    e.right = x2 - c.originX;
    e.bottom = y2 - c.originY;
    e.fontName = font;
    e.size = size;
    e.colour = colour;
    return e;
}

constexpr qint64 rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * qint64(b);
}

// The seven postal-code boxes of a Japanese postcard as Japan Post prints them: 12.0 mm below the card's
// top edge, the last one ending 8.0 mm from its right edge, each 5.7 mm wide and 8.0 mm high, 1.3 mm apart
// in the first three, 1.9 mm (the hyphen) between the third and the fourth, 1.1 mm apart in the last four.
// Offsets from the frame's point P, which on the card is (44, 12): P.x + 0.3 is the first box's left.
constexpr int kZipBoxes = 7;
constexpr double kZipBoxLeft[kZipBoxes] = {0.3, 7.3, 14.3, 21.9, 28.7, 35.5, 42.3};
constexpr double kZipBoxWidth = 5.7;
constexpr double kZipBoxHeight = 8.0;

QRectF zipBox(const QPointF &p, int n)
{
    return {p.x() + kZipBoxLeft[n], p.y(), kZipBoxWidth, kZipBoxHeight};
}

// The frame's point P of the label at `corner`, in page coordinates: the frame adjustments place it from
// the label's corner (on a postcard, the print start).
QPointF zipFramePoint(const storage::LabelLayoutHeader &h, const QPointF &corner)
{
    return corner + QPointF(h.zipFrameX + 44, h.zipFrameY + 12);
}

// The postcard's postal-code frame as the printed card has it, at its point P: the boxes are the ones the
// digits are centred in, so the preview shows what the card gets.
bool drawZipFrame(Composer &c, const QPointF &p)
{
    const double px = p.x();
    const double py = p.y();
    const QColor red(255, 0, 0);
    c.drawBox(px - 32.8, py - 0.4, px - 32.8 + 18.2, py - 0.4 + 22, QColor(128, 192, 128), QColor(224, 255, 224), true,
              1);
    const QString gothic = u"ＭＳ ゴシック"_s;
    if (!c.drawElementText(frameText(c, px - 32.8, py - 0.4, px - 14.6, py + 22.8, gothic, 16, rgb(0, 255, 0)),
                           u"葉書"_s, u"中央"_s, 0))
        return false;
    if (!c.drawElementText(frameText(c, px - 32.8, py + 22.6, px - 14.6, py + 22.6, gothic, 6, rgb(0, 255, 0)),
                           u"日本郵便"_s, u"中上"_s, 0))
        return false;
    if (!c.drawElementText(frameText(c, px - 1.2, py - 7, px - 1.2, py - 7, u"ＭＳ 明朝"_s, 8, rgb(255, 0, 0)),
                           u"郵   便   は   が   き"_s, u"左上"_s, 0))
        return false;
    for (int n = 0; n < kZipBoxes; ++n) {
        const QRectF box = zipBox(p, n);
        c.drawBox(box.left(), box.top(), box.right(), box.bottom(), red, red, false, n < 3 ? 0.5 : 0.25);
    }
    c.engine().drawLine(QPointF(px + 20.7, py + 4.4), QPointF(px + 21.8, py + 4.4), penForWidth(0.5, red));
    return c.yieldAndContinue();
}

// The postal code's digits one in each box, centred, in the element's font: smaller when a digit would not
// fit its box.
bool drawZipDigits(Composer &c, storage::PrintElement e, const QPointF &p, const QString &digits)
{
    c.setElementFont(e);
    double widest = 0;
    for (const QChar d : digits)
        widest = qMax(widest, c.engine().textSize(QString(d)).width() * (c.engine().font().bold ? 1.05 : 1));
    const double height = c.engine().textSize(QString()).height();
    const double scale = qMin(1.0, qMin(kZipBoxWidth * 0.9 / qMax(widest, 0.01), kZipBoxHeight / qMax(height, 0.01)));
    e.size = c.engine().font().size * scale;
    for (qsizetype n = 0; n < digits.size(); ++n) {
        const QRectF box = zipBox(p, int(n)).translated(-c.originX, -c.originY);
        e.left = box.left();
        e.top = box.top();
        e.right = box.right();
        e.bottom = box.bottom();
        if (!c.drawElementText(e, QString(digits.at(n)), u"中央"_s, 0, Composer::Part::Both, &box))
            return false;
    }
    return true;
}

// The digits of a postal code as the boxes take them: half-width, whatever form they were typed in.
QString zipDigits(const QString &value)
{
    QString digits;
    for (const QChar ch : value) {
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
        else if (ch >= u'０' && ch <= u'９')
            digits += QChar(u'0' + (ch.unicode() - u'０'));
    }
    return digits;
}

struct LabelPlace
{
    QPointF corner;
    std::vector<QRectF> rooms; // fields 0..75 in the label's coordinates
    QPointF zipFrame;          // the postal-code frame's point P of this label
};

// One customer's label at its place.
bool drawLabel(Composer &c, const std::vector<storage::PrintElement> &elements, const LabelPlace &place, int row,
               const QString &line, const PrintData &data, const storage::PrintSettings &settings, bool postcard)
{
    const QStringList values = storage::splitClip(line, storage::ClipForm::Row, kFields).cells;
    const double dx = place.corner.x() - c.originX;
    const double dy = place.corner.y() - c.originY;
    for (int field = 0; field <= kFields; ++field) {
        storage::PrintElement e = elements[size_t(field)];
        if (e.print != 1)
            continue;
        e.left += dx;
        e.right += dx;
        e.top += dy;
        PrintedValue v;
        if (field >= 1 && field <= storage::kStringItems) {
            v = {values[field - 1], u"左上"_s};
            for (size_t k = 0; k < data.items.honorificItems.size(); ++k) {
                if (data.items.honorificItems[k] != field)
                    continue;
                if (!storage::trimSpacesRight(v.text).isEmpty())
                    v.text += settings.honorifics[k];
                break;
            }
            if (field == data.items.zipItem && postcard && settings.zipDigitsOnly == 1) {
                // Up to the seven boxes' worth of digits go into the card's boxes; more are printed as text.
                const QString digits = zipDigits(v.text);
                if (!digits.isEmpty() && digits.size() <= kZipBoxes) {
                    if (!drawZipDigits(c, e, place.zipFrame, digits))
                        return false;
                    continue;
                }
                v.text = digits;
            }
        } else {
            v = printValueText(field, field == 0 ? QString::number(row) : values[field - 1], data.items);
        }
        const QRectF room = place.rooms[size_t(field)].translated(dx, dy);
        if (!c.drawElementText(e, v.text, v.alignment, 0, Composer::Part::Both, &room))
            return false;
    }
    return true;
}

bool rightAlignedLabelField(int field)
{
    return field == 0 || (field >= 37 && field <= 48) || field == 74 || field == 75;
}

} // namespace

int labelsPerSheet(const storage::LabelLayoutHeader &header)
{
    return qMax(header.across, 1) * qMax(header.down, 1);
}

int labelStartPosition(int startPosition, const storage::LabelLayoutHeader &header)
{
    if (startPosition < 1)
        return 1;
    return startPosition > 1 && startPosition > labelsPerSheet(header) ? 1 : startPosition;
}

int labelPageCount(int rows, int startPosition, const storage::LabelLayoutHeader &header)
{
    const int perSheet = labelsPerSheet(header);
    return (rows + startPosition - 1 + perSheet - 1) / perSheet;
}

bool composeLabels(Composer &c, const storage::LabelLayoutHeader &header,
                   const std::vector<storage::PrintElement> &elements, const PrintData &data,
                   const storage::PrintSettings &settings)
{
    PrintJob &job = c.job();
    const bool preview = job.output == JobOutput::Preview;
    c.progressStart();

    const int across = qMax(header.across, 1);
    const int down = qMax(header.down, 1);
    const bool postcard = postcardPaper(header.paper);
    const bool outlines = preview && settings.showTackFrame == 1;
    const bool zipFrame = preview && postcard && settings.showZipFrame == 1;
    // The outline's colour is the desktop's button face, as the preview shows it.
    const QColor outlineColour = QGuiApplication::palette().color(QPalette::Button);
    const int s = job.startPosition;

    // The rooms of the label's texts, the same on every label: a label of no size (a postcard) has the
    // paper around it.
    std::vector<TextSlot> texts;
    for (int field = 0; field <= kFields; ++field)
        texts.push_back(c.textSlot(elements[size_t(field)], rightAlignedLabelField(field)));
    const QPointF firstCorner = labelCorner(header, 1, 1);
    const QRectF area = header.labelWidth > 0 && header.labelHeight > 0
                            ? QRectF(0, 0, header.labelWidth, header.labelHeight)
                            : c.paperArea().translated(c.originX - firstCorner.x(), c.originY - firstCorner.y());
    LabelPlace place;
    place.rooms = textRooms(texts, area);

    int row = job.firstRow;
    for (int sheet = 1; sheet <= job.pageCount; ++sheet) {
        c.progressPage();
        int firstRowOnSheet = 1;
        int firstColumn = 1;
        if (sheet == 1 && s > 1) {
            firstRowOnSheet = (s + across - 1) / across;
            firstColumn = s % across == 0 ? across : s % across;
        }
        bool sheetDone = false;
        for (int r = firstRowOnSheet; r <= down && !sheetDone; ++r) {
            for (int col = r == firstRowOnSheet ? firstColumn : 1; col <= across; ++col) {
                if (row > job.lastRow || row > int(data.rows.size())) {
                    sheetDone = true;
                    break;
                }
                const QPointF corner = labelCorner(header, col, r);
                place.corner = corner;
                place.zipFrame = zipFramePoint(header, corner);
                if (outlines) {
                    c.drawBox(corner.x(), corner.y(), corner.x() + header.labelWidth, corner.y() + header.labelHeight,
                              outlineColour, outlineColour, false, 0.25);
                }
                if (zipFrame && !drawZipFrame(c, place.zipFrame))
                    return false;
                if (!drawLabel(c, elements, place, row, data.rows[size_t(row - 1)], data, settings, postcard))
                    return false;
                ++row;
            }
        }
        if (sheet < job.pageCount)
            c.engine().newPage();
    }
    c.progressEnd();
    return true;
}

} // namespace print
