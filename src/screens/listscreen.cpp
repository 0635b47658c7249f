/*
 * Shows the customer list in a virtual grid: the grid asks fillRows() for the rows in view, and
 * these come from m_entries, where row r is element r - 1. Every change of the entries ends in
 * setListSizeAndPosition(), which makes the grid forget its filled rows and ask again; without it
 * a changed entry could stay on display in its old form. Requests to open a customer or change the
 * group, and the new position text, leave the screen as signals.
 */
#include "listscreen.h"

#include "conditionmarks.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "itemdefinitions.h"
#include "platform/twips.h"
#include "storage/settingsfiles.h"
#include "storage/values.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

using storage::ConditionMark;
using storage::CustomerListEntry;

namespace {

constexpr int kButtonRowTwips = 480; // the row of the group-change button above the grid

QString grouped(int value)
{
    return storage::formatNumber(QString::number(value), storage::screenNumberFormat(0, true));
}

} // namespace

QString listPositionText(int row, int rows)
{
    return grouped(row) + u'/' + grouped(rows);
}

QString listSortKeyName(const storage::ItemDefinitions &items, int key)
{
    const storage::ListColumn column = storage::listColumn(key);
    // There is no default label, so compiler warnings can point out a kind that is added to the
    // enum but not handled here.
    switch (column.kind) {
    case storage::ListColumnKind::Item:
        return items.heading(column.basicItem);
    case storage::ListColumnKind::UpdateDate:
        return u"更新日"_s;
    case storage::ListColumnKind::HistoryRows:
        return u"履歴行数"_s;
    case storage::ListColumnKind::HistoryTotal:
        return u"履歴数値合計"_s;
    case storage::ListColumnKind::CreationOrder:
    case storage::ListColumnKind::None:
        break;
    }
    return u"新規作成順"_s;
}

QString listSortText(const storage::ItemDefinitions &items, int key, int order)
{
    return u" 並べ替え列： "_s + listSortKeyName(items, key) + u' ' + (order == 2 ? u"〔降順〕"_s : u"〔昇順〕"_s);
}

ListScreen::ListScreen(QWidget *parent)
    : QWidget(parent), m_groupButton(new QPushButton(u"グループ変更(&G)"_s, this)), m_groupLabel(new QLabel(this)),
      m_grid(new Grid(this))
{
    setObjectName(u"aas"_s);
    m_groupButton->setObjectName(u"groupChangeButton"_s);
    m_groupButton->setFocusPolicy(Qt::TabFocus);
    m_groupLabel->setObjectName(u"groupNameLabel"_s);
    m_groupLabel->setAutoFillBackground(true);
    QPalette grey = m_groupLabel->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    grey.setColor(QPalette::WindowText, Qt::black);
    m_groupLabel->setPalette(grey);
    m_groupLabel->setFrameShape(QFrame::Panel);
    m_groupLabel->setFrameShadow(QFrame::Sunken);
    m_groupLabel->setMargin(2);
    m_groupLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_groupLabel->setMinimumHeight(m_groupButton->sizeHint().height());

    auto *buttonRow = new QWidget(this);
    buttonRow->setFixedHeight(platform::pixelsFromTwips(kButtonRowTwips));
    auto *rowLayout = new QHBoxLayout(buttonRow);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    rowLayout->setSpacing(6);
    rowLayout->addWidget(m_groupButton);
    rowLayout->addWidget(m_groupLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonRow);
    layout->addWidget(m_grid, 1);

    m_grid->setObjectName(u"listGrid"_s);
    m_grid->setMaxCols(kColumns);
    m_grid->setEditable(false);
    m_grid->setVirtualMode(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row -1 stands for the whole column, so the cell types are set once here and fillRows() only
    // supplies text and the mark's colour. Row 0 is the heading row.
    m_grid->setLabelCell(1, -1);
    // No decimals until applyItemDefinitions() brings the class's own for columns 38 to 49 and 76.
    for (int col = 38; col <= 49; ++col)
        m_grid->setNumberCell(col, -1, 0, false);
    for (int col = 50; col <= 61; ++col)
        m_grid->setDateCell(col, -1, storage::kFirstDate, storage::kLastDisplayDate);
    for (int col = 62; col <= 73; ++col) {
        // A check box that shows the stored tick; the list never changes it.
        m_grid->setCheckCell(col, -1);
        m_grid->setLocked(col, -1, true);
    }
    m_grid->setDateCell(74, -1, storage::kFirstDate, storage::kLastDisplayDate);
    m_grid->setNumberCell(75, -1, 0, true);
    m_grid->setNumberCell(76, -1, 0, true);
    m_grid->setText(1, 0, u"条件検索結果"_s);
    m_grid->setText(74, 0, u"更新日"_s);
    m_grid->setText(75, 0, u"履歴行数"_s);
    m_grid->setText(76, 0, u"履歴数値合計"_s);
    m_grid->setRowColors(QColor(0xF8, 0xF8, 0xF8), QColor(0xF0, 0xF0, 0xF0));
    dressGrid(*m_grid);
    // The list's Ctrl keys come first; every other key keeps the grid's own default.
    m_grid->addKeyHandler(this, [this](const GridKeyEvent &key) { return onKey(key); });
    // The grid asks these while the screen's window closes in its destruction, when the screen is no
    // ListScreen any more: they hold the grid itself, not the screen.
    connect(m_grid, &Grid::colWidthChanged, m_grid, [grid = m_grid](int col) {
        // Should setColWidth() raise the signal again, the second call finds the minimum met and
        // ends there.
        if (grid->colWidth(col) < kMinimumColWidth)
            grid->setColWidth(col, kMinimumColWidth);
    });
    // A column at the width a new installation gives it shows its whole heading ("条件検索結果" needs more
    // than the mark column's few characters); a width the user has chosen is kept as it is, cut heading
    // and all. Columns that leave the window room over share it, so that a class of few items fills the
    // list.
    const storage::InstallationSettings defaults = storage::defaultInstallationSettings();
    m_grid->setHeadingFit([grid = m_grid, widths = defaults.listWidths[0]](int col) {
        // Widths are fractional, so they are compared with a tolerance: 0.004 away from the
        // default still counts as the default, 0.01 away is the user's choice.
        return col >= 1 && col <= int(widths.size()) && qAbs(grid->colWidth(col) - widths[size_t(col - 1)]) < 0.005;
    });
    QList<int> sharing;
    for (int col = 2; col <= kColumns; ++col)
        sharing << col;
    m_grid->setStretchCols(sharing);
    m_grid->setRowSource([this](int firstRow, int count) { return fillRows(firstRow, count); });
    connect(m_grid, &Grid::activeCellMoved, this, [this](int, int oldRow, int, int newRow) {
        if (oldRow != newRow)
            emit positionChanged(positionText());
    });
    connect(m_grid, &Grid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1 && row <= rowCount())
            emit openInputScreen();
    });
    connect(m_groupButton, &QPushButton::clicked, this, [this] {
        emit groupChangeRequested();
        focusGrid();
    });
}

