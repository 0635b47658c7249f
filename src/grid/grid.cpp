/*
 * Runs an editable table on top of QTableView, with cells counted from 1 and the headings at
 * column or row 0. One line editor serves the whole grid: a new current index makes the old cell
 * fit and store its text, then puts the editor on the new cell. Keys pass the registered handlers,
 * the combo keys and the grid's own navigation before the editor gets them. Frozen columns are
 * drawn by a second view, so widths, heights, hidden flags and scroll position have to reach both
 * views. The model holds raw text; what the editor shows is derived from it.
 */
#include "grid.h"

#include "celleditor.h"
#include "griddelegates.h"
#include "gridheader.h"
#include "platform/beep.h"
#include "platform/twips.h"
#include "storage/cp932.h"
#include "storage/textcompare.h"
#include "storage/values.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace grid {

// The leading frozen columns: a second view over the same model and selection, laid over the row
// heading area of the main view (whose heading column is widened to make room for it), so the frozen
// columns never scroll sideways while the rows scroll together.
class FrozenView : public QTableView
{
public:
    // The grid must have its model, selection model, delegate and row heading set before this
    // runs, because they are taken over here. Hidden rows and rows with a height of their own are
    // not copied; syncFrozenView adds them after construction.
    explicit FrozenView(Grid *grid) : QTableView(grid), m_grid(grid)
    {
        setObjectName(u"frozenView"_s);
        setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
        setVerticalHeader(new GridHeader(Qt::Vertical, this));
        setModel(grid->model());
        // Must follow setModel, which gives the view a new selection model of its own; sharing the
        // grid's makes a selection show in both views.
        setSelectionModel(grid->selectionModel());
        setItemDelegate(grid->m_delegate);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setEditTriggers(NoEditTriggers);
        setSelectionMode(grid->selectionMode());
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setAutoScroll(false);
        setVerticalScrollMode(grid->verticalScrollMode());
        horizontalHeader()->setHighlightSections(false);
        verticalHeader()->setHighlightSections(false);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
        viewport()->setPalette(grid->viewport()->palette());
        viewport()->setAutoFillBackground(true);
    }

protected:
    // Either view may be painted first, so both ask for the visible rows to be filled before
    // drawing.
    void paintEvent(QPaintEvent *event) override
    {
        m_grid->fillVisibleRows();
        QTableView::paintEvent(event);
    }
    // Wheel and keys belong to the grid: its scroll bar then moves this view through the
    // connections made in syncFrozenView.
    void wheelEvent(QWheelEvent *event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }
    void keyPressEvent(QKeyEvent *event) override { QCoreApplication::sendEvent(m_grid, event); }
    // The base handling is left out on purpose: the grid's own currentChanged leaves, enters and
    // scrolls, and this view needs a repaint and no more.
    void currentChanged(const QModelIndex &, const QModelIndex &) override { viewport()->update(); }
    // The frozen rows follow the grid's scroll position. When the grid scrolled before this view had its
    // own range (rows set while hidden, the first show), the value was cut to that range: take it again.
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        if (verticalScrollBar()->value() != m_grid->verticalScrollBar()->value())
            verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    }

private:
    Grid *m_grid;
};

// The open list of a combo cell: a popup under the cell; a click or Enter chooses, Escape or a click
// outside closes it without a choice.
class ComboPopup : public QListWidget
{
public:
    // Made at the first opening and kept for later ones; the grid is its parent and deletes it.
    explicit ComboPopup(Grid *grid) : QListWidget(grid), m_grid(grid)
    {
        // A popup is a window of its own in spite of its parent, so openFor places it in screen
        // coordinates.
        setWindowFlags(Qt::Popup);
        setObjectName(u"comboList"_s);
        setFrameShape(QFrame::Box);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(true);
        connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(row(item)); });
    }

    void openFor(int col, int row, const QRect &cellOnScreen)
    {
        // The cell is remembered because the choice arrives later and must go to the cell the list
        // was opened for.
        m_col = col;
        m_row = row;
        clear();
        addItems(m_grid->comboEntries(col, row));
        setFont(m_grid->font());
        const int current = m_grid->comboIndex(col, row);
        // comboIndex counts from 1 with 0 for no entry, list rows count from 0: index 3 highlights
        // row 2, and with nothing chosen the first row is highlighted.
        setCurrentRow(current > 0 ? current - 1 : 0);
        const int rowHeight = qMax(1, sizeHintForRow(0));
        // Thirty entries show 12 rows and scroll, five show 5, and an empty list still gets the
        // height of one row.
        const int shown = qBound(1, count(), 12);
        const int width = qMax(cellOnScreen.width(), sizeHintForColumn(0) + 2 * frameWidth() + 24);
        // QRect::bottom() is the last pixel row inside the cell, so a cell with top 100 and height
        // 20 has bottom 119 and the list starts at 120.
        setGeometry(cellOnScreen.left(), cellOnScreen.bottom() + 1, width, shown * rowHeight + 2 * frameWidth());
        show();
        setFocus(Qt::PopupFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // F4 closes the list as well as Escape, since comboKey opens it with the same key.
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(currentRow());
            return;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            close();
            return;
        default:
            QListWidget::keyPressEvent(event);
        }
    }

private:
    void choose(int listRow)
    {
        // Closed before the choice is passed on, so that the popup is gone when the handlers of
        // textChanged and comboChosen run.
        close();
        // Row -1 means that no entry is current and changes nothing; otherwise list row 0 becomes
        // entry 1.
        if (listRow >= 0)
            m_grid->chooseComboEntry(m_col, m_row, listRow + 1);
    }

    Grid *m_grid;
    int m_col = 0;
    int m_row = 0;
};

namespace {

// The kinds that are edited in the line editor. Checks, buttons and combos react to clickCell and
// comboKey instead.
bool isTextKind(CellKind kind)
{
    return kind == CellKind::Text || kind == CellKind::Number || kind == CellKind::Date;
}

} // namespace

// The editor starts as a child of the main viewport and moves to the frozen view's viewport when
// the active cell is in a frozen column (see placeEditor).
Grid::Grid(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this)), m_delegate(new GridDelegate(this)),
      m_editor(new CellEditor(viewport()))
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Qt's own cell editors stay off, because m_editor does the editing and two editors on one
    // cell would compete.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAutoScroll(false);
    setFocusPolicy(Qt::StrongFocus);
    // Lets composed text reach the grid while it has the focus itself; inputMethodEvent hands it
    // to the editor.
    setAttribute(Qt::WA_InputMethodEnabled);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    viewport()->setAutoFillBackground(true);

    m_editor->hide();
    // The filter shows the editor's keys to processKey first, so that arrows, Tab and the
    // clipboard keys work on cells before they work on text.
    m_editor->installEventFilter(this);
    // QLineEdit sends textEdited for the user's changes and not for setText, so it carries typing,
    // pasting and cutting into the model.
    connect(m_editor, &QLineEdit::textEdited, this, &Grid::onEditorTextEdited);
    // A refused keystroke, input-method text or paste: the text stays and the user hears why.
    connect(m_editor, &QLineEdit::inputRejected, this, [this] {
        platform::beep();
        emit inputRejected(m_activeCol, m_activeRow);
    });

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::onSectionResized);
    // Row heights of the main view are the master: each change, whether dragged or set by
    // setRowHeight, reaches the frozen view here.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_frozen)
            m_frozen->setRowHeight(logical, size);
        placeEditor();
    });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.column() + 1, index.row() + 1); });
}

Grid::~Grid() = default;

// ---- size ----

void Grid::setMaxCols(int cols)
{
    const int old = maxCols();
    m_model->setMaxCols(cols);
    // Sized from what the model reports after the change and not from the argument, so that the
    // index col - 1 is valid for every column up to maxCols().
    m_colChars.resize(size_t(maxCols()), 9.0);
    m_hiddenCols.resize(size_t(maxCols()), 0);
    // Columns that were there before keep their width: going from 5 to 8 columns applies the
    // starting width to 6, 7 and 8. When the number shrinks the loop does not run.
    for (int c = old + 1; c <= maxCols(); ++c)
        applyColWidth(c);
    if (m_activeCol > maxCols())
        setActiveCell(maxCols(), m_activeRow);
    syncFrozenView();
}

