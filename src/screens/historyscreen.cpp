#include "historyscreen.h"

#include "inputscreen.h"
#include "itemdefinitions.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "storage/values.h"

#include <QHeaderView>
#include <numeric>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

constexpr int kMarginTwips = 60;
// The total of 300 full number cells has 13 integer digits; the sum cell takes that and more.
constexpr double kSumLimit = 999999999999999.0;

} // namespace

HistoryScreen::HistoryScreen(EditState *editState, QWidget *parent)
    : QWidget(parent), m_editState(editState), m_sum(new Grid(this)), m_history(new Grid(this))
{
    setObjectName(u"aah"_s);
    setWindowTitle(u"履歴入力"_s);

    Grid &sum = *m_sum;
    sum.setObjectName(u"sumGrid"_s);
    sum.setMaxCols(2);
    sum.setMaxRows(1);
    sum.setColHeadersShown(false);
    sum.setRowHeadersShown(false);
    sum.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sum.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sum.setLabelCell(1, 1);
    sum.setText(1, 1, u"履歴数値合計"_s);
    // Display only: locked, never focused, and not bound by the input range of a number cell.
    CellFormat total;
    total.kind = CellKind::Number;
    total.decimals = 0;
    total.thousands = true;
    total.minimum = -kSumLimit;
    total.maximum = kSumLimit;
    total.locked = true;
    sum.setCellFormat(2, 1, total);
    sum.setColWidth(1, 12);
    sum.setColWidth(2, 17);
    sum.setEditable(false);
    sum.setFocusPolicy(Qt::NoFocus);
    dressGrid(sum, DressMode::PerCell);

    Grid &history = *m_history;
    history.setObjectName(u"historyGrid"_s);
    history.setMaxCols(kColumns);
    history.setMaxRows(kRows);
    history.setCheckCell(CheckCol, -1);
    history.setDateCell(DateCol, -1);
    history.setButtonCell(CalendarCol, -1, u"カレンダ"_s);
    for (int col = String1Col; col <= String4Col; ++col)
        history.setTextCell(col, -1, kStringBytes);
    history.setNumberCell(NumberCol, -1, 0, false);
    // The headings until a class is applied.
    const QStringList headings{u"チェック"_s, u"日付"_s,   u""_s,       u"文字１"_s,
                               u"文字２"_s,   u"文字３"_s, u"文字４"_s, u"数値"_s};
    for (int col = 1; col <= kColumns; ++col)
        history.setText(col, 0, headings.at(col - 1));
    const double widths[kColumns] = {6, 9, 6.5, 8, 8, 8, 8, 8};
    for (int col = 1; col <= kColumns; ++col)
        history.setColWidth(col, widths[col - 1]);
    // The four text columns share what a wider window gives; the remembered widths stay their least.
    history.setStretchCols({String1Col, String2Col, String3Col, String4Col});
    history.setEditState(m_editState);
    attachConventions(&history);
    dressGrid(history);
    setActiveCell(history, CheckCol, 1);

    connect(&history, &Grid::buttonClicked, this, [this](int col, int row) {
        if (col != CalendarCol)
            return;
        setActiveCell(*m_history, DateCol, row);
        emit commandRequested(u"cal"_s, row);
    });
    // Every change of a number cell reaches the model, whoever makes it (typing, Delete, Escape, a paste,
    // a program write, a row insert, delete, exchange or sort): the total follows from there.
    connect(history.gridModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (topLeft.column() <= NumberCol - 1 && bottomRight.column() >= NumberCol - 1)
                    updateSum(topLeft.row() + 1, bottomRight.row() + 1);
            });
    updateSum(1, kRows);
    layoutChildren();
}

void HistoryScreen::applyItemDefinitions(const storage::ItemDefinitions &items)
{
    applyHistoryDefinitions(*m_history, *m_sum, items);
    // The number cells show other decimals now, and the total adds what they show.
    updateSum(1, kRows);
}

void HistoryScreen::fillFrom(const storage::CustomerRecord &record)
{
    EditState::Guard guard(m_editState);
    m_history->setRedraw(false);
    fillColumn(*m_history, CheckCol, record.qClpAahChk);
    fillColumn(*m_history, DateCol, record.qClpAahDte);
    for (int i = 0; i < storage::kHistoryStringColumns; ++i)
        fillColumn(*m_history, String1Col + i, record.qClpAahS[size_t(i)]);
    fillColumn(*m_history, NumberCol, record.qClpAahNum);
    m_history->setRedraw(true); // repaints once, and the total follows the new number cells
    setActiveCell(*m_history, CheckCol, rowBelowLastUsed());
}

void HistoryScreen::writeTo(storage::CustomerRecord &record)
{
    m_history->commitEdit();
    record.qClpAahChk = columnText(*m_history, CheckCol);
    record.qClpAahDte = columnText(*m_history, DateCol);
    for (int i = 0; i < storage::kHistoryStringColumns; ++i)
        record.qClpAahS[size_t(i)] = columnText(*m_history, String1Col + i);
    record.qClpAahNum = columnText(*m_history, NumberCol);
}

