/*
 * Draws the grid's cells and turns left clicks on them into Grid::clickCell. For each cell the
 * view asks GridDelegate, which picks a painter by the cell's kind. CellDelegate::paint then lays
 * down background, content, selection tint and active frame in that order, leaving the content to
 * the subclass. Mouse events take a separate path: editorEvent remembers the pressed cell until
 * the release, and shares it with the button painter so that the button looks sunken meanwhile.
 * Qt's indexes count from 0 and the grid's columns and rows from 1, so the code converts on the
 * way in.
 */
#include "griddelegates.h"

#include "grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <cmath>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

constexpr int kTextMargin = 2;

// A background set on the cell wins over the colour of its row; an invalid QColor means none was
// set.
QColor cellBackground(const Grid *grid, const CellStyle &style, int row)
{
    return style.background.isValid() ? style.background : grid->gridModel()->rowColor(row);
}

QColor buttonFace(const CellStyle &style)
{
    return style.buttonColor.isValid() ? style.buttonColor : QApplication::palette().color(QPalette::Button);
}

// Undoes the sRGB gamma of each channel before weighting, since the weights hold for linear light.
// Grey 128 is 0.502 as stored but only about 0.216 in luminance.
double relativeLuminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

// The order of the arguments does not matter. The 0.05 added on both sides also keeps the division
// defined for black, whose luminance is 0.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor buttonCaptionColor(const QColor &face, const QPalette &palette, bool locked)
{
    // The Active group is named outright, so the caption keeps its colour when the window is
    // inactive.
    QColor text = palette.color(QPalette::Active, QPalette::ButtonText);
    if (contrastRatio(text, face) < kReadableContrast) {
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        // The contrasts of black and of white against one face multiply to 21, so the better of
        // the two is at least about 4.58 and clears kReadableContrast.
        text = contrastRatio(black, face) >= contrastRatio(white, face) ? black : white;
    }
    // Blended after the contrast choice, so a locked caption may fall below the readable ratio:
    // black on a face of 224 becomes grey 112.
    if (locked)
        text =
            QColor((text.red() + face.red()) / 2, (text.green() + face.green()) / 2, (text.blue() + face.blue()) / 2);
    return text;
}

CellDelegate::CellDelegate(Grid *grid) : QAbstractItemDelegate(grid), m_grid(grid) {}

// Subclasses supply paintContent and cannot override this order: the fill must come first or it
// would cover the content, and the frame last so that neither content nor tint hides it.
void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const CellStyle style = m_grid->cellStyle(col, row);
    const QRect r = option.rect;
    painter->fillRect(r, cellBackground(m_grid, style, row));
    paintContent(painter, option, style, col, row);
    const bool active = m_grid->isActive(col, row);
    if ((option.state & QStyle::State_Selected) && !active) {
        // An opaque highlight is laid on lightly; a grid that wants its selection stronger gives the
        // highlight the transparency it wants.
        QColor tint = option.palette.color(QPalette::Highlight);
        if (tint.alpha() == 255)
            tint.setAlpha(60);
        // Drawn over the content, so a tint without transparency would hide the text; 60 of 255
        // lets it show through.
        painter->fillRect(r, tint);
    }
    if (active) {
        // The active cell keeps a dark frame whether or not the grid has the focus.
        QPen pen(QColor(0x20, 0x20, 0x20), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->save();
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A pen 2 wide straddles its path, so the path runs 1 pixel inside the cell and the frame
        // stays within it. QRectF matters here: the right edge of a QRect lies one pixel short of
        // x plus width.
        painter->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

// The index is ignored, so the hint depends on the font alone: nine digits wide and one line plus
// 6 pixels high, whatever the cell holds.
QSize CellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.fontMetrics.horizontalAdvance(u'0') * 9, option.fontMetrics.height() + 6};
}

namespace {

QFont cellFont(const QStyleOptionViewItem &option, const CellStyle &style)
{
    QFont font = option.font;
    font.setBold(style.bold);
    return font;
}

} // namespace