void Grid::setMaxRows(int rows)
{
    m_model->setMaxRows(rows);
    // New rows start shown. isRowHidden and syncFrozenView index this by row - 1, so it has to be
    // as long as the model has rows.
    m_hiddenRows.resize(size_t(maxRows()), 0);
    if (m_activeRow > maxRows())
        setActiveCell(m_activeCol, maxRows());
    refreshEditor();
}

// With virtual mode on, fillVisibleRows asks the model before each paint to have the rows on
// screen filled.
void Grid::setVirtualMode(bool on)
{
    m_model->setVirtual(on);
}

void Grid::setRowSource(GridModel::RowSource source)
{
    m_model->setRowSource(std::move(source));
}

// ---- active cell ----

void Grid::setActiveCell(int col, int row)
{
    // A target outside the grid is ignored, so the key handling can pass on a step that found no
    // shown cell (0) without a test of its own.
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    if (col == m_activeCol && row == m_activeRow) {
        // Made current again: the cell is entered afresh, its whole text selected, and a block selected
        // before shrinks to the cell.
        selectionModel()->select(cellIndex(col, row), QItemSelectionModel::ClearAndSelect);
        refreshEditor();
        selectAllText();
    } else {
        // The selection model calls currentChanged before this returns, so the old cell has been
        // left and the new one entered by then.
        selectionModel()->setCurrentIndex(cellIndex(col, row), QItemSelectionModel::ClearAndSelect);
    }
    // currentChanged scrolls too, but it does not run when the cell was current already, for
    // instance after the user scrolled away from it.
    ensureCellVisible(col, row);
}

void Grid::ensureCellVisible(int col, int row)
{
    // The main view hides the frozen columns, and QTableView::scrollTo does nothing for a hidden
    // index; those cells take the way below.
    if (col > m_frozenCols && !isColHidden(col)) {
        scrollTo(cellIndex(col, row));
        return;
    }
    // A frozen column never scrolls sideways: bring the row into view in whatever column is shown.
    const int shownCol = columnAt(0);
    // columnAt gives -1 when the main view shows no column at its left edge; then there is nothing
    // to scroll by.
    if (shownCol >= 0)
        scrollTo(m_model->index(row - 1, shownCol));
}

// Runs for every move of the active cell, by key, mouse or program. The order is fixed: leave the
// old cell, switch the active position, report the move, enter the new cell.
void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const int col = current.isValid() ? current.column() + 1 : 0;
    const int row = current.isValid() ? current.row() + 1 : 0;
    // An invalid index counts as column 0, row 0, which stands for no active cell.
    if (col == m_activeCol && row == m_activeRow)
        return;
    const int oldCol = m_activeCol;
    const int oldRow = m_activeRow;
    // Must come before the two assignments below: finishEdit takes the cell to store into from
    // m_activeCol and m_activeRow.
    leaveCell(true);
    m_activeCol = col;
    m_activeRow = row;
    // The old column is 0 when no cell was active before, and then there is no cell to notify.
    if (oldCol > 0)
        m_model->notifyCell(oldCol, oldRow);
    // Sent between leaving and entering, so a handler can still change the new cell's format or
    // text before enterCell reads them.
    emit activeCellMoved(oldCol, oldRow, col, row);
    enterCell(true);
    if (col > 0) {
        ensureCellVisible(col, row);
        viewport()->update();
        if (m_frozen)
            m_frozen->viewport()->update();
    }
}

// Whether the line editor may open on the cell. The range is tested before the style is asked for,
// so column or row 0 simply gives false.
bool Grid::canEditCell(int col, int row) const
{
    if (!m_editable || col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return false;
    const CellStyle s = cellStyle(col, row);
    return isTextKind(s.kind) && !s.locked && !isRowHidden(row) && !isColHidden(col);
}

// Wider than canEditCell: checks, buttons and combos count as well, and a grid that is not
// editable still has navigable cells.
bool Grid::isNavigable(int col, int row) const
{
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows() || isRowHidden(row) || isColHidden(col))
        return false;
    const CellStyle s = cellStyle(col, row);
    return !s.locked && s.kind != CellKind::Label && s.kind != CellKind::Picture;
}

// Brings the editor into line with the active cell: hides it when the cell cannot be edited,
// otherwise loads the cell's style, colour and text and places it.
void Grid::enterCell(bool)
{
    // Read first, because hiding the editor or moving it to another parent takes the focus away
    // from it.
    const bool focusInside = hasFocus() || m_editor->hasFocus();
    if (!canEditCell(m_activeCol, m_activeRow)) {
        if (m_editor->isVisible()) {
            // When a widget with the focus is hidden, Qt passes the focus to the next one in the
            // tab order, so the grid claims it before the editor goes.
            if (focusInside)
                setFocus(Qt::OtherFocusReason);
            m_editor->hide();
        }
        m_editing = false;
        return;
    }
    const CellStyle s = cellStyle(m_activeCol, m_activeRow);
    m_editor->configure(s, font());
    QPalette p = m_editor->palette();
    // The cell's own background wins; without one the editor takes the colour of the row.
    p.setColor(QPalette::Base, s.background.isValid() ? s.background : m_model->rowColor(m_activeRow));
    p.setColor(QPalette::Text, Qt::black);
    m_editor->setPalette(p);
    // Kept as raw text, not in the form the editor shows: finishEdit compares with it to detect a
    // change, and Escape puts it back.
    m_textAtEntry = m_model->rawText(m_activeCol, m_activeRow);
    m_editor->setCellText(editTextFor(m_activeCol, m_activeRow));
    // Must be set before placeEditor, which returns at once while no cell is being edited.
    m_editing = true;
    placeEditor();
    if (focusInside) {
        // The flag keeps eventFilter from reporting focusGained for a focus move that stays within
        // the grid.
        QScopedValueRollback internal(m_internalFocus, true);
        m_editor->setFocus(Qt::OtherFocusReason);
    }
    // Entering a cell selects its whole text, so that typing replaces it.
    m_editor->selectAll();
    emit editModeChanged(m_activeCol, m_activeRow, true);
}

// Ends the edit for good, unlike commitEdit, which stores the text and leaves the editor open.
void Grid::leaveCell(bool)
{
    if (!m_editing)
        return;
    // Copied because the handlers of the signals below may move the active cell, and both signals
    // must name the cell that was left.
    const int col = m_activeCol;
    const int row = m_activeRow;
    const bool changed = finishEdit();
    // Cleared before the signals go out, so that a handler that moves on or commits finds this
    // edit over and does not finish it twice.
    m_editing = false;
    emit editModeChanged(col, row, false);
    if (changed)
        emit changedCellLeft(col, row);
}

// Fits the typed text to the cell's rules, stores the result and returns whether it differs from
// the text at entry. m_editing stays on, so the cell can go on being edited; commitEdit relies on
// that.
bool Grid::finishEdit()
{
    if (!m_editing)
        return false;
    const int col = m_activeCol;
    const int row = m_activeRow;
    const CellStyle s = cellStyle(col, row);
    QString raw = m_model->rawText(col, row);
    // Text that is still as it was at entry is not fitted again, so walking through a cell neither
    // alters nor refuses a value the program put there.
    if (raw != m_textAtEntry) {
        const CellValue value = fitCellValue(s, raw);
        if (value.fit != CellFit::Rejected) {
            raw = value.text;
        } else {
            // No partial or impossible date is ever kept; any other value the cell cannot take gives way
            // to what the cell held. Either way the user hears it.
            platform::beep();
            emit inputRejected(col, row);
            // A number cell entered with 5 and then refused goes back to 5 and counts as
            // unchanged; a date cell entered with a date and then refused is emptied, which is a
            // change.
            raw = s.kind == CellKind::Date ? QString() : m_textAtEntry;
        }
    }
    m_model->setRawText(col, row, raw);
    const bool changed = raw != m_textAtEntry;
    // The stored text is the new starting point: a second commit without further typing returns
    // false, and Escape goes back to this text.
    m_textAtEntry = raw;
    // The stored form can differ from what was typed, for instance in its decimals. Equal text is
    // left alone, so cursor and selection stay where they are.
    if (m_editor->text() != editTextFor(col, row))
        m_editor->setCellText(editTextFor(col, row));
    return changed;
}

// Used when the focus leaves and before rows are inserted, deleted or sorted. The editor stays on
// the cell and no editModeChanged is sent.
void Grid::commitEdit()
{
    if (finishEdit())
        emit changedCellLeft(m_activeCol, m_activeRow);
}