int HistoryScreen::lastUsedRow() const
{
    const GridModel &model = *m_history->gridModel();
    for (int row = kRows; row >= 1; --row) {
        if (model.rawText(CheckCol, row) == u"1"_s)
            return row;
        for (int col :
             {int(DateCol), int(String1Col), int(String2Col), int(String3Col), int(String4Col), int(NumberCol)})
            if (!model.rawText(col, row).isEmpty())
                return row;
    }
    return 0;
}

QString HistoryScreen::sumText() const
{
    return m_sum->text(2, 1);
}

void HistoryScreen::updateSum(int first, int last)
{
    const GridModel &model = *m_history->gridModel();
    for (int row = qMax(1, first); row <= qMin(kRows, last); ++row) {
        // The cell as it shows (and is saved): rounded to the column's decimals.
        const bool empty = model.rawText(NumberCol, row).isEmpty();
        m_rowUnits[size_t(row - 1)] = empty ? 0 : storage::numberTextUnits(m_history->text(NumberCol, row));
    }
    const qint64 total = std::accumulate(m_rowUnits.cbegin(), m_rowUnits.cend(), qint64(0));
    m_sum->setText(2, 1, storage::unitsText(total));
}

void HistoryScreen::insertRowBeforeActive()
{
    m_history->commitEdit();
    const int row = m_history->activeRow();
    if (row < 1)
        return;
    if (lastUsedRow() >= kRows) {
        const QString limit = storage::formatNumber(QString::number(kRows), storage::screenNumberFormat(0, true));
        const platform::Answer answer = platform::ask(
            platform::MessageKind::Question, u"履歴行挿入"_s,
            u"履歴行数が最大数（"_s + limit
                + u"）に達していますので、行挿入すると最後の行が消失します。\r\r行挿入を実行してよろしいですか？"_s,
            platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes)
            return;
    }
    {
        EditState::Guard guard(m_editState);
        m_history->insertRow(row);
    }
    markModified();
}

void HistoryScreen::deleteActiveRow()
{
    m_history->commitEdit();
    const int row = m_history->activeRow();
    if (row < 1)
        return;
    const platform::Answer answer =
        platform::ask(platform::MessageKind::Question, u"履歴行削除"_s,
                      u"現在の履歴行（"_s + storage::fullWidthDigits(row) + u"行目）を削除してよろしいですか？"_s,
                      platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes)
        return;
    {
        EditState::Guard guard(m_editState);
        m_history->deleteRow(row);
    }
    markModified();
}

void HistoryScreen::moveActiveRowUp()
{
    swapActiveRowWith(m_history->activeRow() - 1);
}

void HistoryScreen::moveActiveRowDown()
{
    swapActiveRowWith(m_history->activeRow() + 1);
}

void HistoryScreen::swapActiveRowWith(int other)
{
    const int row = m_history->activeRow();
    const int col = m_history->activeCol();
    if (row < 1 || other < 1 || other > kRows)
        return;
    m_history->commitEdit();
    {
        EditState::Guard guard(m_editState);
        m_history->setRedraw(false);
        // The active cell goes ahead to the other row, then the rows change places under it; turning the
        // redraw back on shows the cell's new text in its editor.
        setActiveCell(*m_history, col, other);
        m_history->gridModel()->permuteRows(1, kColumns, qMin(row, other), qMax(row, other),
                                            {qMax(row, other), qMin(row, other)});
        m_history->setRedraw(true);
    }
    markModified();
}

void HistoryScreen::markModified()
{
    if (m_editState)
        m_editState->markModified();
}

int HistoryScreen::rowBelowLastUsed() const
{
    const int last = lastUsedRow();
    return last == 0 ? 1 : qMin(last + 1, kRows);
}

void HistoryScreen::goBelowLastUsedRow()
{
    setActiveCell(*m_history, qMax(1, m_history->activeCol()), rowBelowLastUsed());
}

void HistoryScreen::activate()
{
    m_history->setFocus(Qt::OtherFocusReason);
    keepActiveCellInView();
}

void HistoryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    keepActiveCellInView();
}

void HistoryScreen::keepActiveCellInView()
{
    // A customer loaded while the screen was hidden, or a smaller window, may have left the active row
    // out of the view. The grid knows its new size only once the pending layout has run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_history->activeRow() > 0)
                m_history->scrollTo(m_history->model()->index(m_history->activeRow() - 1, m_history->activeCol() - 1));
        },
        Qt::QueuedConnection);
}

void HistoryScreen::layoutChildren()
{
    const int margin = platform::pixelsFromTwips(kMarginTwips);
    const int frame = 2 * m_sum->frameWidth();
    const int sumWidth = m_sum->charsToPixels(m_sum->colWidth(1)) + m_sum->charsToPixels(m_sum->colWidth(2)) + frame;
    const int sumHeight = m_sum->verticalHeader()->sectionSize(0) + frame;
    m_sum->setGeometry(margin, margin, sumWidth, sumHeight);
    const int top = margin + sumHeight + margin;
    m_history->setGeometry(margin, top, qMax(0, width() - 2 * margin), qMax(0, height() - top - margin));
}

} // namespace screens