void ListScreen::setGroupName(const QString &name)
{
    m_groupLabel->setText(name);
}

QString ListScreen::groupName() const
{
    return m_groupLabel->text();
}

void ListScreen::applyItemDefinitions(const storage::ItemDefinitions &items, int frozenItemColumns)
{
    applyListDefinitions(*m_grid, items, frozenItemColumns);
}

void ListScreen::setEntries(QList<CustomerListEntry> entries)
{
    m_entries = std::move(entries);
    // A new list opens at its last entry, in column 1. With no entries the row is 0 and no cell is
    // activated.
    setListSizeAndPosition(1, rowCount());
}

CustomerListEntry ListScreen::entry(int row) const
{
    if (row < 1 || row > rowCount())
        return {};
    return m_entries.at(row - 1);
}

bool ListScreen::replaceEntryLine(int row, const QString &line)
{
    if (row < 1 || row > rowCount())
        return false;
    m_entries[row - 1].listLine = line;
    setListSizeAndPosition();
    return true;
}

void ListScreen::replaceEntryLines(const QList<std::pair<int, QString>> &lines)
{
    // Rows outside the list are skipped while the others still take effect; the grid is refreshed
    // once for all of them.
    for (const auto &[row, line] : lines)
        if (row >= 1 && row <= rowCount())
            m_entries[row - 1].listLine = line;
    setListSizeAndPosition();
}

bool ListScreen::setEntryMark(int row, ConditionMark mark)
{
    if (row < 1 || row > rowCount())
        return false;
    m_entries[row - 1].mark = mark;
    setListSizeAndPosition();
    return true;
}

void ListScreen::setAllMarks(ConditionMark mark)
{
    for (CustomerListEntry &e : m_entries)
        e.mark = mark;
    setListSizeAndPosition();
}

void ListScreen::setMarks(const QList<ConditionMark> &marks)
{
    // Marks belong to entries by position alone. With a different count no mark can be matched to
    // its entry, so all are reset.
    if (marks.size() != m_entries.size())
        return setAllMarks(ConditionMark::Unmarked);
    for (qsizetype i = 0; i < marks.size(); ++i)
        m_entries[i].mark = marks.at(i);
    setListSizeAndPosition();
}

