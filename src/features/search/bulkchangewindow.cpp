/*
 * Edits a run of customer list rows in a grid of their own and writes back the rows that carry a
 * mark. runBulkChange takes first and last from BulkRangeDialog, cuts those entries out of the
 * list, builds BulkChangeWindow with them and calls fill before the window is shown. Edits,
 * pastes, check clicks and assist all end in markRow, which sets the marker cell and m_changed.
 * decide collects the marked rows and passes them to the write callback, whose result says whether
 * the window may close. The QPointer shared by the two command handlers lets "chx" reach the
 * window while "chg" is running it.
 */
#include "bulkchangewindow.h"

#include "shell/commands.h"
#include "shell/dialogs.h"
#include "shell/help.h"
#include "shell/mainwindow.h"
#include "features/masters/mastercommands.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "screens/calendardialog.h"
#include "screens/itemdefinitions.h"
#include "screens/listscreen.h"
#include "search/conditionsearch.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

const QString kTitle = u"一覧変更"_s;
const QString kRangeTitle = u"一覧変更範囲指定"_s;
// A twip is 1/1440 inch, so the smallest window is 6.25 inches wide and a little over 4 inches
// high before the conversion to pixels.
constexpr int kMinWidthTwips = 9000;
constexpr int kMinHeightTwips = 6000;
constexpr int kFullBarHoldMs = 500;
const QColor kRangeColor(0xE0, 0xFF, 0xFF);

QString withThousands(qint64 value)
{
    return storage::formatNumber(QString::number(value), storage::screenNumberFormat(0, true));
}

// A grid of two rows headed 変更開始行 and 変更終了行 with one whole-number cell each.
grid::Grid *rangeCells(QWidget *parent, const QString &name, int columns)
{
    // Shared by the range dialog, which asks for two columns to have room for the hints, and by
    // the bulk window, which asks for one. The row titles sit in column 0, the header column, and
    // a row of -1 addresses the whole column.
    auto *g = new grid::Grid(parent);
    g->setObjectName(name);
    g->setMaxCols(columns);
    g->setMaxRows(2);
    g->setColHeadersShown(false);
    g->setText(0, 1, u"変更開始行"_s);
    g->setText(0, 2, u"変更終了行"_s);
    g->setNumberCell(1, -1, 0, false);
    g->setColWidth(1, 10);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return g;
}

// Fixes the grid at exactly the size of its cells. rangeCells switches both scroll bars off, so a
// cell outside this size could not be reached. Call it after the column widths are set and the
// grid is dressed, since it reads the widths and heights as they are then. The column headers are
// hidden and therefore not counted in the height.
void fitToCells(grid::Grid *g)
{
    int width = 2 * g->frameWidth() + g->verticalHeader()->sizeHint().width();
    for (int col = 1; col <= g->maxCols(); ++col)
        width += g->charsToPixels(g->colWidth(col));
    int height = 2 * g->frameWidth();
    for (int row = 1; row <= g->maxRows(); ++row)
        height += grid::Grid::pointsToPixels(g->rowHeight(row));
    g->setFixedSize(width, height);
}

} // namespace

// With 50 entries, "80" and "10" become 50 and 10 and are then exchanged, giving {10, 50}. Each
// end is limited before the two are compared, so the result stays ordered and inside the list.
std::pair<int, int> normalizedRange(const QString &start, const QString &end, int entries)
{
    const auto number = [entries](const QString &text) {
        const double value = storage::toTypedValue(u"d"_s, text).toDouble();
        if (value < 1)
            return 1;
        // The upper limit is at least 1, so an empty list still yields row 1. The value is limited
        // as a double and converted afterwards, which keeps a very large number from overflowing
        // int; a fraction is cut off, 2.7 becoming 2.
        return int(std::min<double>(value, std::max(entries, 1)));
    };
    int first = number(start);
    int last = number(end);
    if (first > last)
        std::swap(first, last);
    return {first, last};
}