// To be called after the program changed the text, format or visibility of cells that may include
// the active one; otherwise the editor goes on showing the old state.
void Grid::refreshEditor()
{
    if (m_activeCol < 1)
        return;
    // The cell's kind, lock or visibility may have changed: enter it again if editing starts or stops.
    if (m_editing != canEditCell(m_activeCol, m_activeRow)) {
        enterCell(false);
        return;
    }
    if (!m_editing)
        return;
    m_editor->configure(cellStyle(m_activeCol, m_activeRow), font());
    // What the model holds now becomes the text at entry, so a value set by the program is not
    // reported as a user's change when the cell is left.
    m_textAtEntry = m_model->rawText(m_activeCol, m_activeRow);
    const QString text = editTextFor(m_activeCol, m_activeRow);
    // With the same text nothing is reset, so a refresh in the middle of typing does not move the
    // cursor.
    if (m_editor->text() != text) {
        m_editor->setCellText(text);
        m_editor->selectAll();
    }
}

// A number appears in the editor with the cell's decimals while the model keeps its raw text.
// Comparisons with the editor's text therefore go through this form. An empty number stays empty
// and is not formatted.
QString Grid::editTextFor(int col, int row) const
{
    const CellStyle s = cellStyle(col, row);
    const QString raw = m_model->rawText(col, row);
    if (s.kind == CellKind::Number && !raw.isEmpty())
        return storage::formatNumber(raw, storage::screenNumberFormat(s.decimals, false));
    return raw;
}

void Grid::onEditorTextEdited(const QString &text)
{
    if (!m_editing)
        return;
    const CellStyle s = cellStyle(m_activeCol, m_activeRow);
    // The model gets the normalized number at each keystroke; the cell's limits and decimals wait
    // for finishEdit, since a half-typed value may not meet them yet.
    const QString raw = s.kind == CellKind::Number ? storage::normalizeNumberText(text).text : text;
    // The editor already shows the text; only the model is brought up to date.
    m_model->setRawText(m_activeCol, m_activeRow, raw);
    // Typing brings the cell back on screen if it was scrolled out of view.
    ensureCellVisible(m_activeCol, m_activeRow);
    emit textChanged(m_activeCol, m_activeRow);
}

// Called after whatever can move or resize the cell, such as scrolling, new widths or heights, and
// freezing, because the editor is a separate widget and does not follow by itself.
void Grid::placeEditor()
{
    if (!m_editing) {
        return;
    }
    const QModelIndex index = cellIndex(m_activeCol, m_activeRow);
    QWidget *host = viewport();
    QRect rect;
    // The main view hides the frozen columns, so both the rectangle and the parent widget have to
    // come from the frozen view.
    if (m_frozen && m_activeCol <= m_frozenCols) {
        host = m_frozen->viewport();
        rect = m_frozen->visualRect(index);
    } else {
        rect = visualRect(index);
    }
    // setParent hides a widget and costs it the focus. The focus state is therefore read before,
    // and the editor is shown again before it gets the focus back, which a hidden widget cannot
    // take.
    if (m_editor->parentWidget() != host) {
        const bool hadFocus = m_editor->hasFocus();
        m_editor->setParent(host);
        m_editor->installEventFilter(this);
        if (hadFocus) {
            m_editor->show();
            QScopedValueRollback internal(m_internalFocus, true);
            m_editor->setFocus(Qt::OtherFocusReason);
        }
    }
    // Leave the grid line and the active frame visible around the editor, and as much room for the text
    // as the painted cell gives it.
    m_editor->setGeometry(rect.adjusted(1, 1, -1, -1));
    m_editor->show();
}

// ---- formats ----

void Grid::setCellFormat(int col, int row, const CellFormat &format)
{
    // The refresh opens or closes the editor when the new kind or lock of the active cell calls
    // for it.
    m_model->setFormat(col, row, format);
    refreshEditor();
}

// The limit counts CP932 bytes, in which a full-width character takes two: 10 bytes hold ten Latin
// letters or five kanji. A negative limit becomes 0.
void Grid::setTextCell(int col, int row, int maxBytes)
{
    CellFormat f;
    f.kind = CellKind::Text;
    f.maxBytes = qMax(0, maxBytes);
    setCellFormat(col, row, f);
}

void Grid::setNumberCell(int col, int row, int decimals, bool thousands, double minimum, double maximum)
{
    CellFormat f;
    f.kind = CellKind::Number;
    // Values outside 0 to 4 are pulled to the nearer end, so 7 decimals become 4.
    f.decimals = qBound(0, decimals, 4);
    f.thousands = thousands;
    // A caller can narrow the general number range but not widen it.
    f.minimum = qMax(minimum, kNumberMinimum);
    f.maximum = qMin(maximum, kNumberMaximum);
    setCellFormat(col, row, f);
}

void Grid::setDateCell(int col, int row, int minDate, int maxDate)
{
    CellFormat f;
    f.kind = CellKind::Date;
    f.minDate = minDate;
    f.maxDate = maxDate;
    setCellFormat(col, row, f);
}

void Grid::setCheckCell(int col, int row)
{
    CellFormat f;
    f.kind = CellKind::Check;
    setCellFormat(col, row, f);
}

void Grid::setButtonCell(int col, int row, const QString &caption)
{
    CellFormat f;
    f.kind = CellKind::Button;
    f.caption = caption;
    setCellFormat(col, row, f);
}

void Grid::setPictureCell(int col, int row)
{
    CellFormat f;
    f.kind = CellKind::Picture;
    setCellFormat(col, row, f);
}

void Grid::setLabelCell(int col, int row)
{
    CellFormat f;
    f.kind = CellKind::Label;
    setCellFormat(col, row, f);
}

// The cell stores the chosen entry as text and not its position, so with another list the same
// text can get another index, or 0.
void Grid::setComboCell(int col, int row, const QStringList &entries)
{
    CellFormat f;
    f.kind = CellKind::Combo;
    f.entries = entries;
    setCellFormat(col, row, f);
}

// Counts from 1. Text that is not in the list gives 0, like an empty cell, because indexOf returns
// -1 for it.
int Grid::comboIndex(int col, int row) const
{
    const QString raw = m_model->rawText(col, row);
    return raw.isEmpty() ? 0 : int(comboEntries(col, row).indexOf(raw)) + 1;
}

// The program's way to choose: no signal is sent, and an index outside the list empties the cell.
void Grid::setComboIndex(int col, int row, int index)
{
    const QStringList entries = comboEntries(col, row);
    m_model->setRawText(col, row, index >= 1 && index <= entries.size() ? entries.at(index - 1) : QString());
}

// The user's way to choose, from the popup or by key; it reports the change with textChanged and
// comboChosen.
void Grid::chooseComboEntry(int col, int row, int index)
{
    const CellStyle s = cellStyle(col, row);
    // Tested here again because the cell may have been locked or given another list while the
    // popup was open.
    if (s.kind != CellKind::Combo || s.locked || index < 1 || index > s.entries.size())
        return;
    const QString &entry = s.entries.at(index - 1);
    // Choosing the entry the cell holds already is no change and sends no signal.
    if (m_model->rawText(col, row) == entry)
        return;
    m_model->setRawText(col, row, entry);
    emit textChanged(col, row);
    emit comboChosen(col, row, index);
}

