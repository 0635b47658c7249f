#include "selectionwindows.h"

#include "help.h"
#include "mainwindow.h"
#include "versionwindow.h"
#include "waitmessage.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "screens/conditionmarks.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

std::function<void(QDialog *)> &windowHook()
{
    static std::function<void(QDialog *)> hook;
    return hook;
}

} // namespace

int runModalWindow(QDialog &window)
{
    if (windowHook()) {
        QTimer::singleShot(0, &window, [&window] {
            if (windowHook())
                windowHook()(&window);
        });
    }
    return window.exec();
}

namespace {

// Sizes of the single-select window as designed (twips): the window, its first column in character
// widths, and the grid's margins.
constexpr int kSingleWidthTwips = 6000;
constexpr int kSingleHeightTwips = 6000;
constexpr double kSingleFirstColumnChars = 44;
constexpr int kSingleMinWidthTwips = 4500;
constexpr int kSingleMinHeightTwips = 3000;
constexpr int kMultiMinWidthTwips = 9000;
constexpr int kMultiMinHeightTwips = 6000;
constexpr int kGridLeftTwips = 120;
constexpr int kGridTopTwips = 120;
constexpr int kGridRightTwips = 120; // kept to the right of the grid when the window is resized
constexpr int kGridBelowTwips = 900; // kept below the grid: the buttons and the status bar
constexpr int kButtonWidthTwips = 1200;
constexpr int kButtonHeightTwips = 375;

const QColor kOddRow(240, 240, 240);
const QColor kEvenRow(248, 248, 248);

// The grid at its margins, the buttons right-aligned in the room below it, above the status bar.
void placeControls(QWidget *window, grid::Grid *grid, QStatusBar *status, const QList<QPushButton *> &buttons)
{
    using platform::pixelsFromTwips;
    const int left = pixelsFromTwips(kGridLeftTwips);
    const int top = pixelsFromTwips(kGridTopTwips);
    const int width = std::max(0, window->width() - left - pixelsFromTwips(kGridRightTwips));
    const int height = std::max(0, window->height() - top - pixelsFromTwips(kGridBelowTwips));
    grid->setGeometry(left, top, width, height);
    const int statusHeight = status->sizeHint().height();
    status->setGeometry(0, window->height() - statusHeight, window->width(), statusHeight);
    const int buttonWidth = pixelsFromTwips(kButtonWidthTwips);
    const int buttonHeight = pixelsFromTwips(kButtonHeightTwips);
    const int roomTop = top + height;
    const int roomHeight = window->height() - statusHeight - roomTop;
    const int y = roomTop + std::max(0, (roomHeight - buttonHeight) / 2);
    int x = left + width - buttonWidth;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        (*it)->setGeometry(x, y, buttonWidth, buttonHeight);
        x -= buttonWidth + 8;
    }
}

QStatusBar *makeStatusBar(QWidget *parent, const QString &prompt)
{
    auto *status = new QStatusBar(parent);
    status->setObjectName(u"statusBar"_s);
    status->setSizeGripEnabled(true);
    status->showMessage(prompt);
    return status;
}

} // namespace

// ---- single select ----