// Measures with the same font and margins that paintContent uses, bold included, so the answer
// matches what is seen. A cell 60 wide has room for 56; a text of exactly 56 is not cut. The arrow
// of a Combo cell is not deducted, and helpEvent does not ask for that kind.
bool TextCellDelegate::isCut(const QStyleOptionViewItem &option, const CellStyle &style, int col, int row) const
{
    const QString text = m_grid->gridModel()->displayText(col, row, style);
    const int room = option.rect.width() - 2 * kTextMargin;
    return !text.isEmpty() && QFontMetrics(cellFont(option, style)).horizontalAdvance(text) > room;
}

void TextCellDelegate::paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style,
                                    int col, int row) const
{
    const QString text = m_grid->gridModel()->displayText(col, row, style);
    QRect area = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    // In a cell 20 high the arrow is 16 square and starts 2 below the top. The text area then ends
    // just left of it. This comes before the test for empty text, so an empty Combo cell still
    // shows its arrow.
    if (style.kind == CellKind::Combo) {
        // The drop-down arrow at the right end, as a list box shows it.
        const int side = qMin(option.rect.height() - 2, 16);
        QStyleOption arrow;
        arrow.rect =
            QRect(option.rect.right() - side - 1, option.rect.top() + (option.rect.height() - side) / 2, side, side);
        arrow.palette = option.palette;
        arrow.state = style.locked ? QStyle::State_None : QStyle::State_Enabled;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
        area.setRight(arrow.rect.left() - 1);
    }
    if (text.isEmpty())
        return;
    painter->save();
    painter->setFont(cellFont(option, style));
    painter->setPen(style.kind == CellKind::Label && style.locked && !style.background.isValid()
                        ? QColor(0x30, 0x30, 0x30)
                        : QColor(Qt::black));
    painter->setClipRect(option.rect.adjusted(0, 0, -1, -1));
    const Qt::Alignment align = (style.kind == CellKind::Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->drawText(area, int(align | Qt::TextSingleLine), text);
    painter->restore();
}

// Takes its size from the width alone, so the caller must pass a square box.
void paintCheckBox(QPainter *painter, const QRect &box, bool checked, bool locked)
{
    const int side = box.width();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(locked ? QColor(0x90, 0x90, 0x90) : QColor(0x40, 0x40, 0x40));
    painter->setBrush(locked ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    // With a 1-pixel pen drawRect covers one pixel more than the rectangle's size, hence the
    // smaller rectangle.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(locked ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black), qMax(1.5, side / 7.0));
        painter->setPen(pen);
        // The tick scales with the box: at side 13 it is inset by 2.6 and drawn about 1.9 wide,
        // while small boxes keep a stroke of at least 1.5.
        const QRectF b = QRectF(box).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        const QPointF points[3] = {
            {b.left(), b.top() + b.height() * 0.55}, {b.left() + b.width() * 0.4, b.bottom()}, {b.right(), b.top()}};
        painter->drawPolyline(points, 3);
    }
    painter->restore();
}

void CheckCellDelegate::paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style,
                                     int col, int row) const
{
    // A cell 20 high gets a box of 13 and one 12 high a box of 8; below 9 pixels in either
    // direction nothing is drawn. Only the raw text "1" counts as checked.
    const int side = qMin(13, qMin(option.rect.width(), option.rect.height()) - 4);
    if (side < 5)
        return;
    const QRect box(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    paintCheckBox(painter, box, m_grid->gridModel()->rawText(col, row) == u"1"_s, style.locked);
}

void ButtonCellDelegate::paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style,
                                      int col, int row) const
{
    const QRect face = option.rect.adjusted(2, 2, -2, -2);
    if (face.width() < 4 || face.height() < 4)
        return;
    const bool pressed = m_pressed.isValid() && m_pressed.row() == row - 1 && m_pressed.column() == col - 1;
    const QColor base = buttonFace(style);
    painter->save();
    painter->fillRect(face, base);
    // A raised bevel: light top and left, dark bottom and right; a pressed button is drawn sunken.
    const QColor light = pressed ? base.darker(160) : base.lighter(135);
    // Pressing swaps the two bevel shades and, further down, shifts the caption one pixel right
    // and down.
    const QColor dark = pressed ? base.lighter(135) : base.darker(160);
    painter->setPen(light);
    painter->drawLine(face.topLeft(), face.topRight());
    painter->drawLine(face.topLeft(), face.bottomLeft());
    painter->setPen(dark);
    painter->drawLine(face.bottomLeft(), face.bottomRight());
    painter->drawLine(face.topRight(), face.bottomRight());
    painter->setPen(buttonCaptionColor(base, option.palette, style.locked));
    QFont font = option.font;
    font.setBold(style.bold);
    painter->setFont(font);
    painter->drawText(face.translated(pressed ? 1 : 0, pressed ? 1 : 0), int(Qt::AlignCenter | Qt::TextSingleLine),
                      style.caption);
    painter->restore();
}