void Grid::openComboList()
{
    const int col = m_activeCol;
    const int row = m_activeRow;
    const CellStyle s = cellStyle(col, row);
    if (s.kind != CellKind::Combo || s.locked || s.entries.isEmpty())
        return;
    if (!m_comboPopup)
        m_comboPopup = new ComboPopup(this);
    // Scrolled first, since visualRect below gives the place of the cell at this moment.
    ensureCellVisible(col, row);
    const bool frozen = m_frozen && col <= m_frozenCols;
    QAbstractItemView *view = frozen ? static_cast<QAbstractItemView *>(m_frozen) : this;
    // The rectangle is relative to the viewport of the view that shows the cell; the popup needs
    // it in screen coordinates.
    const QRect cell = view->visualRect(cellIndex(col, row));
    m_comboPopup->openFor(col, row, QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

// Null while the list is closed, so the result also tells whether it is open.
QWidget *Grid::comboList() const
{
    return m_comboPopup && m_comboPopup->isVisible() ? m_comboPopup : nullptr;
}

// Asked before defaultKey, so that Shift with Up or Down changes the entry instead of moving the
// active cell. True means that the key is used up, even if the entry stayed the same.
bool Grid::comboKey(const GridKeyEvent &key, const QString &typed)
{
    const int col = m_activeCol;
    const int row = m_activeRow;
    const CellStyle s = cellStyle(col, row);
    if (s.kind != CellKind::Combo || s.locked || !m_editable)
        return false;
    const bool alt = key.modifiers & Qt::AltModifier;
    if (key.key == Qt::Key_F4 || (alt && (key.key == Qt::Key_Down || key.key == Qt::Key_Up))) {
        openComboList();
        return true;
    }
    if (key.shift() && !key.ctrl() && (key.key == Qt::Key_Up || key.key == Qt::Key_Down)) {
        const int current = comboIndex(col, row);
        // The step stops at both ends of the list. With nothing chosen (0) both keys pick entry 1;
        // in an empty list Down gives 0, which chooseComboEntry ignores.
        const int next = key.key == Qt::Key_Up ? qMax(1, current - 1) : qMin(int(s.entries.size()), current + 1);
        chooseComboEntry(col, row, next);
        return true;
    }
    if (!typed.isEmpty() && typed.at(0).isPrint() && !key.ctrl() && !alt) {
        // The next entry after the present one that starts with the typed character, from the top again.
        const int count = int(s.entries.size());
        const int current = comboIndex(col, row);
        for (int step = 1; step <= count; ++step) {
            // With 5 entries and entry 2 chosen, the steps visit 3, 4, 5, 1 and then 2; with
            // nothing chosen they start at 1.
            const int index = (current + step - 1) % count + 1;
            if (s.entries.at(index - 1).startsWith(typed, Qt::CaseInsensitive)) {
                chooseComboEntry(col, row, index);
                return true;
            }
        }
        // A character that no entry starts with is still taken, so a space on a combo cell does
        // not go on to defaultKey and open the list.
        return true;
    }
    return false;
}

void Grid::setImeOn(int col, int row, bool on)
{
    CellFormat f;
    f.imeOn = on;
    setCellFormat(col, row, f);
}

void Grid::setLocked(int col, int row, bool locked)
{
    CellFormat f;
    f.locked = locked;
    setCellFormat(col, row, f);
}

void Grid::setBackground(int col, int row, const QColor &color)
{
    CellFormat f;
    f.background = color;
    setCellFormat(col, row, f);
}

void Grid::setButtonColor(int col, int row, const QColor &color)
{
    CellFormat f;
    f.buttonColor = color;
    setCellFormat(col, row, f);
}

void Grid::setColBold(int col, bool bold)
{
    CellFormat f;
    f.bold = bold;
    setCellFormat(col, -1, f);
}

void Grid::setRowColors(const QColor &odd, const QColor &even)
{
    m_model->setRowColors(odd, even);
}

// A frozen view made later copies this palette in its constructor, so the colour can be set before
// or after freezing.
void Grid::setOutsideColor(const QColor &color)
{
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
    if (m_frozen)
        m_frozen->viewport()->setPalette(p);
}

QColor Grid::outsideColor() const
{
    return viewport()->palette().color(QPalette::Base);
}

// ---- content ----

QString Grid::text(int col, int row) const
{
    // Column 0 and row 0 address the headings; the other cells give the text as displayed, which
    // can differ from the raw text.
    if (row == 0 || col == 0)
        return m_model->heading(col, row);
    return m_model->displayText(col, row);
}

// The program's way to write a cell: it also writes locked and hidden cells, neither beeps nor
// sends textChanged, and leaves the outcome to the caller. A refused text leaves the cell as it
// was.
CellFit Grid::setText(int col, int row, const QString &text)
{
    if (row == 0 || col == 0) {
        m_model->setHeading(col, row, text);
        return CellFit::Fits;
    }
    const CellValue value = fitCellValue(cellStyle(col, row), text);
    if (value.fit != CellFit::Rejected) {
        m_model->setRawText(col, row, value.text);
        if (col == m_activeCol && row == m_activeRow)
            refreshEditor();
    }
    return value.fit;
}

int Grid::dateValue(int col, int row) const
{
    return cellDateValue(m_model->rawText(col, row));
}

// Both corners belong to the block, and a block that starts at column or row 0 takes the headings
// along.
QString Grid::clip(int col, int row, int col2, int row2) const
{
    QString out;
    for (int r = row; r <= row2; ++r) {
        QStringList cells;
        for (int c = col; c <= col2; ++c)
            cells.append(text(c, r));
        out += storage::joinClip(cells, storage::ClipForm::Row);
    }
    return out;
}

CellFit Grid::setClip(int col, int row, int col2, int row2, const QString &clipText)
{
    // A reversed block contains no cells, so nothing is written and nothing counts as cut.
    if (col2 < col || row2 < row)
        return CellFit::Fits;
    const int columns = col2 - col + 1;
    const int rows = row2 - row + 1;
    const storage::ClipCells cells = storage::splitClip(clipText, storage::ClipForm::Grid, columns * rows, columns);
    // The earlier state is kept and restored below: inside setRedraw(false) notification is off
    // already and must stay off afterwards.
    const bool notify = m_model->notifies();
    m_model->setNotify(false);
    CellFit worst = CellFit::Fits;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The cells come row after row: in a block 3 columns wide, row 1 and column 2 counted
            // from 0 are found at 1 * 3 + 2 = 5.
            const CellFit fit = setText(col + c, row + r, cells.cells.at(r * columns + c));
            // Unlike a plain setText, a refused value empties its cell, so that no old text
            // remains among the new.
            if (fit == CellFit::Rejected)
                setText(col + c, row + r, QString());
            // CellFit is ordered from good to bad, so the largest value met is the worst outcome.
            worst = std::max(worst, fit);
        }
    }
    m_model->setNotify(notify);
    if (notify)
        viewport()->update();
    return worst;
}

// ---- state ----

void Grid::setRowHidden(int row, bool hidden)
{
    if (row < 1 || row > maxRows())
        return;
    // The grid keeps its own flags beside those of the view, so that a frozen view made later can
    // be given the same hidden rows.
    m_hiddenRows[size_t(row - 1)] = hidden;
    // The base class counts rows from 0, the grid's method of the same name from 1; the qualified
    // name picks the right one.
    QTableView::setRowHidden(row - 1, hidden);
    if (m_frozen)
        m_frozen->setRowHidden(row - 1, hidden);
    // Hiding the row of the active cell takes the editor away, and showing it brings the editor
    // back.
    if (row == m_activeRow)
        refreshEditor();
}

bool Grid::isRowHidden(int row) const
{
    return row >= 1 && row <= maxRows() && m_hiddenRows[size_t(row - 1)];
}

void Grid::setColHidden(int col, bool hidden)
{
    // Laying the grid out again walks every column: only a change is worth it (the list applies its 76
    // columns on every load).
    if (col < 1 || col > maxCols() || m_hiddenCols[size_t(col - 1)] == hidden)
        return;
    // Set before the call below, which hides and shows the columns by these flags.
    m_hiddenCols[size_t(col - 1)] = hidden;
    syncFrozenView();
    if (col == m_activeCol)
        refreshEditor();
}

bool Grid::isColHidden(int col) const
{
    return col >= 1 && col <= maxCols() && m_hiddenCols[size_t(col - 1)];
}

// A hidden column counts too: with 3 frozen columns and column 2 hidden, columns 1 and 3 are shown
// frozen. Zero removes the frozen view.
void Grid::setFrozenCols(int cols)
{
    m_frozenCols = qBound(0, cols, maxCols());
    syncFrozenView();
}

void Grid::setEditable(bool on)
{
    m_editable = on;
    if (!on) {
        // The text being typed is stored under the cell's rules before the editor disappears.
        leaveCell(false);
        m_editor->hide();
    } else {
        enterCell(false);
    }
}