// ---- the range dialog ----

BulkRangeDialog::BulkRangeDialog(int entries, QWidget *parent)
    : ModalWindow(parent), m_grid(rangeCells(this, u"rangeGrid"_s, 2)), m_decide(makeDecideButton()),
      m_caption(new QLabel(u"変更する範囲が広いと処理に時間がかかりますので、\n"_s
                           u"必要最低限の範囲を指定されることをおすすめいたします。"_s,
                           this)),
      m_entries(entries)
{
    setObjectName(u"chgRange"_s);
    setTitle(kRangeTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    m_caption->setObjectName(u"caption"_s);
    auto *cancel = makeCancelButton();
    connect(m_decide, &QPushButton::clicked, this, &BulkRangeDialog::decide);

    // Replaces the unlimited number cells of rangeCells with cells that end at the last list row.
    // std::max keeps the upper limit from falling below 1 when entries is 0.
    m_grid->setNumberCell(1, -1, 0, false, grid::kNumberMinimum, std::max(entries, 1));
    const QString hint = u"（1～"_s + withThousands(entries) + u"）"_s;
    m_grid->setLabelCell(2, -1);
    m_grid->setLocked(2, -1, true);
    m_grid->setColWidth(2, 12);
    m_grid->setText(2, 1, hint);
    m_grid->setText(2, 2, hint);
    // The dialog starts with the whole list as its range, so accepting it unchanged takes every
    // row.
    m_grid->setText(1, 1, u"1"_s);
    m_grid->setText(1, 2, QString::number(entries));
    grid::dressGrid(*m_grid);
    grid::attachConventions(m_grid, {1, 1, 1, 2});
    fitToCells(m_grid);
    grid::setActiveCell(*m_grid, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_decide);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 0, Qt::AlignHCenter);
    layout->addWidget(m_caption);
    layout->addLayout(buttons);
}

void BulkRangeDialog::decide()
{
    // Puts the text of a cell still being edited into the grid first; otherwise the range would be
    // read from the old value. m_range has to be set before accept, because the caller reads
    // range() once the dialog has closed.
    m_grid->commitEdit();
    m_range = normalizedRange(m_grid->text(1, 1), m_grid->text(1, 2), m_entries);
    accept();
}

void BulkRangeDialog::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- the window ----