void PictureCellDelegate::paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &,
                                       int col, int row) const
{
    const QPixmap pixmap = m_grid->gridModel()->picture(col, row);
    if (pixmap.isNull())
        return;
    const QRect area = option.rect.adjusted(2, 2, -2, -2);
    // Keeps the proportions and also enlarges small pictures. A 200 by 100 picture in a 100 by 50
    // cell has an area of 96 by 46, becomes 92 by 46 and is centred with 2 pixels left on each
    // side.
    const QSize size = pixmap.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, pixmap);
    painter->restore();
}

// The base class joins the grid's children before the member delegates do. A grid deleting its
// children in that order reaches this object first, and the members leave the list as they are
// destroyed with it.
GridDelegate::GridDelegate(Grid *grid)
    : QAbstractItemDelegate(grid), m_grid(grid), m_text(grid), m_check(grid), m_button(grid), m_picture(grid)
{}

// Kinds without a case of their own, Combo among them, go to the text painter.
const CellDelegate *GridDelegate::delegateFor(CellKind kind) const
{
    switch (kind) {
    case CellKind::Check:
        return &m_check;
    case CellKind::Button:
        return &m_button;
    case CellKind::Picture:
        return &m_picture;
    default:
        return &m_text;
    }
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    delegateFor(m_grid->cellKind(index.column() + 1, index.row() + 1))->paint(painter, option, index);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_text.sizeHint(option, index);
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const CellStyle style = m_grid->cellStyle(col, row);
    const bool textKind = style.kind == CellKind::Text || style.kind == CellKind::Number || style.kind == CellKind::Date
                          || style.kind == CellKind::Label;
    if (textKind && m_text.isCut(option, style, col, row)) {
        // Passing the cell's rectangle makes the tooltip vanish once the mouse leaves the cell.
        QToolTip::showText(event->globalPos(), m_grid->gridModel()->displayText(col, row, style), view->viewport(),
                           option.rect);
        return true;
    }
    // Hides a tooltip left from another cell. Returning true without calling the base class keeps
    // its own tooltip handling out.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// A click needs a left press and a release on the same unlocked Check, Button or Combo cell. The
// press returns false, so it is not claimed from the view; the release returns true only when it
// made a click.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const CellStyle style = m_grid->cellStyle(col, row);
    if ((style.kind != CellKind::Check && style.kind != CellKind::Button && style.kind != CellKind::Combo)
        || style.locked)
        return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A double click on a check box is a second click; on a button it is ignored, so that one action
    // does not start twice.
    if (type == QEvent::MouseButtonPress || (type == QEvent::MouseButtonDblClick && style.kind == CellKind::Check)) {
        // Two copies of one state, to be set and cleared together: this one decides whether the
        // release is a click, the button painter's decides which button looks sunken. A persistent
        // index follows its cell when rows are inserted or removed.
        m_pressed = index;
        m_button.setPressed(index);
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        const bool inside = m_pressed == index && option.rect.contains(mouse->position().toPoint());
        // Cleared before clickCell runs, so whatever the click sets off finds no press still
        // pending.
        m_pressed = QPersistentModelIndex();
        m_button.setPressed(QPersistentModelIndex());
        if (inside)
            m_grid->clickCell(col, row);
        return inside;
    }
    // A double click on a Button or Combo cell ends here without recording a press, so the release
    // that follows it matches no pressed cell and clicks nothing.
    return false;
}

} // namespace grid