// Builds, updates or removes the frozen view to match m_frozenCols, and sets the visibility of the
// columns in both views from m_hiddenCols.
void Grid::syncFrozenView()
{
    // Hiding and resizing columns makes the headings send sectionResized; without the flag
    // onSectionResized would take that for a user's drag and overwrite the widths in m_colChars.
    QScopedValueRollback guard(m_settingWidth, true);
    if (m_frozenCols == 0) {
        if (m_frozen) {
            // Qt deletes the children together with their parent, so the editor has to move out
            // before the frozen view is deleted. placeEditor shows it again at the end.
            const bool editorInside = m_editor->parentWidget() == m_frozen->viewport();
            if (editorInside)
                m_editor->setParent(viewport());
            delete m_frozen;
            m_frozen = nullptr;
            // Undoes the fixed width that updateGeometries gave the row heading to make room for
            // the frozen columns.
            verticalHeader()->setMinimumWidth(0);
            verticalHeader()->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        verticalHeader()->setVisible(m_rowHeadersShown);
        // Columns that were frozen until now are hidden in the main view and come back here,
        // unless they are hidden on their own account.
        for (int c = 1; c <= maxCols(); ++c)
            QTableView::setColumnHidden(c - 1, m_hiddenCols[size_t(c - 1)]);
        updateGeometries();
        placeEditor();
        return;
    }
    if (!m_frozen) {
        m_frozen = new FrozenView(this);
        for (int r = 1; r <= maxRows(); ++r)
            if (m_hiddenRows[size_t(r - 1)])
                m_frozen->setRowHidden(r - 1, true);
        const int defaultHeight = verticalHeader()->defaultSectionSize();
        // A hidden row reports size 0, which must not be copied as its height.
        for (int r = 0; r < maxRows(); ++r)
            if (verticalHeader()->sectionSize(r) != defaultHeight && !isRowHidden(r + 1))
                m_frozen->setRowHeight(r, verticalHeader()->sectionSize(r));
        m_frozen->horizontalHeader()->setVisible(!horizontalHeader()->isHidden());
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::onSectionResized);
        // The two scroll bars drive each other. The exchange ends by itself, because a scroll bar
        // sends valueChanged only when its value really changes.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { emit cellDoubleClicked(index.column() + 1, index.row() + 1); });
        m_frozen->show();
    }
    // The main view's row heading column stays as the space the frozen view covers.
    verticalHeader()->setVisible(true);
    m_frozen->verticalHeader()->setVisible(m_rowHeadersShown);
    for (int c = 1; c <= maxCols(); ++c) {
        const bool hidden = m_hiddenCols[size_t(c - 1)];
        // A shown column appears in exactly one of the views: with 2 frozen columns, 1 and 2 in
        // the frozen view and those from 3 on in the main view.
        QTableView::setColumnHidden(c - 1, hidden || c <= m_frozenCols);
        m_frozen->setColumnHidden(c - 1, hidden || c > m_frozenCols);
        m_frozen->setColumnWidth(c - 1, charsToPixels(m_colChars[size_t(c - 1)]));
    }
    // The connections carry later scrolling only, so the present position is handed over once
    // here.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    updateGeometries();
    placeEditor();
}

// Makes room for the frozen columns left of the main viewport and lays the frozen view over that
// room.
void Grid::updateGeometries()
{
    int frozenWidth = 0;
    if (m_frozen) {
        if (m_rowHeadersShown)
            frozenWidth += m_frozen->verticalHeader()->sizeHint().width();
        for (int c = 1; c <= m_frozenCols; ++c)
            if (!isColHidden(c))
                frozenWidth += m_frozen->columnWidth(c - 1);
        // Must be set before the base call, which places the viewport beside the heading. A row
        // heading of 40 pixels and frozen columns of 70 and 50 give 160.
        verticalHeader()->setFixedWidth(frozenWidth);
    }
    QTableView::updateGeometries();
    if (m_frozen) {
        const QRect vp = viewport()->geometry();
        // Without column headings the frozen view starts level with the first row.
        const int top = !horizontalHeader()->isHidden() ? horizontalHeader()->geometry().top() : vp.top();
        m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        // The right edge of the frozen view meets the left edge of the main viewport. The 1 is
        // added because QRect::bottom() still belongs to the rectangle.
        m_frozen->setGeometry(vp.left() - frozenWidth, top, frozenWidth, vp.bottom() - top + 1);
        m_frozen->raise();
    }
    placeEditor();
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeEditor();
}

void Grid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

void Grid::paintEvent(QPaintEvent *event)
{
    fillVisibleRows();
    QTableView::paintEvent(event);
}

// Asks the model for the rows on screen in virtual mode, so rows never scrolled to need not be
// filled by painting.
void Grid::fillVisibleRows()
{
    if (!m_model->isVirtual() || maxRows() == 0)
        return;
    // rowAt counts from 0 and gives -1 where there is no row. At the top that means nothing is
    // shown; at the bottom it means the rows end above the edge, and the last row is taken.
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return;
    if (last < 0)
        last = maxRows() - 1;
    m_model->ensureFilled(first + 1, last + 1);
}

// ---- look ----

double Grid::charWidthPixels() const
{
    return QFontMetricsF(font()).horizontalAdvance(u'0');
}

// Like a spreadsheet's column unit: the advance of "0" per character plus a fixed padding, so that a
// column of n characters shows n digits between the cell margins.
int Grid::charsToPixels(double chars) const
{
    return qMax(1, qRound(chars * charWidthPixels()) + kColumnPadding);
}

// The reverse of charsToPixels. A column narrower than the padding counts as 0 characters, not as
// a negative width.
double Grid::pixelsToChars(int pixels) const
{
    return qMax(0.0, (pixels - kColumnPadding) / charWidthPixels());
}

int Grid::pointsToPixels(double points)
{
    return qRound(points * kTwipsPerPoint / double(platform::kTwipsPerPixel));
}

// m_colChars holds the width that counts; the pixels of both views are worked out from it. The
// flag keeps the rounded pixels from being written back as a new width.
void Grid::applyColWidth(int col)
{
    QScopedValueRollback guard(m_settingWidth, true);
    const int px = charsToPixels(m_colChars[size_t(col - 1)]);
    QTableView::setColumnWidth(col - 1, px);
    if (m_frozen)
        m_frozen->setColumnWidth(col - 1, px);
}

void Grid::setColWidth(int col, double chars)
{
    // Column 0 is the row heading and -1 stands for all columns; other numbers outside the grid
    // are ignored.
    if (col == 0) {
        verticalHeader()->setFixedWidth(charsToPixels(chars));
        return;
    }
    if (col == -1) {
        for (int c = 1; c <= maxCols(); ++c)
            setColWidth(c, chars);
        return;
    }
    if (col < 1 || col > maxCols())
        return;
    m_colChars[size_t(col - 1)] = qMax(0.0, chars);
    applyColWidth(col);
    // The width of a frozen column also decides where the main viewport begins, so the layout has
    // to be done again.
    if (m_frozen && col <= m_frozenCols)
        updateGeometries();
    placeEditor();
}

double Grid::colWidth(int col) const
{
    if (col < 1 || col > maxCols())
        return 0;
    return m_colChars[size_t(col - 1)];
}

// Takes over a width the user dragged in the heading of either view and gives it to both.
void Grid::onSectionResized(int logicalIndex, int, int newSize)
{
    if (m_settingWidth)
        return;
    const int col = logicalIndex + 1;
    // Hiding a column is reported as size 0. Storing that would lose the width the column needs
    // when it is shown again.
    if (col < 1 || col > maxCols() || newSize == 0)
        return;
    m_colChars[size_t(col - 1)] = pixelsToChars(newSize);
    {
        QScopedValueRollback guard(m_settingWidth, true);
        QTableView::setColumnWidth(logicalIndex, newSize);
        if (m_frozen)
            m_frozen->setColumnWidth(logicalIndex, newSize);
    }
    if (m_frozen && col <= m_frozenCols)
        updateGeometries();
    placeEditor();
    // Reports only the user's resizing, since widths set by the program return at the top while
    // m_settingWidth is on.
    emit colWidthChanged(col);
}

void Grid::setRowHeight(int row, double points)
{
    const int px = qMax(1, pointsToPixels(points));
    // Row 0 is the column heading and -1 stands for all rows, the default for new ones included.
    if (row == 0) {
        horizontalHeader()->setFixedHeight(px);
        if (m_frozen)
            m_frozen->horizontalHeader()->setFixedHeight(px);
        updateGeometries();
    } else if (row == -1) {
        verticalHeader()->setDefaultSectionSize(px);
        if (m_frozen)
            m_frozen->verticalHeader()->setDefaultSectionSize(px);
        for (int r = 0; r < maxRows(); ++r)
            if (verticalHeader()->sectionSize(r) != px && !isRowHidden(r + 1))
                QTableView::setRowHeight(r, px);
    } else if (row >= 1 && row <= maxRows()) {
        // The frozen view needs no call here: the row heading's sectionResized, connected in the
        // constructor, passes the height on.
        QTableView::setRowHeight(row - 1, px);
    }
    placeEditor();
}