BulkChangeWindow::BulkChangeWindow(const grid::Grid &listGrid, const storage::ItemDefinitions &items, int first,
                                   QList<storage::CustomerListEntry> entries, Write write, MasterCall masterCall,
                                   QWidget *parent)
    : ModalWindow(parent), m_grid(new grid::Grid(this)), m_range(rangeCells(this, u"rangeGrid"_s, 1)),
      m_renew(new QCheckBox(u"更新日を更新(&U)"_s, this)), m_first(first), m_entries(std::move(entries)),
      m_write(std::move(write)), m_masterCall(std::move(masterCall))
{
    setObjectName(u"chg"_s);
    setTitle(kTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"chg"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    // The question depends on m_changed at the moment of closing, so each path that saves or
    // discards the edits has to leave that flag right.
    setCloseQuestion(u"顧客基本データ"_s, [this] { return m_changed; });
    using platform::pixelsFromTwips;
    setMinimumSize(pixelsFromTwips(kMinWidthTwips), pixelsFromTwips(kMinHeightTwips));

    m_buttons[int(Button::Decide)] = makeDecideButton();
    m_buttons[int(Button::Cancel)] = makeCancelButton();
    // The window's cells take every other key, so 取消 has a key of its own beside Escape.
    m_buttons[int(Button::Cancel)]->setText(u"取消(&C)"_s);
    m_buttons[int(Button::Assist)] = platform::makeButton(u"補助(&A)"_s, u"assist"_s, this);
    m_buttons[int(Button::Help)] = makeHelpButton();
    connect(button(Button::Decide), &QPushButton::clicked, this, &BulkChangeWindow::decide);
    connect(button(Button::Assist), &QPushButton::clicked, this, &BulkChangeWindow::assist);
    m_renew->setObjectName(u"renewUpdateDate"_s);
    m_renew->setChecked(true);
    auto *caption = new QLabel(u"文字部：マスタ呼出\n日付部：カレンダ"_s, this);
    caption->setObjectName(u"assistCaption"_s);

    // The range, shown only.
    m_range->setLocked(1, -1, true);
    m_range->setBackground(1, -1, kRangeColor);
    m_range->setText(1, 1, QString::number(first));
    // The count comes from m_entries because the parameter was moved from in the initialiser list.
    // With first 11 and 20 entries the last row shown is 30.
    m_range->setText(1, 2, QString::number(first + int(m_entries.size()) - 1));
    grid::dressGrid(*m_range);
    fitToCells(m_range);

    // The bulk grid in the columns of the list: headings, widths, the frozen columns in bold; the marker
    // and the update date and history columns hidden.
    m_grid->setObjectName(u"bulkGrid"_s);
    // Redrawing stays off from here until the end of fill, so a window that is built but never
    // filled does not paint its grid.
    m_grid->setRedraw(false);
    const int columns = storage::kListColumns;
    m_grid->setMaxCols(columns);
    m_grid->setMaxRows(int(m_entries.size()));
    m_grid->setTextCell(kMarkerCol, -1);
    m_grid->setLocked(kMarkerCol, -1, true);
    for (int col = kFirstItemCol; col <= kLastItemCol; ++col) {
        // The kind of each cell follows the item that the list shows in that column. slot.index
        // counts from 1 while the arrays of the definitions count from 0, hence the -1 in each
        // lookup.
        const storage::ItemSlot slot = storage::listColumn(col).item;
        switch (slot.kind) {
        case storage::ItemKind::String:
            m_grid->setTextCell(col, -1, kTextBytes);
            m_grid->setImeOn(col, -1, items.stringIme[size_t(slot.index - 1)]);
            break;
        case storage::ItemKind::Number:
            m_grid->setNumberCell(col, -1, screens::decimalPlacesFromCode(items.numberDecimals[size_t(slot.index - 1)]),
                                  items.numberSeparators[size_t(slot.index - 1)]);
            break;
        case storage::ItemKind::Date:
            m_grid->setDateCell(col, -1);
            break;
        case storage::ItemKind::Check:
            m_grid->setCheckCell(col, -1);
            break;
        case storage::ItemKind::None:
            break;
        }
    }
    // The columns after the last item are kept, locked and hidden, because fill writes a whole
    // list line across the row and that line has text for them too.
    for (int col = kLastItemCol + 1; col <= columns; ++col) {
        m_grid->setTextCell(col, -1);
        m_grid->setLocked(col, -1, true);
    }
    for (int col = 1; col <= columns; ++col) {
        m_grid->setText(col, 0, listGrid.text(col, 0));
        m_grid->setColWidth(col, listGrid.colWidth(col));
        // Hiding a column does not take it out of the data: changedRows still reads the items the
        // list hides, so their values travel with the row unchanged.
        if (col == kMarkerCol || col > kLastItemCol || listGrid.isColHidden(col))
            m_grid->setColHidden(col, true);
    }
    const int frozen = listGrid.frozenCols();
    m_grid->setFrozenCols(frozen);
    for (int col = 1; col <= columns; ++col)
        m_grid->setColBold(col, col <= frozen);
    // The row headers show the position in the customer list, not in this grid: with first 11,
    // grid row 1 is headed 11.
    for (int row = 1; row <= m_grid->maxRows(); ++row)
        m_grid->setText(0, row, QString::number(first + row - 1));
    m_grid->setRowColors(QColor(0xF8, 0xF8, 0xF8), QColor(0xF0, 0xF0, 0xF0));
    grid::dressGrid(*m_grid);
    grid::attachConventions(m_grid, {kFirstItemCol, kLastItemCol, 1, 0});
    m_grid->addKeyHandler(this, [this](const grid::GridKeyEvent &key) {
        if (key.key == Qt::Key_F4 && key.modifiers == Qt::NoModifier) {
            assist();
            return true;
        }
        // A paste marks every row it reaches, also where it leaves a cell as it was.
        if (key.key == Qt::Key_V && key.ctrl()) {
            QString text = QApplication::clipboard()->text();
            // One closing line break is dropped so that it does not count as a further row:
            // "a\r\nb\r\n" is reduced to "a\r\nb", which holds one line feed and so marks two
            // rows.
            if (text.endsWith(u'\n'))
                text.chop(1);
            if (text.endsWith(u'\r'))
                text.chop(1);
            if (!text.isEmpty()) {
                const int lines = int(text.count(u'\n')) + 1;
                // The paste starts at the top row of the selection, and rows past the end of the
                // grid are left out.
                const int firstRow = m_grid->selectedBlock().row;
                for (int row = firstRow; row < firstRow + lines && row <= m_grid->maxRows(); ++row)
                    markRow(row);
            }
        }
        // The paste itself is not done here; false passes the key on, and only the marking has
        // been added.
        return false;
    });
    connect(m_grid, &grid::Grid::textChanged, this, [this](int, int row) { markRow(row); });
    // A click on a check cell is an edit as well; clicks in cells of other kinds leave the row
    // unmarked.
    connect(m_grid, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        if (m_grid->cellKind(col, row) == grid::CellKind::Check)
            markRow(row);
    });

    auto *buttons = new QHBoxLayout;
    for (Button b : {Button::Decide, Button::Cancel, Button::Assist, Button::Help})
        buttons->addWidget(button(b));
    buttons->addWidget(caption);
    buttons->addSpacing(12);
    buttons->addWidget(m_renew);
    buttons->addStretch(1);
    buttons->addWidget(m_range);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    // Takes 95 percent of the work area in each direction, 1824 of 1920 pixels for example, but
    // never less than the minimum size.
    const QRect area = platform::workArea();
    resize(std::max(minimumWidth(), area.width() * 95 / 100), std::max(minimumHeight(), area.height() * 95 / 100));
}