SingleSelectWindow::SingleSelectWindow(const SingleSelectRequest &request, QWidget *parent)
    : ModalWindow(parent), m_grid(new grid::Grid(this)), m_decide(makeDecideButton()), m_cancel(makeCancelButton()),
      m_status(makeStatusBar(this, request.prompt))
{
    setObjectName(u"selectOne"_s);
    setTitle(u"単一選択"_s);
    setWindowIcon(programIcon());
    using platform::pixelsFromTwips;
    setMinimumSize(pixelsFromTwips(kSingleMinWidthTwips), pixelsFromTwips(kSingleMinHeightTwips));

    const int columns = std::clamp(request.columns, 1, 2);
    const int rows = std::max(0, request.rows);
    m_grid->setObjectName(u"grid"_s);
    m_grid->setEditable(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setMaxCols(columns);
    m_grid->setMaxRows(rows);
    m_grid->setRowColors(kOddRow, kEvenRow);
    const QStringList headings = request.headings.split(u'\t');
    for (int col = 1; col <= columns; ++col)
        m_grid->setText(col, 0, headings.value(col - 1));
    if (rows > 0) {
        // The body as the caller made it, one line per row; a row shorter than the columns stays empty.
        const QStringList lines = request.body.split(u"\r\n"_s);
        for (int row = 1; row <= rows; ++row) {
            const QStringList cells = lines.value(row - 1).split(u'\t');
            for (int col = 1; col <= columns; ++col)
                m_grid->setText(col, row, cells.value(col - 1));
        }
    }
    grid::dressGrid(*m_grid);
    grid::attachConventions(m_grid);

    int width = pixelsFromTwips(kSingleWidthTwips);
    double firstColumn = kSingleFirstColumnChars;
    if (columns == 2) {
        width = width * 3 / 2;
        firstColumn *= 0.8;
        m_grid->setColWidth(2, firstColumn);
    }
    m_grid->setColWidth(1, firstColumn);
    resize(width, pixelsFromTwips(kSingleHeightTwips));

    if (rows > 0) {
        const int row = std::clamp(request.row, 1, rows); // 0 or less, and a row beyond the list, are clamped
        grid::setActiveCell(*m_grid, 1, row);
    }

    // The active row shows selected across its columns, as the row the window will return.
    connect(m_grid, &grid::Grid::activeCellMoved, this, [this](int, int, int, int row) {
        if (row >= 1)
            m_grid->selectionModel()->select(m_grid->gridModel()->index(row - 1, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    if (m_grid->activeRow() >= 1)
        m_grid->selectionModel()->select(m_grid->gridModel()->index(m_grid->activeRow() - 1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    connect(m_decide, &QPushButton::clicked, this, &SingleSelectWindow::decide);
    connect(m_grid, &grid::Grid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1 && row <= m_grid->maxRows())
            decide();
    });
    // Enter in the grid decides as the default button does.
    m_grid->addKeyHandler(this, [this](const grid::GridKeyEvent &key) {
        if (key.key != Qt::Key_Return && key.key != Qt::Key_Enter)
            return false;
        decide();
        return true;
    });
}

QString SingleSelectWindow::prompt() const
{
    return m_status->currentMessage();
}

void SingleSelectWindow::decide()
{
    const int row = m_grid->activeRow();
    if (m_grid->maxRows() < 1 || row < 1)
        return;
    m_chosen = true;
    m_row = row;
    m_text = m_grid->text(1, row);
    accept();
}

void SingleSelectWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    if (m_grid->activeRow() > 0)
        m_grid->ensureCellVisible(1, m_grid->activeRow());
    m_grid->setFocus(Qt::OtherFocusReason);
}

void SingleSelectWindow::resizeEvent(QResizeEvent *event)
{
    ModalWindow::resizeEvent(event);
    placeControls(this, m_grid, m_status, {m_decide, m_cancel});
}

void selectOne(SingleSelectRequest &request, QWidget *owner)
{
    // Over the main window the wait message shows while the window loads, and goes once it is there.
    WaitMessage wait(qobject_cast<MainWindow *>(owner));
    SingleSelectWindow window(request, owner);
    wait.done();
    runModalWindow(window);
    request.chosen = window.chosen();
    if (window.chosen()) {
        request.row = window.chosenRow();
        request.text = window.chosenText();
    }
}

// ---- multi select ----

int chooseClass(const std::array<storage::ClassInfo, storage::kClasses> &classes, int shownClass, QWidget *owner)
{
    SingleSelectRequest request;
    request.columns = 1;
    request.rows = storage::kClasses;
    request.row = shownClass;
    request.headings = u"クラス名"_s;
    request.prompt = u" クラスを選択してください。"_s;
    for (const storage::ClassInfo &c : classes)
        request.body += c.name + u"\r\n"_s;
    selectOne(request, owner);
    return request.chosen && request.row >= 1 && request.row <= storage::kClasses ? request.row : 0;
}

QString multiSelectPrompt(const QString &mode)
{
    QString verb = u" 削除する"_s;
    if (mode == u"fcx")
        verb = u" コピーする"_s;
    else if (mode == u"fmx")
        verb = u" 移動する"_s;
    return verb + u"顧客ファイルを選択してください。（拡張複数選択対応）"_s;
}

void mirrorListColumns(grid::Grid &target, const grid::Grid &listGrid, bool hideMarks)
{
    const int columns = listGrid.maxCols();
    target.setEditable(false);
    target.setVirtualMode(true);
    target.setRedraw(false);
    target.setMaxCols(columns);
    const int styleRow = listGrid.maxRows() >= 1 ? 1 : 0;
    for (int col = 1; col <= columns; ++col) {
        const grid::CellStyle s = listGrid.cellStyle(col, styleRow);
        grid::CellFormat f;
        f.kind = s.kind;
        f.decimals = s.decimals;
        f.thousands = s.thousands;
        f.minimum = s.minimum;
        f.maximum = s.maximum;
        f.minDate = s.minDate;
        f.maxDate = s.maxDate;
        f.locked = s.locked;
        target.setCellFormat(col, -1, f);
        target.setText(col, 0, listGrid.text(col, 0));
        // Hiding is the one costly step (it lays the grid out again); columns are shown by default.
        if ((hideMarks && col == 1) || listGrid.isColHidden(col))
            target.setColHidden(col, true);
        target.setColWidth(col, listGrid.colWidth(col));
    }
    const int frozen = listGrid.frozenCols();
    target.setFrozenCols(frozen);
    for (int col = 1; col <= columns; ++col)
        target.setColBold(col, col <= frozen);
    target.setRowColors(QColor(0xF8, 0xF8, 0xF8), QColor(0xF0, 0xF0, 0xF0));
    grid::dressGrid(target);
}

MultiSelectWindow::MultiSelectWindow(const QString &mode, const grid::Grid &listGrid,
                                     const QList<storage::CustomerListEntry> &entries,
                                     const std::function<void(platform::ProgressStep, int)> &progress, QWidget *parent)
    : ModalWindow(parent), m_grid(new grid::Grid(this)), m_decide(makeDecideButton()), m_cancel(makeCancelButton()),
      m_help(makeHelpButton()), m_status(makeStatusBar(this, multiSelectPrompt(mode)))
{
    setObjectName(u"selectMany"_s);
    setTitle(u"顧客ファイル複数選択"_s);
    setWindowIcon(programIcon());
    setHelpTopic(u"flx"_s);
    using platform::pixelsFromTwips;
    setMinimumSize(pixelsFromTwips(kMultiMinWidthTwips), pixelsFromTwips(kMultiMinHeightTwips));

    // The list grid's columns as they are: kinds and formats, headings, hidden columns, widths, the frozen
    // columns in bold.
    m_grid->setObjectName(u"grid"_s);
    mirrorListColumns(*m_grid, listGrid, false);
    // The keys of any list go before the common grid keys: Shift with a moving key extends the selection,
    // Space or Ctrl+Space takes the active row in or out, Ctrl+A selects every row.
    m_grid->addKeyHandler(this, [this](const grid::GridKeyEvent &key) { return onKey(key); });
    grid::attachConventions(m_grid);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_grid, &grid::Grid::activeCellMoved, this, [this](int, int, int, int row) {
        if (!m_extending)
            m_anchorRow = row;
    });
    // Every row has the colour of its mark; the selection lays a strong blue over it, which stands out on
    // all three and leaves the black text readable.
    QPalette selection = m_grid->palette();
    selection.setColor(QPalette::Highlight, QColor(0, 40, 200, 130));
    m_grid->setPalette(selection);

    // The window keeps the rows it was opened with (shared with the list until either changes): the
    // identifiers it returns are those of its rows, whatever happens to the list meanwhile. The grid asks
    // for the rows in view only, so a list of 20,000 costs no more than the rows on screen.
    const int n = int(entries.size());
    if (progress)
        progress(platform::ProgressStep::Start, n);
    m_entries = entries;
    m_grid->setRowSource([this](int firstRow, int count) { return fillRows(firstRow, count); });
    m_grid->setMaxRows(n);
    // The active cell starts in the first column the keys can move in: the mark column holds labels, and
    // from it no arrow would move.
    if (n > 0) {
        int col = 1;
        while (col < m_grid->maxCols() && !m_grid->isNavigable(col, 1))
            ++col;
        grid::setActiveCell(*m_grid, col, 1);
    }
    m_grid->clearSelection();
    m_grid->setRedraw(true);
    if (progress)
        progress(platform::ProgressStep::End, 0);
    // Sized once the grid is complete: every column change lays out a grid of the size it has.
    const QRect area = platform::workArea();
    resize(std::max(minimumWidth(), area.width() * 95 / 100), std::max(minimumHeight(), area.height() * 95 / 100));

    connect(m_decide, &QPushButton::clicked, this, &MultiSelectWindow::decide);
}

bool MultiSelectWindow::onKey(const grid::GridKeyEvent &key)
{
    const int rows = int(m_entries.size());
    if (rows == 0)
        return false;
    QItemSelectionModel *model = m_grid->selectionModel();
    const auto rowsFromTo = [this](int a, int b) {
        return QItemSelection(m_grid->model()->index(std::min(a, b) - 1, 0),
                              m_grid->model()->index(std::max(a, b) - 1, m_grid->maxCols() - 1));
    };
    const Qt::KeyboardModifiers others = key.modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    switch (key.key) {
    case Qt::Key_Space:
        if (key.shift() || (others & ~Qt::ControlModifier))
            return false;
        model->select(rowsFromTo(m_grid->activeRow(), m_grid->activeRow()), QItemSelectionModel::Toggle);
        return true;
    case Qt::Key_A:
        if (others != Qt::ControlModifier || key.shift())
            return false;
        model->select(rowsFromTo(1, rows), QItemSelectionModel::ClearAndSelect);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        if ((key.key == Qt::Key_Home || key.key == Qt::Key_End) && !key.ctrl())
            return false;
        const int anchor = m_anchorRow > 0 ? m_anchorRow : m_grid->activeRow();
        {
            QScopedValueRollback extending(m_extending, key.shift());
            if (!grid::handleKey(*m_grid, key.key, others, {}))
                return false;
        }
        const int to = m_grid->activeRow();
        model->select(rowsFromTo(key.shift() ? anchor : to, to), QItemSelectionModel::ClearAndSelect);
        return true;
    }
    default:
        return false;
    }
}

int MultiSelectWindow::fillRows(int firstRow, int count)
{
    const int last = std::min(firstRow + count - 1, int(m_entries.size()));
    for (int row = firstRow; row <= last; ++row) {
        const storage::CustomerListEntry &e = m_entries.at(row - 1);
        m_grid->setClip(1, row, m_grid->maxCols(), row, screens::conditionMarkText(e.mark) + u'\t' + e.listLine);
        m_grid->setBackground(-1, row, screens::conditionMarkColor(e.mark));
    }
    return count;
}

QString MultiSelectWindow::prompt() const
{
    return m_status->currentMessage();
}

storage::CustomerSelection MultiSelectWindow::selection() const
{
    // Ranges, not cells: a Shift range over 20,000 rows is one range, whether its rows were ever in view
    // or not.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_grid->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r + 1);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    storage::CustomerSelection selected;
    selected.reserve(rows.size());
    for (int row : rows)
        if (row >= 1 && row <= m_entries.size())
            selected.append({row, m_entries.at(row - 1).id});
    return selected;
}

void MultiSelectWindow::decide()
{
    if (selection().isEmpty()) {
        platform::ask(platform::MessageKind::Warning, u"顧客ファイル複数選択"_s,
                      u"顧客ファイルが選択されていません。"_s);
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

void MultiSelectWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void MultiSelectWindow::resizeEvent(QResizeEvent *event)
{
    ModalWindow::resizeEvent(event);
    placeControls(this, m_grid, m_status, {m_decide, m_cancel, m_help});
}

void selectMany(MultiSelectRequest &request, MainWindow *window, const grid::Grid &listGrid,
                const QList<storage::CustomerListEntry> &entries)
{
    request.chosen = false;
    request.selection.clear();
    const auto progress = [window](platform::ProgressStep step, int value) {
        if (window)
            window->progress(step, value);
    };
    MultiSelectWindow dialog(request.mode, listGrid, entries, progress, window);
    QObject::connect(&dialog, &MultiSelectWindow::helpRequested, &dialog, &showHelp);
    if (window)
        window->showWaitMessage(false);
    if (runModalWindow(dialog) == QDialog::Accepted) {
        request.selection = dialog.selection();
        request.chosen = !request.selection.isEmpty();
    }
    if (window)
        window->clearProgress();
}

namespace testing {
void setModalWindowHook(std::function<void(QDialog *window)> hook)
{
    windowHook() = std::move(hook);
}
} // namespace testing

} // namespace shell