// Hidden rows and a hidden heading have height 0. The points come from whole pixels, so the result
// can differ a little from the height that was set.
double Grid::rowHeight(int row) const
{
    int px = 0;
    if (row == 0)
        px = !horizontalHeader()->isHidden() ? horizontalHeader()->height() : 0;
    else if (row >= 1 && row <= maxRows())
        px = isRowHidden(row) ? 0 : QTableView::rowHeight(row - 1);
    return platform::twipsFromPixels(px) / double(kTwipsPerPoint);
}

int Grid::innerHeightTwips() const
{
    return platform::twipsFromPixels(height() - 2 * frameWidth());
}

void Grid::setColHeadersShown(bool shown)
{
    horizontalHeader()->setVisible(shown);
    if (m_frozen)
        m_frozen->horizontalHeader()->setVisible(shown);
    // The frozen view reaches up to the top of the column heading, so it has to be placed again.
    updateGeometries();
}

void Grid::setRowHeadersShown(bool shown)
{
    // Remembered separately, because with frozen columns the main view's row heading stays visible
    // as mere space and does not tell.
    m_rowHeadersShown = shown;
    if (m_frozen)
        m_frozen->verticalHeader()->setVisible(shown);
    else
        verticalHeader()->setVisible(shown);
    updateGeometries();
}

// ---- editing ----

bool Grid::isEditing() const
{
    return m_editing;
}

QLineEdit *Grid::editor() const
{
    return m_editor;
}

namespace {

// The selection methods below count in CP932 bytes, QLineEdit in characters. For a Latin letter
// followed by a kanji, 2 characters are 3 bytes.
int bytesBefore(const QString &text, int chars)
{
    return int(storage::cp932::byteLength(QStringView(text).left(qBound(0, chars, int(text.size())))));
}

// The way back from bytes to characters. An offset in the middle of a two-byte character moves
// behind it: in a text of two kanji, byte 1 gives 1 and byte 3 gives 2. Zero or less gives the
// start, too much gives the end.
int charsForBytes(const QString &text, int bytes)
{
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (used >= bytes)
            return i;
        used += int(storage::cp932::byteLength(QStringView(text).mid(i, 1)));
    }
    return int(text.size());
}

} // namespace

int Grid::selStart() const
{
    if (!m_editing)
        return 0;
    // Without a selection the cursor position is the start.
    const int start = m_editor->hasSelectedText() ? m_editor->selectionStart() : m_editor->cursorPosition();
    return bytesBefore(m_editor->text(), start);
}

// Moving the cursor drops the selection, so the start has to be set before the length.
void Grid::setSelStart(int bytes)
{
    if (m_editing)
        m_editor->setCursorPosition(charsForBytes(m_editor->text(), bytes));
}

int Grid::selLength() const
{
    if (!m_editing || !m_editor->hasSelectedText())
        return 0;
    const QString t = m_editor->text();
    const int start = m_editor->selectionStart();
    return bytesBefore(t, start + int(m_editor->selectedText().size())) - bytesBefore(t, start);
}

void Grid::setSelLength(int bytes)
{
    if (!m_editing)
        return;
    const QString t = m_editor->text();
    const int start = m_editor->hasSelectedText() ? m_editor->selectionStart() : m_editor->cursorPosition();
    // The end is counted in bytes from the start of the text: behind one kanji (2 bytes) a length
    // of 2 reaches byte 4, which is the end of the second kanji. A negative length selects
    // nothing.
    const int end = charsForBytes(t, bytesBefore(t, start) + qMax(0, bytes));
    m_editor->setSelection(start, end - start);
}

void Grid::selectAllText()
{
    if (m_editing)
        m_editor->selectAll();
}

void Grid::clearActiveCellText()
{
    if (!m_editing)
        return;
    m_editor->setCellText(QString());
    // Called by hand so that the model and the textChanged signal follow as if the user had
    // deleted the text.
    onEditorTextEdited(QString());
}

// Writes one cell on the user's behalf for cut and paste. Unlike setText it passes over locked and
// hidden cells and sends textChanged; it leaves the beep to the caller, who may be writing many
// cells.
CellFit Grid::writeUserText(int col, int row, const QString &input)
{
    const CellStyle s = cellStyle(col, row);
    // A cell passed over counts as fitting, so a paste across locked columns makes no beep for
    // them.
    if (s.locked || isRowHidden(row) || isColHidden(col))
        return CellFit::Fits;
    if (!isTextKind(s.kind) && s.kind != CellKind::Check && s.kind != CellKind::Combo)
        return CellFit::Fits;
    // Under the cell's rules: a text too long is cut to what fits, a number is shown to the cell's
    // decimals, a value of another kind is refused and the cell keeps its text.
    const CellValue value = fitCellValue(s, input);
    if (value.fit == CellFit::Rejected) {
        emit inputRejected(col, row);
        return value.fit;
    }
    if (value.text != m_model->rawText(col, row)) {
        m_model->setRawText(col, row, value.text);
        emit textChanged(col, row);
    }
    return value.fit;
}

void Grid::pasteIntoEditor(const QString &text)
{
    const CellStyle s = cellStyle(m_activeCol, m_activeRow);
    if (s.kind != CellKind::Text || s.maxBytes <= 0) {
        m_editor->paste(); // the editor's rules refuse what the cell cannot hold, with a beep
        return;
    }
    // A text cell takes as much of the paste as its byte limit leaves room for beside the text that
    // stays, cut after a whole character, and says so; it never drops the paste.
    QString kept = m_editor->text();
    if (m_editor->hasSelectedText())
        kept.remove(m_editor->selectionStart(), m_editor->selectedText().size());
    // With a limit of 10 bytes and 6 that stay, 4 are left, enough for two kanji. Text already
    // over the limit leaves 0, not a negative room.
    const qsizetype room = qMax<qsizetype>(0, s.maxBytes - storage::cp932::byteLength(kept));
    const QString fitting = storage::cp932::truncateToBytes(text, room);
    // Inserting an empty text would still delete the selected text, so without room the editor is
    // not touched.
    if (!fitting.isEmpty())
        m_editor->insert(fitting);
    if (fitting.size() < text.size())
        platform::beep();
}

// ---- pictures ----

