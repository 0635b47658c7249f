#include "extendedscreen.h"

#include "inputscreen.h"
#include "itemdefinitions.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/twips.h"

#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

constexpr int kMarginTwips = 60;

} // namespace

ExtendedScreen::ExtendedScreen(EditState *editState, QWidget *parent)
    : QWidget(parent), m_editState(editState), m_grid(new Grid(this))
{
    setObjectName(u"aae"_s);
    setWindowTitle(u"拡張入力"_s);

    Grid &grid = *m_grid;
    grid.setObjectName(u"extendedGrid"_s);
    grid.setMaxCols(kColumns);
    grid.setMaxRows(kRows);
    grid.setRowHeadersShown(false);
    for (int col : {StringHeadingCol, NumberHeadingCol, DateHeadingCol, CheckHeadingCol})
        grid.setLabelCell(col, -1);
    grid.setTextCell(StringCol, -1, kStringBytes);
    grid.setButtonCell(MasterCallCol, -1, u"呼出"_s);
    grid.setButtonCell(MasterRegisterCol, -1, u"登録"_s);
    grid.setNumberCell(NumberCol, -1, 0, false);
    grid.setDateCell(DateCol, -1);
    grid.setButtonCell(CalendarCol, -1, u"カレンダ"_s);
    grid.setCheckCell(CheckCol, -1);

    struct Heading
    {
        const char16_t *text;
        double width;
    };
    // Headings wider than their columns (the master buttons, the check box) take two lines.
    const Heading headings[kColumns] = {{u"拡張文字見出し", 8},     {u"拡張文字", 9},       {u"マスタ\n呼出", 5},
                                        {u"マスタ\n登録", 5},       {u"拡張数値見出し", 8}, {u"拡張数値", 9},
                                        {u"拡張日付見出し", 8},     {u"拡張日付", 9},       {u"", 6},
                                        {u"拡張チェック見出し", 8}, {u"拡張\nチェック", 6}};
    for (int col = 1; col <= kColumns; ++col) {
        grid.setText(col, 0, QString::fromUtf16(headings[col - 1].text));
        grid.setColWidth(col, headings[col - 1].width);
    }
    grid.setRowHeight(0, (2 * grid.fontMetrics().height() + 6) * 0.75);
    // The value columns share what a wider window gives; the remembered widths stay their least.
    grid.setStretchCols({StringCol, NumberCol, DateCol});

    grid.setEditState(m_editState);
    // Tab and Shift+Tab go to the next cell the keyboard may enter, as the arrows do, and stay at the ends
    // of the row: column 1 and the other heading labels are never entered. Added before the conventions.
    grid.addKeyHandler(this, [this](const GridKeyEvent &key) {
        if (key.key != Qt::Key_Tab && key.key != Qt::Key_Backtab)
            return false;
        const int step = key.key == Qt::Key_Tab ? 1 : -1;
        const int row = m_grid->activeRow();
        for (int col = m_grid->activeCol() + step; col >= StringCol && col <= kColumns; col += step) {
            if (m_grid->isNavigable(col, row)) {
                setActiveCell(*m_grid, col, row);
                break;
            }
        }
        return true;
    });
    // Column 1 is never entered by the arrows either; the other heading columns are labels, which they skip.
    attachConventions(&grid, KeyRange{StringCol, 0, 1, 0});
    dressGrid(grid);
    setActiveCell(grid, StringCol, 1);
    // A grid without its size yet scrolls any active cell to its left edge: the screen opens at column 1.
    grid.horizontalScrollBar()->setValue(0);

    connect(&grid, &Grid::buttonClicked, this, [this](int col, int row) {
        if (col == MasterCallCol || col == MasterRegisterCol) {
            setActiveCell(*m_grid, StringCol, row);
            emit commandRequested(col == MasterCallCol ? u"msc"_s : u"msr"_s, row);
        } else if (col == CalendarCol) {
            setActiveCell(*m_grid, DateCol, row);
            emit commandRequested(u"cal"_s, row);
        }
    });
}

void ExtendedScreen::applyItemDefinitions(const storage::ItemDefinitions &items)
{
    applyExtendedDefinitions(*m_grid, items);
}

void ExtendedScreen::fillFrom(const storage::CustomerRecord &record)
{
    EditState::Guard guard(m_editState);
    m_grid->setRedraw(false);
    fillColumn(*m_grid, StringCol, record.qClpAaeStr);
    fillColumn(*m_grid, NumberCol, record.qClpAaeNum);
    fillColumn(*m_grid, DateCol, record.qClpAaeDte);
    fillColumn(*m_grid, CheckCol, record.qClpAaeChk);
    m_grid->setRedraw(true);
}

void ExtendedScreen::writeTo(storage::CustomerRecord &record)
{
    m_grid->commitEdit();
    record.qClpAaeStr = columnText(*m_grid, StringCol);
    record.qClpAaeNum = columnText(*m_grid, NumberCol);
    record.qClpAaeDte = columnText(*m_grid, DateCol);
    record.qClpAaeChk = columnText(*m_grid, CheckCol);
}

void ExtendedScreen::activate()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ExtendedScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = platform::pixelsFromTwips(kMarginTwips);
    m_grid->setGeometry(margin, margin, qMax(0, width() - 2 * margin), qMax(0, height() - 2 * margin));
}

} // namespace screens