void BulkChangeWindow::fill(const platform::ProgressCallback &progress)
{
    const int rows = int(m_entries.size());
    // Rounded up so that at most about a hundred advances are reported however long the range is:
    // 250 rows give a step of 3 and 83 advances, 40 rows a step of 1.
    const int every = std::max(1, (rows + 99) / 100);
    if (progress)
        progress(platform::ProgressStep::Start, rows);
    m_grid->setRedraw(false);
    int pending = 0;
    for (int row = 1; row <= rows; ++row) {
        // The leading tab leaves the marker column empty and moves the list line to column 2,
        // where the items begin. Grid row n belongs to entry n - 1, and changedRows relies on the
        // same pairing.
        m_grid->setClip(1, row, m_grid->maxCols(), row, u'\t' + m_entries.at(row - 1).listLine);
        if (++pending >= every && progress) {
            progress(platform::ProgressStep::Advance, pending);
            pending = 0;
        }
    }
    if (progress) {
        progress(platform::ProgressStep::End, 0);
        // The full bar stays in view for a moment; painting goes on, the user's input waits.
        QElapsedTimer held;
        held.start();
        // User input is excluded so that no click or key can reach a window while the dialog is
        // still being set up. The wait ends after kFullBarHoldMs even if no events arrive.
        while (held.elapsed() < kFullBarHoldMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    if (rows > 0)
        grid::setActiveCell(*m_grid, kFirstItemCol, 1);
    m_grid->setRedraw(true);
    // Reset last, so that change signals raised while the lines were put in do not count as edits
    // by the user.
    m_changed = false;
}

bool BulkChangeWindow::isRowMarked(int row) const
{
    return m_grid->text(kMarkerCol, row) == u"1";
}

// Rows outside the grid, the header row 0 among them, are ignored. The marker is written only
// where it is missing, so a change signal from that write would find the row marked and go no
// further. m_changed is set even for a row marked earlier.
void BulkChangeWindow::markRow(int row)
{
    if (row < 1 || row > m_grid->maxRows())
        return;
    if (!isRowMarked(row))
        m_grid->setText(kMarkerCol, row, u"1"_s);
    m_changed = true;
}

QList<storage::BulkChangeRow> BulkChangeWindow::changedRows() const
{
    QList<storage::BulkChangeRow> rows;
    for (int row = 1; row <= m_grid->maxRows(); ++row) {
        if (!isRowMarked(row))
            continue;
        storage::BulkChangeRow r;
        // Turns the grid row back into the list position: with m_first 11, grid row 3 is list row
        // 13. The identifier comes from the entry at the same place, so the rows must not be
        // reordered.
        r.row = m_first + row - 1;
        r.id = m_entries.at(row - 1).id;
        // All 72 item columns, 2 to 73, are taken, not just the edited cells, so a cell's place in
        // the list tells which column it came from.
        for (int col = kFirstItemCol; col <= kLastItemCol; ++col)
            r.cells.append(m_grid->text(col, row));
        rows.append(r);
    }
    return rows;
}

void BulkChangeWindow::assist()
{
    // An open cell edit is finished first, so that it cannot overwrite the value chosen next.
    m_grid->commitEdit();
    const int col = m_grid->activeCol();
    const int row = m_grid->activeRow();
    if (col < kFirstItemCol || col > kLastItemCol || row < 1) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    const storage::ItemSlot slot = storage::listColumn(col).item;
    if (slot.kind == storage::ItemKind::String && m_masterCall) {
        if (const auto chosen = m_masterCall(slot.index)) {
            // A chosen text that the cell rejects leaves the row unmarked, and so does a master
            // call that returns nothing.
            if (m_grid->setText(col, row, *chosen) != grid::CellFit::Rejected)
                markRow(row);
        }
    } else if (slot.kind == storage::ItemKind::Date) {
        if (screens::pickDateForActiveCell(*m_grid, nullptr, this))
            markRow(row);
    }
    // The cell remembered before the chooser opened is made active again, so that typing goes on
    // where help was asked for.
    grid::setActiveCell(*m_grid, col, row);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void BulkChangeWindow::decide()
{
    // Without this the cell still being edited would be missing from changedRows, or its row not
    // marked at all.
    m_grid->commitEdit();
    const QList<storage::BulkChangeRow> rows = changedRows();
    // With no marked row the window closes without calling the callback. A callback that returns
    // false leaves the marks and m_changed in place, so the user can correct the cells and decide
    // again.
    if (!rows.isEmpty() && !(m_write && m_write(rows, m_renew->isChecked())))
        return; // kept open with its edits
    // Cleared before accept so that the closing question finds nothing unsaved.
    m_changed = false;
    accept();
}

void BulkChangeWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    // Laid out only now: the first rows belong in view, with the active cell.
    m_grid->scrollToTop();
    if (m_grid->activeRow() > 0)
        m_grid->ensureCellVisible(m_grid->activeCol(), m_grid->activeRow());
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- the commands ----

void runBulkChange(WorkSession &session, QPointer<BulkChangeWindow> &open)
{
    // The user can refuse to release the condition search, and the command then ends before
    // anything is asked or opened.
    if (!session.conditionSearch().release(search::bulkChangeReleaseLead(), platform::askMessage))
        return;
    MainWindow *window = session.window();
    screens::ListScreen *list = session.list();
    const int entries = list->rowCount();
    if (entries < 1)
        return;
    BulkRangeDialog rangeDialog(entries, window);
    if (runModalWindow(rangeDialog) != QDialog::Accepted)
        return;
    const auto [first, last] = rangeDialog.range();
    const int group = session.appSession().currentGroup;
    storage::DataFolder &data = session.dataFolder();
    // A copy held for the whole command: the window is built from it and masterCall refers to it,
    // so it has to be declared before the dialog and outlive it.
    const storage::ItemDefinitions items = data.config.itemsOfGroup(group);
    const auto progress = [window](platform::ProgressStep step, int value) { window->progress(step, value); };

    // Returns true only when the rows were written, which is what lets the window close. It
    // captures local variables by reference and may therefore be called only while this function
    // runs.
    const auto write = [&, group](const QList<storage::BulkChangeRow> &rows, bool renew) {
        WaitMessage wait(window);
        storage::BulkChangeResult result = storage::BulkChangeResult::Failed;
        QList<storage::BulkWrittenRow> written;
        QString duplicate;
        QString error;
        platform::FileCause cause = platform::FileCause::Unknown;
        // The question names the cause of the failed attempt where the system said it (a full disk, ...).
        const auto retry = [&cause](const QString &verb) { return platform::askRetryNamingCause(verb, cause); };
        // Only Failed leads to the retry question. Changed definitions and a duplicate would fail
        // the same way again, so they count as finished here and are told apart below. cause is
        // captured by reference so that the question names the reason of the latest attempt.
        const bool tried = platform::withRetry(u"保存"_s, retry, [&] {
            result = storage::writeBulkChange(data, group, rows, renew, written, &duplicate, progress, &error, &cause);
            if (result == storage::BulkChangeResult::Failed)
                platform::logFailure(u"bulk change"_s, data.databasePath(group), error);
            return result != storage::BulkChangeResult::Failed;
        });
        // The progress bar and the wait message go before any message box of the outcomes below
        // appears.
        window->clearProgress();
        wait.done();
        if (!tried)
            return false;
        if (result == storage::BulkChangeResult::DefinitionsChanged) {
            showItemDefinitionsChanged(true);
            return false;
        }
        if (result == storage::BulkChangeResult::Duplicate) {
            platform::ask(platform::MessageKind::Error, u"重複禁止"_s, duplicate);
            return false;
        }
        QList<std::pair<int, QString>> lines;
        // The list takes over the new lines of the written rows in place, without being loaded
        // again.
        for (const storage::BulkWrittenRow &w : written)
            lines.append({w.row, w.listLine});
        list->replaceEntryLines(lines);
        return true;
    };
    const auto masterCall = [&data, window, &items](int item) {
        return chooseMasterEntry(data, window, 100 + item,
                                 {items.stringHeadings[size_t(item - 1)], items.stringIme[size_t(item - 1)]});
    };

    WaitMessage wait(window);
    // The range counts from 1 and mid from 0: rows 11 to 30 become mid(10, 20).
    BulkChangeWindow dialog(*list->grid(), items, first, list->entries().mid(first - 1, last - first + 1), write,
                            masterCall, window);
    dialog.fill(progress);
    window->clearProgress();
    wait.done();
    // Set only around the modal run, so that "chx" finds no window while this one is still being
    // filled or after it has closed.
    open = &dialog;
    runModalWindow(dialog);
    open = nullptr;
    list->focusGrid();
}

void registerBulkChangeCommands(CommandDispatcher &commands, WorkSession &session)
{
    // The window "chg" runs, shared by the two handlers for as long as they are registered.
    const auto open = std::make_shared<QPointer<BulkChangeWindow>>();
    // The handler keeps a reference to the session, which therefore has to outlive the
    // registration.
    commands.setHandler(u"chg"_s, [&session, open](const CommandContext &) { runBulkChange(session, *open); });
    // Does nothing when no bulk change window is open, since the pointer is null then.
    commands.setHandler(u"chx"_s, [open](const CommandContext &) {
        if (BulkChangeWindow *window = *open)
            window->assist();
    });
}

} // namespace shell
