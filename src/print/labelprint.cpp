/*
 * Prints customer rows onto sheets of labels or postcards, filling each sheet from left to right
 * and then downwards. composeLabels takes the start position, row range and page count from the
 * job, so these must be set before it runs. For each position drawLabel moves the layout's
 * elements to the label's corner and picks the text of each field. The preview can add label
 * outlines and a postal-code frame.
 */
#include "printjob.h"

#include "storage/values.h"

#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace print {

namespace {

constexpr int kFields = 75;

// A prefix test, so a paper name with more text after 葉書 counts too.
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
    // Taking off the composer's origin cancels the offset that element coordinates are drawn with:
    // with an origin of 10, x1 = 50 is stored as 40.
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

// Packs a colour the way storedColour reads it: rgb(0, 255, 0) is 65280.
constexpr qint64 rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * qint64(b);
}

// The postcard's postal-code frame as the printed card has it, at its point P.
bool drawZipFrame(Composer &c, const storage::LabelLayoutHeader &h)
{
    // All parts of the frame are placed relative to this point, so the header's zipFrameX and
    // zipFrameY move it as a whole.
    const double px = h.originX + h.zipFrameX + 44;
    const double py = h.originY + h.zipFrameY + 12;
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
    // The parts join up in a row: the third box ends at px + 20.4, the dash runs from 20.7 to 21.8
    // and the first of the four boxes starts at 21.9.
    for (int n = 0; n < 3; ++n)
        c.drawBox(px + 7.1 * n, py, px + 7.1 * n + 6.2, py + 8.4, red, red, false, 0.5);
    c.engine().drawLine(QPointF(px + 20.7, py + 4.4), QPointF(px + 21.8, py + 4.4), penForWidth(0.5, red));
    for (int n = 0; n < 4; ++n)
        c.drawBox(px + 21.9 + 6.7 * n, py + 0.2, px + 21.9 + 6.7 * n + 6.1, py + 0.2 + 8.0, red, red, false, 0.25);
    return c.yieldAndContinue();
}

// One customer's label with its corner at `corner`.
bool drawLabel(Composer &c, const std::vector<storage::PrintElement> &elements, const QPointF &corner, int row,
               const QString &line, const PrintData &data, const storage::PrintSettings &settings, bool postcard)
{
    const QStringList values = storage::splitClip(line, storage::ClipForm::Row, kFields).cells;
    // Element positions are relative to the composer's origin. With an origin of 10 and a corner
    // at 95, dx is 85, which puts an element with left 5 at 100, 5 mm inside the label.
    const double dx = corner.x() - c.originX;
    const double dy = corner.y() - c.originY;
    for (int field = 0; field <= kFields; ++field) {
        // A copy, so that each label starts from the unshifted layout. Index 0 is the row number,
        // which means that elements needs 76 entries.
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
                // A cell that is empty or holds only spaces gets no honorific, which would
                // otherwise stand alone on the label.
                if (!storage::trimSpacesRight(v.text).isEmpty())
                    v.text += settings.honorifics[k];
                break;
            }
            // Keeps half-width and full-width digits as they are and drops the rest: "123-4567"
            // becomes "1234567".
            if (field == data.items.zipItem && postcard && settings.zipDigitsOnly == 1) {
                QString digits;
                for (const QChar ch : std::as_const(v.text))
                    if ((ch >= u'0' && ch <= u'9') || (ch >= u'０' && ch <= u'９'))
                        digits += ch;
                v.text = digits;
            }
        } else {
            v = printValueText(field, field == 0 ? QString::number(row) : values[field - 1], data.items);
        }
        if (!c.drawElementText(e, v.text, v.alignment, 0))
            return false;
    }
    return true;
}

} // namespace

// Counts below 1 become 1, so the result can serve as a divisor. composeLabels applies the same
// limits.
int labelsPerSheet(const storage::LabelLayoutHeader &header)
{
    return qMax(header.across, 1) * qMax(header.down, 1);
}

// A position beyond the sheet starts over at 1: with 12 labels a sheet, 12 stays and 13 becomes 1.
int labelStartPosition(int startPosition, const storage::LabelLayoutHeader &header)
{
    if (startPosition < 1)
        return 1;
    return startPosition > 1 && startPosition > labelsPerSheet(header) ? 1 : startPosition;
}

// The positions skipped before the start count as used. 10 rows from position 5 on sheets of 12
// give (10 + 4 + 11) / 12 = 2 pages.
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

    int row = job.firstRow;
    for (int sheet = 1; sheet <= job.pageCount; ++sheet) {
        c.progressPage();
        int firstRowOnSheet = 1;
        int firstColumn = 1;
        if (sheet == 1 && s > 1) {
            // Positions count across each row. With 3 across, position 8 gives row (8 + 2) / 3 = 3
            // and column 8 % 3 = 2; position 9 has remainder 0 and so takes column 3.
            firstRowOnSheet = (s + across - 1) / across;
            firstColumn = s % across == 0 ? across : s % across;
        }
        bool sheetDone = false;
        for (int r = firstRowOnSheet; r <= down && !sheetDone; ++r) {
            // Only the first row used on a sheet starts at firstColumn.
            for (int col = r == firstRowOnSheet ? firstColumn : 1; col <= across; ++col) {
                // Ends the sheet at the job's last row or at the end of the data, whichever comes
                // first; sheetDone also ends the outer loop.
                if (row > job.lastRow || row > int(data.rows.size())) {
                    sheetDone = true;
                    break;
                }
                const QPointF corner = labelCorner(header, col, r);
                if (outlines) {
                    c.drawBox(corner.x(), corner.y(), corner.x() + header.labelWidth, corner.y() + header.labelHeight,
                              outlineColour, outlineColour, false, 0.25);
                }
                if (zipFrame && !drawZipFrame(c, header))
                    return false;
                if (!drawLabel(c, elements, corner, row, data.rows[size_t(row - 1)], data, settings, postcard))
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