bool Grid::setPicture(int col, int row, const QString &path, QSize largest)
{
    constexpr int kFastDecodeQuality = 49; // below 50 Qt's JPEG reader takes libjpeg's fast path
    // The column width and row height are multiplied by the device pixel ratio, so the picture
    // keeps its detail on a scaled screen.
    if (largest.isEmpty())
        largest = QSize(QTableView::columnWidth(col - 1), QTableView::rowHeight(row - 1)) * devicePixelRatioF();
    if (largest.isEmpty()) // a hidden cell: a size any screen could show
        largest = QSize(1024, 1024);
    QImage image;
    if (!path.isEmpty()) {
        QImageReader reader(path);
        reader.setAutoTransform(true); // a camera's portrait photo stands upright
        const QSize size = reader.size();
        // Pictures are made smaller but not larger. A format that does not tell its size
        // beforehand is read in full.
        if (size.isValid() && (size.width() > largest.width() || size.height() > largest.height())) {
            // A photo of 4000 by 3000 for a cell of 400 by 400 is read at 400 by 300. A very long,
            // thin picture could come out with a side of 0, which the last step raises to 1.
            reader.setScaledSize(size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
            // Shrinking a photo many times over hides the difference between the exact and the fast JPEG
            // decoding; the fast one saves a good part of the time a customer takes to show.
            reader.setQuality(kFastDecodeQuality);
        }
        image = reader.read();
    }
    const bool loaded = !image.isNull();
    // An empty path or an unreadable picture clears what the cell showed before.
    m_model->setPicture(col, row, loaded ? QPixmap::fromImage(std::move(image)) : QPixmap());
    return loaded;
}

void Grid::clearPicture(int col, int row)
{
    m_model->setPicture(col, row, QPixmap());
}

// ---- rows ----

void Grid::insertRow(int before)
{
    // The cell being edited is left first, with its rules (a partial date is emptied, a number out of
    // range refused), before its text moves with the rows.
    commitEdit();
    if (m_fixedRowCount) {
        m_model->insertBlankRow(before, true);
    } else {
        m_model->insertBlankRow(before, false);
        // The hidden flags of the rows from the new one on move down with them: a row inserted
        // before row 3 gets its flag at index 2.
        m_hiddenRows.insert(m_hiddenRows.begin() + before - 1, 0);
    }
    refreshEditor();
}

// The edit is stored first, so its text belongs to the row it was typed in; the refresh then shows
// what has come to stand in the active cell.
void Grid::deleteRow(int row)
{
    commitEdit();
    m_model->deleteRowAndAppendBlank(row);
    refreshEditor();
}

// Sorts the part of the rows that lies within the block's columns; cells outside those columns
// stay where they are.
void Grid::sortRows(const GridBlock &block, const SortKey &key1, std::optional<SortKey> key2)
{
    commitEdit();
    const int col = qMax(1, block.col);
    const int col2 = qMin(maxCols(), block.col2);
    const int row = qMax(1, block.row);
    const int row2 = qMin(maxRows(), block.row2);
    // After cutting the block to the grid, fewer than two rows leave nothing to sort.
    if (row2 <= row || col2 < col)
        return;
    QList<SortKey> keys{key1};
    if (key2)
        keys.append(*key2);
    auto compareCells = [this](int c, int a, int b) -> int {
        // The style of the first row's cell decides how both are compared, which expects a sorted
        // column to hold one kind of cell.
        const CellStyle s = cellStyle(c, a);
        const QString ta = m_model->rawText(c, a);
        const QString tb = m_model->rawText(c, b);
        switch (s.kind) {
        case CellKind::Number: {
            // Empty cells come before numbers in ascending order: empty against 5 gives -1, 5
            // against empty gives 1, and two empty cells are equal.
            if (ta.isEmpty() || tb.isEmpty())
                return int(tb.isEmpty()) - int(ta.isEmpty()) == 0 ? 0 : (ta.isEmpty() ? -1 : 1);
            const double va = ta.toDouble();
            const double vb = tb.toDouble();
            return va < vb ? -1 : (va > vb ? 1 : 0);
        }
        case CellKind::Date: {
            const int va = cellDateValue(ta);
            const int vb = cellDateValue(tb);
            return va < vb ? -1 : (va > vb ? 1 : 0);
        }
        case CellKind::Check:
            // Only the text 1 counts as ticked, so an empty check sorts together with an unticked
            // one, ahead of the ticked ones when ascending.
            return int(ta == u"1"_s) - int(tb == u"1"_s);
        default:
            return storage::text::compareJapanese(ta, tb);
        }
    };
    // The row numbers are sorted first while the model stays still, so the comparisons can read
    // rows by number; permuteRows then moves the cells in one step.
    QList<int> order;
    for (int r = row; r <= row2; ++r)
        order.append(r);
    // A stable sort, so rows equal in the keys keep their order and an earlier sort by another
    // column shows through.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const SortKey &k : keys) {
            // A key column may lie outside the block but not outside the grid; a key that does is
            // passed over.
            if (k.col < 1 || k.col > maxCols())
                continue;
            const int c = compareCells(k.col, a, b);
            // The second key is reached only when the first finds the two rows equal.
            if (c != 0)
                return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    m_model->permuteRows(col, col2, row, row2, order);
    refreshEditor();
}

// ---- redraw ----

void Grid::setRedraw(bool on)
{
    // Calls do not nest: after two calls with false, a single true switches drawing on again.
    if (on == m_redraw)
        return;
    m_redraw = on;
    m_model->setNotify(on);
    viewport()->setUpdatesEnabled(on);
    if (m_frozen)
        m_frozen->viewport()->setUpdatesEnabled(on);
    if (on) {
        // What changed in the meantime was not announced, so the whole model is notified at once
        // and the editor takes up the present text.
        m_model->notifyAll();
        refreshEditor();
        viewport()->update();
        if (m_frozen)
            m_frozen->viewport()->update();
    }
}

void Grid::repaintNow()
{
    // repaint draws at once where update would wait for the event loop, so the screen is right
    // before a long task starts.
    viewport()->repaint();
    if (m_frozen)
        m_frozen->viewport()->repaint();
}

// ---- selection and clipboard ----

GridBlock Grid::selectedBlock() const
{
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    // Without a selection the active cell is the block. With no active cell either it is column 0,
    // which copying and cutting test for.
    if (indexes.isEmpty())
        return {m_activeCol, m_activeRow, m_activeCol, m_activeRow};
    // Starts inside out, so that the first cell sets all four edges.
    GridBlock b{INT_MAX, INT_MAX, 0, 0};
    for (const QModelIndex &i : indexes) {
        b.col = qMin(b.col, i.column() + 1);
        b.row = qMin(b.row, i.row() + 1);
        b.col2 = qMax(b.col2, i.column() + 1);
        b.row2 = qMax(b.row2, i.row() + 1);
    }
    return b;
}

void Grid::setSelectedBlock(const GridBlock &block)
{
    const QItemSelection selection(cellIndex(block.col, block.row), cellIndex(block.col2, block.row2));
    // Changes the selection only; the active cell and its edit stay where they are.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void Grid::copyToClipboard()
{
    const GridBlock b = selectedBlock();
    if (b.col < 1)
        return;
    const bool oneCell = b.col == b.col2 && b.row == b.row2;
    // Text marked within a single cell is copied by itself; several cells, or a cell with nothing
    // marked, go out as whole cells.
    if (oneCell && m_editing && m_editor->hasSelectedText()) {
        m_editor->copy();
        return;
    }
    QApplication::clipboard()->setText(clip(b.col, b.row, b.col2, b.row2));
}

void Grid::cutToClipboard()
{
    const GridBlock b = selectedBlock();
    if (b.col < 1)
        return;
    const bool oneCell = b.col == b.col2 && b.row == b.row2;
    if (oneCell && m_editing && m_editor->hasSelectedText()) {
        m_editor->cut();
        return;
    }
    copyToClipboard();
    // Only text, number and date cells are emptied; checks and combos in the block were copied but
    // keep their value.
    for (int r = b.row; r <= b.row2; ++r)
        for (int c = b.col; c <= b.col2; ++c)
            if (isTextKind(cellKind(c, r)))
                writeUserText(c, r, QString());
    // The writes above went to the model, so the editor has to be told if the active cell was
    // among them.
    refreshEditor();
}

void Grid::pasteFromClipboard()
{
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty() || m_activeCol < 1 || !m_editable)
        return;
    // One value copied from a single cell elsewhere arrives with a line end: it is still one value.
    if (text.endsWith(u"\r\n"_s))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    // A single value goes in at the cursor while a cell is being edited, and otherwise replaces
    // what the active cell holds.
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r')) {
        if (m_editing)
            pasteIntoEditor(text);
        else if (writeUserText(m_activeCol, m_activeRow, text) >= CellFit::Cut)
            platform::beep();
        return;
    }
    // The paste starts at the top left of the selection and reaches as far as the text does, even
    // beyond the selected cells.
    const GridBlock target = selectedBlock();
    CellFit worst = CellFit::Fits;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int row = target.row + i;
        // Lines and cells beyond the edge of the grid are dropped and do not count as cut, so they
        // cause no beep.
        if (row > maxRows())
            break;
        const QStringList cells = line.split(u'\t');
        for (int j = 0; j < cells.size(); ++j) {
            const int col = target.col + j;
            if (col > maxCols())
                break;
            worst = std::max(worst, writeUserText(col, row, cells.at(j)));
        }
    }
    refreshEditor();
    // One paste, one beep, however many of its cells were cut or refused.
    if (worst >= CellFit::Cut)
        platform::beep();
}