bool ListScreen::appendCopies(const QList<int> &rows, const QStringList &newIds)
{
    // All checks come before the first append, so a refusal changes nothing.
    if (rows.size() != newIds.size() || rowCount() + rows.size() > storage::kMaxCustomersPerGroup)
        return false;
    for (int row : rows)
        if (row < 1 || row > rowCount())
            return false;
    const QList<CustomerListEntry> sources = m_entries;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A copy differs from its source in the id alone. On a list of 5, rows {3, 1} with ids {a,
        // b} make row 6 from row 3 with id a and row 7 from row 1 with id b.
        CustomerListEntry copy = sources.at(rows.at(i) - 1);
        copy.id = newIds.at(i);
        m_entries.append(copy);
    }
    setListSizeAndPosition();
    return true;
}

bool ListScreen::removeEntries(const QList<int> &rows)
{
    // The rows must be strictly ascending and within the list. Starting from 0, the test also
    // refuses row 0 and duplicates, and it runs over all rows before anything is removed.
    int previous = 0;
    for (int row : rows) {
        if (row <= previous || row > rowCount())
            return false;
        previous = row;
    }
    // From the back, so that the positions still to remove keep their meaning.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        m_entries.removeAt(rows.at(i) - 1);
    // The cursor keeps its row number, not its entry, and is pulled back to the new end: with 10
    // entries and the cursor on 9, removing rows 3, 4 and 10 moves it to 7. When nothing is left,
    // no cell is activated.
    const int active = qMin(cursorRow(), rowCount());
    setListSizeAndPosition(qMax(1, m_grid->activeCol()), active);
    return true;
}

// A col or row below 1 sets no active cell. The size comes first, so that the wanted row exists
// when it is activated. positionChanged() is emitted even when the row stays, because the total
// may have changed.
void ListScreen::setListSizeAndPosition(int col, int row)
{
    m_grid->setRedraw(false);
    m_grid->setMaxRows(rowCount()); // in virtual mode this forgets every filled row
    if (col >= 1 && row >= 1)
        m_grid->setActiveCell(col, row);
    m_grid->setRedraw(true);
    emit positionChanged(positionText());
}

int ListScreen::cursorRow() const
{
    return rowCount() == 0 ? 0 : m_grid->activeRow();
}

void ListScreen::setCursorRow(int row)
{
    if (row < 1 || row > rowCount())
        return;
    setActiveCell(*m_grid, qMax(1, m_grid->activeCol()), row);
}

QString ListScreen::positionText() const
{
    return listPositionText(cursorRow(), rowCount());
}

void ListScreen::focusGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusGrid();
}

int ListScreen::fillRows(int firstRow, int count)
{
    // The grid asks only for rows in view; each gets the mark (text and colour) and its list line.
    const int last = qMin(firstRow + count - 1, rowCount());
    // Asked for rows 95 to 104 of 97 entries, this fills 95 to 97 and still returns 10.
    for (int row = firstRow; row <= last; ++row) {
        const CustomerListEntry &e = m_entries.at(row - 1);
        // The mark text goes into column 1 and the tab moves the list line to column 2 onwards, so
        // the line's first field must belong to column 2.
        m_grid->setClip(1, row, kColumns, row, conditionMarkText(e.mark) + u'\t' + e.listLine);
        m_grid->setBackground(1, row, conditionMarkColor(e.mark));
    }
    // Every requested row counts as filled: a row without data simply stays empty.
    return count;
}

int ListScreen::firstScrollableCol() const
{
    // Hidden columns are passed over: with 3 frozen columns and column 4 hidden the result is 5.
    // When no visible column follows the frozen ones, the last column is returned.
    for (int col = m_grid->frozenCols() + 1; col <= kColumns; ++col)
        if (!m_grid->isColHidden(col))
            return col;
    return kColumns;
}

bool ListScreen::onKey(const GridKeyEvent &key)
{
    // Enter is taken even on an empty list, so the grid's own handling of it does not run.
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter) {
        if (rowCount() > 0)
            emit openInputScreen();
        return true;
    }
    if (!key.ctrl() || rowCount() == 0)
        return false;
    const int col = qMax(1, m_grid->activeCol());
    const int row = qMax(1, m_grid->activeRow());
    int toCol = 0;
    int toRow = 0;
    // An empty list has already returned, so rowCount() is at least 1 here and names a real row.
    switch (key.key) {
    case Qt::Key_Home:
        toCol = firstScrollableCol();
        toRow = 1;
        break;
    case Qt::Key_End:
        toCol = kColumns;
        toRow = rowCount();
        break;
    case Qt::Key_Left:
        toCol = firstScrollableCol();
        toRow = row;
        break;
    case Qt::Key_Right:
        toCol = kColumns;
        toRow = row;
        break;
    case Qt::Key_Up:
        toCol = col;
        toRow = 1;
        break;
    case Qt::Key_Down:
        toCol = col;
        toRow = rowCount();
        break;
    default:
        return false;
    }
    setActiveCell(*m_grid, toCol, toRow); // a new row reaches the position label through activeCellMoved
    return true;
}

} // namespace screens
