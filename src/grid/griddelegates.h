#pragma once

#include "gridmodel.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QPalette>
#include <QPersistentModelIndex>

// Painting of the grid's cells, one delegate per cell kind. No cell owns a widget: check boxes, buttons
// and pictures are drawn, and the one editor of the active cell belongs to the Grid. GridDelegate sits
// on the views and hands each cell to the delegate of its kind.
namespace grid {

class Grid;

// How well two colours read on each other: the contrast ratio of their relative luminances (WCAG 2), from
// 1 (the same) to 21 (black on white). Text wants at least kReadableContrast.
double contrastRatio(const QColor &a, const QColor &b);
inline constexpr double kReadableContrast = 4.5;

// The caption colour of a button drawn on face: the palette's button text when it reads on that face,
// otherwise black or white, whichever reads better (a dark desktop palette brings light text for dark faces,
// a face set for one cell needs its own). Locked buttons take it halfway to the face.
QColor buttonCaptionColor(const QColor &face, const QPalette &palette, bool locked);

// A check box as check cells show it: a framed square with a tick when checked, greyed when locked.
void paintCheckBox(QPainter *painter, const QRect &box, bool checked, bool locked);

// What every kind shares: the cell's background and, over the content, the selection tint and the frame
// of the active cell.
class CellDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit CellDelegate(Grid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    virtual void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style, int col,
                              int row) const = 0;
    Grid *m_grid;
};

// Text, number, date and label cells: the display text, numbers right-aligned, clipped to the cell.
class TextCellDelegate : public CellDelegate
{
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;
    // Whether the cell's display text is wider than the room the cell gives it.
    bool isCut(const QStyleOptionViewItem &option, const CellStyle &style, int col, int row) const;

protected:
    void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style, int col,
                      int row) const override;
};

class CheckCellDelegate : public CellDelegate
{
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;

protected:
    void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style, int col,
                      int row) const override;
};

class ButtonCellDelegate : public CellDelegate
{
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;
    void setPressed(const QPersistentModelIndex &index) { m_pressed = index; }

protected:
    void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style, int col,
                      int row) const override;

private:
    QPersistentModelIndex m_pressed;
};

class PictureCellDelegate : public CellDelegate
{
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;

protected:
    void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style, int col,
                      int row) const override;
};

// Routes painting to the kind's delegate and turns mouse clicks on check and button cells into
// Grid::clickCell. A text cut by its column shows its whole text as a tooltip.
class GridDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(Grid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    const CellDelegate *delegateFor(CellKind kind) const;

    Grid *m_grid;
    TextCellDelegate m_text;
    CheckCellDelegate m_check;
    ButtonCellDelegate m_button;
    PictureCellDelegate m_picture;
    QPersistentModelIndex m_pressed;
};

} // namespace grid