// What a click or the Space key does to a cell that is not text: toggle a check, report a button,
// open a combo.
void Grid::clickCell(int col, int row)
{
    const CellStyle s = cellStyle(col, row);
    if (s.locked)
        return;
    if (s.kind == CellKind::Check) {
        // Anything other than 1 becomes 1, so the first click on an empty check ticks it.
        m_model->setRawText(col, row, m_model->rawText(col, row) == u"1"_s ? u"0"_s : u"1"_s);
        emit buttonClicked(col, row);
    } else if (s.kind == CellKind::Button) {
        emit buttonClicked(col, row);
    } else if (s.kind == CellKind::Combo && m_editable) {
        if (col != m_activeCol || row != m_activeRow)
            setActiveCell(col, row);
        // openComboList works on the active cell, so it is checked that the move really ended
        // here; a handler of the move may have gone elsewhere.
        if (col == m_activeCol && row == m_activeRow)
            openComboList();
    }
}

// ---- keys and focus ----

void Grid::addKeyHandler(QObject *context, KeyHandler handler)
{
    // Handlers are asked in the order they were added. The context limits their life: once it is
    // destroyed the entry is passed over and removed at the next key.
    m_keyHandlers.push_back({context, std::move(handler)});
}

// Offers a key to the handlers, the combo keys and the grid's own keys in turn; the first that
// takes it ends the search. False leaves the key to the editor or to the widget around the grid.
bool Grid::processKey(QKeyEvent *event)
{
    const GridKeyEvent key{event->key(), event->modifiers()};
    std::erase_if(m_keyHandlers, [](const KeyHandlerEntry &entry) { return entry.context.isNull(); });
    // A handler may add handlers of its own: they wait for the next key.
    const std::vector<KeyHandlerEntry> handlers = m_keyHandlers;
    // The context is tested again for each entry, because an earlier handler may have destroyed
    // the object a later one belongs to.
    for (const KeyHandlerEntry &entry : handlers)
        if (entry.context && entry.handler(key))
            return true;
    const QString typed = event->text();
    if (comboKey(key, typed))
        return true;
    if (defaultKey(key))
        return true;
    // This only announces the character. The result stays false, so the key still goes on to the
    // editor.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !key.ctrl())
        emit characterTyped(typed);
    return false;
}

int Grid::pageRows() const
{
    // Reckoned from the default row height: a viewport of 400 pixels with rows of 20 pages by 20
    // rows, and a very low one by at least 1.
    const int rowPx = qMax(1, verticalHeader()->defaultSectionSize());
    return qMax(1, viewport()->height() / rowPx);
}

bool Grid::defaultKey(const GridKeyEvent &key)
{
    if (m_activeCol < 1)
        return false;
    // Gives the next shown column in the direction of the step, or the starting one if there is
    // none. At the edge the active cell therefore stays, and Tab does not go on to the next row.
    auto stepCol = [this](int from, int step) {
        for (int c = from + step; c >= 1 && c <= maxCols(); c += step)
            if (!isColHidden(c))
                return c;
        return from;
    };
    auto stepRow = [this](int from, int step) {
        for (int r = from + step; r >= 1 && r <= maxRows(); r += step)
            if (!isRowHidden(r))
                return r;
        return from;
    };
    // Entering a cell selects its text, so the first Left or Right there goes to the editor and
    // ends the selection; once the cursor is at the edge, the next press moves to another cell.
    // Without an edit both are true.
    const bool atStart = !m_editing || (m_editor->cursorPosition() == 0 && !m_editor->hasSelectedText());
    const bool atEnd =
        !m_editing || (m_editor->cursorPosition() == m_editor->text().size() && !m_editor->hasSelectedText());
    switch (key.key) {
    case Qt::Key_Tab:
        setActiveCell(stepCol(m_activeCol, 1), m_activeRow);
        return true;
    case Qt::Key_Backtab:
        setActiveCell(stepCol(m_activeCol, -1), m_activeRow);
        return true;
    case Qt::Key_Up:
        setActiveCell(m_activeCol, stepRow(m_activeRow, -1));
        return true;
    case Qt::Key_Down:
        setActiveCell(m_activeCol, stepRow(m_activeRow, 1));
        return true;
    case Qt::Key_Left:
        if (!atStart && !key.ctrl())
            return false;
        setActiveCell(stepCol(m_activeCol, -1), m_activeRow);
        return true;
    case Qt::Key_Right:
        if (!atEnd && !key.ctrl())
            return false;
        setActiveCell(stepCol(m_activeCol, 1), m_activeRow);
        return true;
    case Qt::Key_PageUp:
        // One row is added because stepRow tests the row after its starting point first: from row
        // 30 with a page of 10 it starts at 21 and tests 20, then 19 if 20 is hidden. PageDown
        // mirrors this.
        setActiveCell(m_activeCol, stepRow(qMax(1, m_activeRow - pageRows()) + 1, -1));
        return true;
    case Qt::Key_PageDown:
        setActiveCell(m_activeCol, stepRow(qMin(maxRows(), m_activeRow + pageRows()) - 1, 1));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!key.ctrl() && m_editing)
            return false;
        // The search starts one place outside the grid, so the first or last column is tested too.
        // If no column is shown the result lies outside, and setActiveCell ignores it.
        if (key.key == Qt::Key_Home)
            setActiveCell(stepCol(0, 1), key.ctrl() ? stepRow(0, 1) : m_activeRow);
        else
            setActiveCell(stepCol(maxCols() + 1, -1), key.ctrl() ? stepRow(maxRows() + 1, -1) : m_activeRow);
        return true;
    case Qt::Key_Space:
        if (m_editing)
            return false;
        clickCell(m_activeCol, m_activeRow);
        return true;
    case Qt::Key_Escape:
        if (!m_editing)
            return false;
        // The model goes first, since editTextFor reads the text from it. The text comes back as
        // it was at entry or at the last commit.
        m_model->setRawText(m_activeCol, m_activeRow, m_textAtEntry);
        m_editor->setCellText(editTextFor(m_activeCol, m_activeRow));
        m_editor->selectAll();
        return true;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        if (!key.ctrl())
            return false;
        // Taken before the editor sees them, because the editor knows its own text but not a
        // selected block of cells.
        if (key.key == Qt::Key_C)
            copyToClipboard();
        else if (key.key == Qt::Key_X)
            cutToClipboard();
        else
            pasteFromClipboard();
        return true;
    default:
        return false;
    }
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    // A key the editor did not want comes back up to the grid: it was handled already.
    if (m_forwarding) {
        event->ignore();
        return;
    }
    if (processKey(event)) {
        event->accept();
        return;
    }
    // Reached when the grid has the focus instead of its editor. The flag lets the key pass
    // eventFilter and marks it as handled should it come back unaccepted.
    if (m_editing) {
        QScopedValueRollback forwarding(m_forwarding, true);
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    event->ignore();
}

void Grid::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_editing)
        QCoreApplication::sendEvent(m_editor, event);
    else
        event->ignore();
}

void Grid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (m_editing) {
        // The editor takes the focus over from the grid. The flag keeps eventFilter quiet, so
        // focusGained is sent once, below.
        QScopedValueRollback internal(m_internalFocus, true);
        m_editor->setFocus(event->reason());
    }
    emit focusGained();
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The key has been through processKey already and now belongs to the editor.
        if (m_forwarding)
            return false;
        if (processKey(static_cast<QKeyEvent *>(event)))
            return true;
        QScopedValueRollback forwarding(m_forwarding, true);
        // The key is sent again under the flag and the first one stopped, so that a key the editor
        // declines is recognised in keyPressEvent and not handled twice.
        QCoreApplication::sendEvent(m_editor, event);
        return true;
    }
    case QEvent::InputMethod: {
        const auto *im = static_cast<QInputMethodEvent *>(event);
        // Text from an input method can arrive without key presses, so it is announced here;
        // returning false lets the editor insert it.
        if (!im->commitString().isEmpty())
            emit characterTyped(im->commitString());
        return false;
    }
    case QEvent::FocusIn:
        if (!m_internalFocus)
            emit focusGained();
        return false;
    case QEvent::FocusOut: {
        // Focus leaving the grid (to a menu command, another control) commits the cell being edited.
        const auto *fe = static_cast<QFocusEvent *>(event);
        // A popup only borrows the focus, and a move to the grid itself stays inside; neither ends
        // the typing.
        if (fe->reason() != Qt::PopupFocusReason && QApplication::focusWidget() != this)
            commitEdit();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The editor covers the active cell, so the view does not get this double click and cannot
        // report it.
        emit cellDoubleClicked(m_activeCol, m_activeRow);
        return false;
    default:
        return false;
    }
}

} // namespace grid
