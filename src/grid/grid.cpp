/*
 * Shows cells in a QTableView whose columns and rows are counted from 1, with 0 for the headings;
 * Qt's own indexes are one less. Values pass through fitCellValue before the model stores them,
 * and the views and the one cell editor are brought up to date after a change. Column widths in
 * characters and the hidden flags are the grid's own records, from which the pixel widths of both
 * views are worked out. When columns are frozen, a second view over the same model and selection
 * covers the main view's row heading area, and the two scroll together. The grid's own width
 * changes run under m_settingWidth, so that they are not taken for the user's.
 */
#include "grid.h"
#include "gridprivate.h"

#include "celleditor.h"
#include "griddelegates.h"
#include "gridheader.h"
#include "platform/beep.h"
#include "platform/twips.h"
#include "storage/textcompare.h"
#include "storage/values.h"

#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace grid {

// ---- frozen columns ----

FrozenView::FrozenView(Grid *grid) : QTableView(grid), m_grid(grid)
{
    setObjectName(u"frozenView"_s);
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(grid->model());
    // Comes after setModel, which gives a view a new selection model of its own; the other way
    // round the two views would select separately.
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
    // Takes the grid's present row height and, below, its viewport palette; syncFrozenView copies
    // the rows that differ from that height.
    verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    viewport()->setPalette(grid->viewport()->palette());
    viewport()->setAutoFillBackground(true);
}

// Either view may be painted first, so each asks for the visible rows to be filled before it draws
// them.
void FrozenView::paintEvent(QPaintEvent *event)
{
    m_grid->fillVisibleRows();
    QTableView::paintEvent(event);
}

// Hands the wheel to the main view, whose scroll bar then moves this view through the connections
// made in syncFrozenView.
void FrozenView::wheelEvent(QWheelEvent *event)
{
    QCoreApplication::sendEvent(m_grid->viewport(), event);
}

// Keys are handled in one place, the grid, even if one is delivered here.
void FrozenView::keyPressEvent(QKeyEvent *event)
{
    QCoreApplication::sendEvent(m_grid, event);
}

// Leaves out the base class's handling, so that a move of the active cell only repaints this view
// and starts no scrolling or editing of its own.
void FrozenView::currentChanged(const QModelIndex &, const QModelIndex &)
{
    viewport()->update();
}

// The base class works out the scroll range again and may change the position with it, so the
// position is taken from the grid once more. Without this the frozen rows could stand beside the
// wrong rows.
void FrozenView::updateGeometries()
{
    QTableView::updateGeometries();
    if (verticalScrollBar()->value() != m_grid->verticalScrollBar()->value())
        verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
}

Grid::Grid(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(this)), m_delegate(new GridDelegate(this)),
      m_editor(new CellEditor(viewport()))
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Qt opens no editors by itself: all editing goes through the single m_editor, which is
    // created once and moved from cell to cell.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAutoScroll(false);
    setFocusPolicy(Qt::StrongFocus);
    // Lets input-method text reach the grid itself, not only the editor.
    setAttribute(Qt::WA_InputMethodEnabled);
    horizontalHeader()->setHighlightSections(false);
    // Qt's style sets a larger minimum, which would keep narrow columns from getting the width
    // asked for; the rows get the same treatment below.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    viewport()->setAutoFillBackground(true);

    m_editor->hide();
    // The grid sees the editor's events, keys among them, before the editor does.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textEdited, this, &Grid::onEditorTextEdited);
    // A refused keystroke, input-method text or paste: the text stays and the user hears why.
    connect(m_editor, &QLineEdit::inputRejected, this, [this] {
        platform::beep();
        emit inputRejected(m_activeCol, m_activeRow);
    });

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::onSectionResized);
    // The frozen view has its own row heights, so a changed height in the main view is copied to
    // it; otherwise the rows of the two views would no longer line up.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_frozen)
            m_frozen->setRowHeight(logical, size);
        placeEditor();
    });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.column() + 1, index.row() + 1); });
}

Grid::~Grid()
{
    // A grid that is a window of its own hides its children only once it is no grid any more (in
    // QWidget's destructor), and the frozen view follows the grid's scroll bar on every hide. So the
    // frozen view goes first, while the grid is whole; the editor may live in it and stays with the grid.
    if (m_frozen) {
        if (m_editor->parentWidget() == m_frozen->viewport())
            m_editor->setParent(viewport());
        delete m_frozen;
        m_frozen = nullptr;
    }
}

// ---- size ----

void Grid::setMaxCols(int cols)
{
    // The model grows first, and its signals can ask for widths before m_colChars has the new
    // entries; shownColumnPixels allows for that. New columns start at 9 characters and visible.
    // When the count shrinks, the loop over new columns does not run.
    const int old = maxCols();
    m_model->setMaxCols(cols);
    m_colChars.resize(size_t(maxCols()), 9.0);
    m_hiddenCols.resize(size_t(maxCols()), 0);
    for (int c = old + 1; c <= maxCols(); ++c)
        applyColWidth(c);
    // After shrinking, the active cell must not stay on a column that is gone, so it moves to the
    // last one left.
    if (m_activeCol > maxCols())
        setActiveCell(maxCols(), m_activeRow);
    syncFrozenView();
}

// The hidden flags keep one entry for each row, since setRowHidden and isRowHidden index them by
// row number. An active row beyond the new end moves to the last row.
void Grid::setMaxRows(int rows)
{
    m_model->setMaxRows(rows);
    m_hiddenRows.resize(size_t(maxRows()), 0);
    if (m_activeRow > maxRows())
        setActiveCell(m_activeCol, maxRows());
    refreshEditor();
}

void Grid::setVirtualMode(bool on)
{
    m_model->setVirtual(on);
}

void Grid::setRowSource(GridModel::RowSource source)
{
    m_model->setRowSource(std::move(source));
}

// ---- formats ----

void Grid::setCellFormat(int col, int row, const CellFormat &format)
{
    // The setters below all come through here, each with a CellFormat in which only the fields it
    // is about are filled in. The active cell may be among those changed, so the editor is
    // refreshed each time.
    m_model->setFormat(col, row, format);
    refreshEditor();
}

void Grid::setTextCell(int col, int row, int maxBytes)
{
    CellFormat f;
    f.kind = CellKind::Text;
    f.maxBytes = qMax(0, maxBytes);
    setCellFormat(col, row, f);
}

// Limits are tightened, never refused: 7 decimals become 4, and a range wider than
// kNumberMinimum..kNumberMaximum is narrowed to it.
void Grid::setNumberCell(int col, int row, int decimals, bool thousands, double minimum, double maximum)
{
    CellFormat f;
    f.kind = CellKind::Number;
    f.decimals = qBound(0, decimals, 4);
    f.thousands = thousands;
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
    // A caption can make its column wider (leastColumnPixels), so the widths are worked out again,
    // for every column when col is -1.
    if (col == -1) {
        for (int c = 1; c <= maxCols(); ++c)
            applyColWidth(c);
    } else if (col >= 1 && col <= maxCols()) {
        applyColWidth(col);
    }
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

// Sets the viewport's colour in both views; a frozen view created later copies the palette in its
// constructor.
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
    // Cells give their display text, which can differ from the stored text that dateValue and
    // sortRows read.
    if (row == 0 || col == 0)
        return m_model->heading(col, row);
    return m_model->displayText(col, row);
}

// Headings are stored without any rule. A rejected value leaves the cell as it was, while a
// rounded or cut one is stored, so the caller has to look at the result to learn that something
// was lost.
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

// Reads the stored text, not the displayed one; 0 when the cell holds no calendar day, an empty
// cell included.
int Grid::dateValue(int col, int row) const
{
    return cellDateValue(m_model->rawText(col, row));
}

// Row 0 or column 0 within the block gives the headings, as text() does. A block whose end lies
// before its start gives an empty string.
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
    if (col2 < col || row2 < row)
        return CellFit::Fits;
    const int columns = col2 - col + 1;
    const int rows = row2 - row + 1;
    // The cells come as one list, row after row: in a block of 3 columns, the third cell of the
    // second row is at 1 * 3 + 2 = 5. The list must hold columns * rows entries, as at() does not
    // allow an index beyond the end.
    const storage::ClipCells cells = storage::splitClip(clipText, storage::ClipForm::Grid, columns * rows, columns);
    // Notification may already be off through setRedraw(false), so the former state is kept and
    // put back instead of simply switching it on.
    const bool notify = m_model->notifies();
    m_model->setNotify(false);
    CellFit worst = CellFit::Fits;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const CellFit fit = setText(col + c, row + r, cells.cells.at(r * columns + c));
            // Unlike a single setText, a rejected value empties the cell here, so that no old
            // value stays among the new ones.
            if (fit == CellFit::Rejected)
                setText(col + c, row + r, QString());
            // Relies on CellFit being declared from best to worst: one Cut among values that fit
            // makes the whole result Cut.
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
    // The flag is kept beside Qt's own hidden state, because a frozen view created later gets its
    // hidden rows from it.
    m_hiddenRows[size_t(row - 1)] = hidden;
    QTableView::setRowHidden(row - 1, hidden);
    if (m_frozen)
        m_frozen->setRowHidden(row - 1, hidden);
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
    // Only the wish is recorded here; syncFrozenView decides in which view the column shows, if in
    // any.
    m_hiddenCols[size_t(col - 1)] = hidden;
    syncFrozenView();
    if (col == m_activeCol)
        refreshEditor();
}

// Answers from the grid's own record, since the main view also hides the frozen columns, which the
// user does see.
bool Grid::isColHidden(int col) const
{
    return col >= 1 && col <= maxCols() && m_hiddenCols[size_t(col - 1)];
}

// Held within the present column count, so the columns must exist before they are frozen: 3 asked
// for while there are 2 gives 2.
void Grid::setFrozenCols(int cols)
{
    m_frozenCols = qBound(0, cols, maxCols());
    syncFrozenView();
}

void Grid::setEditable(bool on)
{
    // Set before leaveCell and enterCell, so that both already see the new state.
    m_editable = on;
    if (!on) {
        leaveCell(false);
        m_editor->hide();
    } else {
        enterCell(false);
    }
}

// Brings both views in line with m_frozenCols, m_hiddenCols and m_rowHeadersShown, creating or
// deleting the frozen view as needed; it can be called again at any time after one of them
// changes.
void Grid::syncFrozenView()
{
    // Hiding and resizing columns makes the headers report new sizes; without the guard
    // onSectionResized would store them as if the user had dragged a column.
    QScopedValueRollback guard(m_settingWidth, true);
    if (m_frozenCols == 0) {
        if (m_frozen) {
            // The editor may be a child of the frozen viewport, and deleting that view would
            // delete the editor with it.
            const bool editorInside = m_editor->parentWidget() == m_frozen->viewport();
            if (editorInside)
                m_editor->setParent(viewport());
            delete m_frozen;
            m_frozen = nullptr;
            // Undoes the fixed width that updateGeometries gave the row headings to make room for
            // the frozen view.
            verticalHeader()->setMinimumWidth(0);
            verticalHeader()->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        verticalHeader()->setVisible(m_rowHeadersShown);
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
        // Only heights that differ from the default need copying. Hidden rows measure 0 and are
        // left out, as they were hidden just above.
        for (int r = 0; r < maxRows(); ++r)
            if (verticalHeader()->sectionSize(r) != defaultHeight && !isRowHidden(r + 1))
                m_frozen->setRowHeight(r, verticalHeader()->sectionSize(r));
        m_frozen->horizontalHeader()->setVisible(!horizontalHeader()->isHidden());
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::onSectionResized);
        // The two scroll bars drive each other. This does not go round in circles, because
        // setValue signals only when the value changes.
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
        // A column shows in one view at most: with 2 frozen columns, 1 and 2 appear in the frozen
        // view and the rest in the main one, while a hidden column appears in neither.
        QTableView::setColumnHidden(c - 1, hidden || c <= m_frozenCols);
        m_frozen->setColumnHidden(c - 1, hidden || c > m_frozenCols);
        m_frozen->setColumnWidth(c - 1, charsToPixels(m_colChars[size_t(c - 1)]));
    }
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    updateGeometries();
    placeEditor();
}

// Makes the main view's row heading as wide as the frozen view and lays that view over it. With
// row headings of 40 pixels and frozen columns of 60 and 80, the heading becomes 180 wide and the
// main viewport starts to the right of it.
void Grid::updateGeometries()
{
    int frozenWidth = 0;
    if (m_frozen) {
        if (m_rowHeadersShown)
            frozenWidth += m_frozen->verticalHeader()->sizeHint().width();
        for (int c = 1; c <= m_frozenCols; ++c)
            if (!isColHidden(c))
                frozenWidth += m_frozen->columnWidth(c - 1);
        // Must come before the base class call, which places the viewport by the width of the row
        // headings.
        verticalHeader()->setFixedWidth(frozenWidth);
    }
    QTableView::updateGeometries();
    // Skipped while the grid is setting widths itself, so that the room is not shared out again in
    // the middle of a change.
    if (!m_settingWidth)
        applyStretchCols();
    if (m_frozen) {
        const QRect vp = viewport()->geometry();
        const int top = !horizontalHeader()->isHidden() ? horizontalHeader()->geometry().top() : vp.top();
        m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        // Starts at the column headings, or at the viewport when they are hidden, so that headings
        // and rows line up. QRect::bottom() is the last pixel inside, hence the + 1: from 0 to 299
        // is a height of 300.
        m_frozen->setGeometry(vp.left() - frozenWidth, top, frozenWidth, vp.bottom() - top + 1);
        m_frozen->raise();
    }
    placeEditor();
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyStretchCols();
    placeEditor();
}

// The editor lies over a cell, so it has to follow when the cells move.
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

void Grid::fillVisibleRows()
{
    if (!m_model->isVirtual() || maxRows() == 0)
        return;
    // rowAt counts from 0 and gives -1 where there is no row. With 5 rows in a tall viewport,
    // first is 0 and last is -1, which becomes 4, so rows 1 to 5 are filled. No row at the top
    // means that nothing is visible.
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

// The reverse of charsToPixels, for a width the user has dragged; a column narrower than the
// padding counts as 0 characters.
double Grid::pixelsToChars(int pixels) const
{
    return qMax(0.0, (pixels - kColumnPadding) / charWidthPixels());
}

int Grid::pointsToPixels(double points)
{
    // A point is 20 twips; if a pixel is 15 of them, 12 points make 240 / 15 = 16 pixels.
    return qRound(points * kTwipsPerPoint / double(platform::kTwipsPerPixel));
}

int Grid::buttonCaptionPixels(int col) const
{
    // Captions are measured in bold whatever the cell's own font. A widest caption of 50 pixels
    // asks for 50 + 12 = 62; a column without captions asks for 0 and so has no say in the width.
    int widest = 0;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString &caption : m_model->buttonCaptions(col))
        widest = qMax(widest, metrics.horizontalAdvance(caption));
    // The face sits 2 pixels inside the cell and its bevel takes one more each side; a little air beyond.
    return widest == 0 ? 0 : widest + 2 * (2 + 1 + 3);
}

// The least a column shows: its width, its button captions and, where headings fit, its heading.
int Grid::leastColumnPixels(int col) const
{
    int px = qMax(charsToPixels(m_colChars[size_t(col - 1)]), buttonCaptionPixels(col));
    // The cast holds because the constructor installs a GridHeader as the horizontal header; it
    // must be kept in step if that changes.
    if (m_headingFits && m_headingFits(col))
        px = qMax(px, static_cast<const GridHeader *>(horizontalHeader())->headingPixels(col - 1));
    return px;
}

// The width each column shows, by column (index 0 unused): its least and, for a scrolling column that
// stretches, a share of the room the viewport has beyond every scrolling column's least; the first
// stretching columns take the pixels that do not divide.
std::vector<int> Grid::shownColumnPixels() const
{
    std::vector<int> px(size_t(maxCols()) + 1, 0);
    QList<int> sharing;
    int used = 0;
    // While the column count grows the model has the new columns before their widths exist.
    const int known = qMin(maxCols(), int(m_colChars.size()));
    for (int c = 1; c <= known; ++c) {
        px[size_t(c)] = leastColumnPixels(c);
        // Hidden columns take no room, and frozen ones lie outside the main viewport, so neither
        // counts as used nor gets a share.
        if (isColHidden(c) || c <= m_frozenCols)
            continue;
        used += px[size_t(c)];
        if (m_stretchCols.contains(c))
            sharing.append(c);
    }
    const int room = viewport()->width() - used;
    if (room > 0 && !sharing.isEmpty()) {
        // With 101 pixels to spare and two stretching columns, share is 50 and the remainder 1
        // goes to the first, giving 51 and 50. Without room to spare the columns keep their least
        // width and the view scrolls.
        const int share = room / int(sharing.size());
        for (int i = 0; i < sharing.size(); ++i)
            px[size_t(sharing.at(i))] += share + (i < room % int(sharing.size()) ? 1 : 0);
    }
    return px;
}

void Grid::setStretchCols(const QList<int> &cols)
{
    m_stretchCols = cols;
    applyColWidths();
}

void Grid::setHeadingFit(std::function<bool(int col)> fits)
{
    const bool first = !m_headingFits;
    m_headingFits = std::move(fits);
    // New headings may need other widths: once, after the headings of a whole definition are written.
    if (first && m_headingFits)
        connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
            if (!m_headingFits || o != Qt::Horizontal || m_headingWidthsDue)
                return;
            // However many headings change before the event loop runs again, only one
            // recalculation is queued; the flag is lowered as it starts, so that later changes
            // queue another.
            m_headingWidthsDue = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_headingWidthsDue = false;
                    applyColWidths();
                },
                Qt::QueuedConnection);
        });
    applyColWidths();
}

void Grid::showColWidth(int col, int px)
{
    // The pixels shown can include a stretch share or room for a caption. Without the guard
    // onSectionResized would turn them back into characters and overwrite the width that was set.
    QScopedValueRollback guard(m_settingWidth, true);
    QTableView::setColumnWidth(col - 1, px);
    if (m_frozen)
        m_frozen->setColumnWidth(col - 1, px);
}

void Grid::applyColWidths()
{
    const std::vector<int> px = shownColumnPixels();
    // The comparison looks at the main view, where frozen columns are hidden, and so tells nothing
    // about their width in the frozen view; those are set every time.
    for (int c = 1; c <= maxCols(); ++c)
        if (QTableView::columnWidth(c - 1) != px[size_t(c)] || (m_frozen && c <= m_frozenCols))
            showColWidth(c, px[size_t(c)]);
}

// Touches only columns whose width differs, so the repeated calls from updateGeometries and
// resizeEvent change nothing once the widths are right.
void Grid::applyStretchCols()
{
    const std::vector<int> px = shownColumnPixels();
    for (const int c : std::as_const(m_stretchCols))
        if (c >= 1 && c <= maxCols() && QTableView::columnWidth(c - 1) != px[size_t(c)])
            showColWidth(c, px[size_t(c)]);
}

void Grid::applyColWidth(int col)
{
    const std::vector<int> px = shownColumnPixels();
    showColWidth(col, px[size_t(col)]);
    // The stretching columns take what this one gives up or needs.
    if (!m_stretchCols.contains(col))
        for (const int c : std::as_const(m_stretchCols))
            if (c >= 1 && c <= maxCols() && QTableView::columnWidth(c - 1) != px[size_t(c)])
                showColWidth(c, px[size_t(c)]);
}

// Column 0 is the row heading and -1 stands for every column; other numbers outside the grid are
// ignored.
void Grid::setColWidth(int col, double chars)
{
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
    // A frozen column's width is part of the frozen view's total, so the room kept for that view
    // must be worked out again.
    if (m_frozen && col <= m_frozenCols)
        updateGeometries();
    placeEditor();
}

double Grid::colWidth(int col) const
{
    if (col < 1 || col > maxCols())
        return 0;
    // The width as set or dragged, in characters; what stretching, captions or headings add on
    // screen is not in it.
    return m_colChars[size_t(col - 1)];
}

// Serves the headers of both views, so a column can be dragged in either. The size is stored in
// characters and given to both views under the guard, since each of those calls could signal this
// slot again.
void Grid::onSectionResized(int logicalIndex, int, int newSize)
{
    if (m_settingWidth)
        return;
    const int col = logicalIndex + 1;
    // A size of 0 comes from a column being hidden; taking it over would lose the width the column
    // needs when it is shown again.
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
    emit colWidthChanged(col);
}

void Grid::setRowHeight(int row, double points)
{
    const int px = qMax(1, pointsToPixels(points));
    if (row == 0) {
        horizontalHeader()->setFixedHeight(px);
        if (m_frozen)
            m_frozen->horizontalHeader()->setFixedHeight(px);
        updateGeometries();
    } else if (row == -1) {
        verticalHeader()->setDefaultSectionSize(px);
        if (m_frozen)
            m_frozen->verticalHeader()->setDefaultSectionSize(px);
        // Rows that had a height of their own are brought to the new one too; hidden rows are
        // passed over.
        for (int r = 0; r < maxRows(); ++r)
            if (verticalHeader()->sectionSize(r) != px && !isRowHidden(r + 1))
                QTableView::setRowHeight(r, px);
    } else if (row >= 1 && row <= maxRows()) {
        // The frozen view gets this height through the sectionResized connection made in the
        // constructor.
        QTableView::setRowHeight(row - 1, px);
    }
    placeEditor();
}

// Heights are kept in whole pixels, so a value can come back slightly different from the one given
// to setRowHeight. A hidden row and hidden column headings give 0.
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
    // Only the frame is taken off; the column headings and a horizontal scroll bar, where shown,
    // are still included.
    return platform::twipsFromPixels(height() - 2 * frameWidth());
}

void Grid::setColHeadersShown(bool shown)
{
    horizontalHeader()->setVisible(shown);
    if (m_frozen)
        m_frozen->horizontalHeader()->setVisible(shown);
    updateGeometries();
}

void Grid::setRowHeadersShown(bool shown)
{
    m_rowHeadersShown = shown;
    // With frozen columns the main view's row heading must stay visible, as it holds the space
    // under the frozen view; only the frozen view's own heading is switched.
    if (m_frozen)
        m_frozen->verticalHeader()->setVisible(shown);
    else
        verticalHeader()->setVisible(shown);
    updateGeometries();
}

// ---- pictures ----

bool Grid::setPicture(int col, int row, const QString &path, QSize largest)
{
    constexpr int kFastDecodeQuality = 49; // below 50 Qt's JPEG reader takes libjpeg's fast path
    // Without a given size the picture is read for the cell as it is now, in device pixels, so
    // that it stays sharp on a scaled screen.
    if (largest.isEmpty())
        largest = QSize(QTableView::columnWidth(col - 1), QTableView::rowHeight(row - 1)) * devicePixelRatioF();
    if (largest.isEmpty()) // a hidden cell: a size any screen could show
        largest = QSize(1024, 1024);
    QImage image;
    if (!path.isEmpty()) {
        QImageReader reader(path);
        reader.setAutoTransform(true); // a camera's portrait photo stands upright
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > largest.width() || size.height() > largest.height())) {
            // Scaling while reading avoids holding the full picture: 4000 x 3000 within 200 x 200
            // becomes 200 x 150. A very flat one, 5000 x 10, would come to a height of 0, which
            // expandedTo raises to 1. Smaller pictures are not enlarged.
            reader.setScaledSize(size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
            // Shrinking a photo many times over hides the difference between the exact and the fast JPEG
            // decoding; the fast one saves a good part of the time a customer takes to show.
            reader.setQuality(kFastDecodeQuality);
        }
        image = reader.read();
    }
    const bool loaded = !image.isNull();
    // A path that is empty or cannot be read stores an empty pixmap, so the former picture does
    // not stay behind when false is returned.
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
    // When the row count may grow, m_hiddenRows gets an entry at the same place, so that the flags
    // below move down with their rows; before must then lie within 1 and the old row count + 1.
    if (m_fixedRowCount) {
        m_model->insertBlankRow(before, true);
    } else {
        m_model->insertBlankRow(before, false);
        m_hiddenRows.insert(m_hiddenRows.begin() + before - 1, 0);
    }
    refreshEditor();
}

// The edit is finished first, while its row is still in place. The row count stays the same, so
// the hidden flags keep their length.
void Grid::deleteRow(int row)
{
    commitEdit();
    m_model->deleteRowAndAppendBlank(row);
    refreshEditor();
}

void Grid::sortRows(const GridBlock &block, const SortKey &key1, std::optional<SortKey> key2)
{
    // Text still in the editor must reach the model first, or the sort would compare and move the
    // old value.
    commitEdit();
    const int col = qMax(1, block.col);
    const int col2 = qMin(maxCols(), block.col2);
    const int row = qMax(1, block.row);
    const int row2 = qMin(maxRows(), block.row2);
    if (row2 <= row || col2 < col)
        return;
    QList<SortKey> keys{key1};
    if (key2)
        keys.append(*key2);
    // Text cells compare first by their folded form, as the find and the conditions do, so that texts
    // equal but for width, kana type or case leave the decision to the next key; their texts as written
    // decide only when every key ties (asWritten).
    auto compareCells = [this](int c, int a, int b, bool asWritten) -> int {
        // The kind is taken from the first row's cell alone, so the cells of a key column are
        // expected to be of one kind within the block.
        const CellStyle s = cellStyle(c, a);
        const QString ta = m_model->rawText(c, a);
        const QString tb = m_model->rawText(c, b);
        switch (s.kind) {
        case CellKind::Number: {
            if (ta.isEmpty() || tb.isEmpty())
                return int(tb.isEmpty()) - int(ta.isEmpty()) == 0 ? 0 : (ta.isEmpty() ? -1 : 1);
            const double va = ta.toDouble();
            const double vb = tb.toDouble();
            return va < vb ? -1 : (va > vb ? 1 : 0);
        }
        case CellKind::Date: {
            // Dates compare as yyyymmdd numbers; an empty cell counts as 0 and so comes before
            // every date.
            const int va = cellDateValue(ta);
            const int vb = cellDateValue(tb);
            return va < vb ? -1 : (va > vb ? 1 : 0);
        }
        case CellKind::Check:
            return int(ta == u"1"_s) - int(tb == u"1"_s);
        default:
            return asWritten ? storage::text::compareJapanese(ta, tb)
                             : storage::text::compareJapanese(storage::text::fold(ta), storage::text::fold(tb));
        }
    };
    QList<int> order;
    for (int r = row; r <= row2; ++r)
        order.append(r);
    // All keys are tried in folded form first, then all again as written. Two names differing only
    // in width are thus ordered by the second key, and by their spelling only if that ties too.
    // Full ties keep their present order, as the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const bool asWritten : {false, true}) {
            for (const SortKey &k : keys) {
                if (k.col < 1 || k.col > maxCols())
                    continue;
                const int c = compareCells(k.col, a, b, asWritten);
                if (c != 0)
                    return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
        }
        return false;
    });
    // order now lists the old row numbers in their new sequence from the top: 4, 2, 3 for rows 2
    // to 4 means that old row 4 comes first.
    m_model->permuteRows(col, col2, row, row2, order);
    refreshEditor();
}

// ---- redraw ----

void Grid::setRedraw(bool on)
{
    // Calls are not counted: a single setRedraw(true) ends the pause, however many times it was
    // switched off before.
    if (on == m_redraw)
        return;
    m_redraw = on;
    m_model->setNotify(on);
    viewport()->setUpdatesEnabled(on);
    if (m_frozen)
        m_frozen->viewport()->setUpdatesEnabled(on);
    if (on) {
        // The model sent no notices during the pause, so the views are now told that everything
        // may have changed, before the editor is refreshed and both viewports are redrawn.
        m_model->notifyAll();
        refreshEditor();
        viewport()->update();
        if (m_frozen)
            m_frozen->viewport()->update();
    }
}

void Grid::repaintNow()
{
    // Paints at once instead of waiting for the event loop, for use during long work; while
    // setRedraw(false) holds, it has no effect.
    viewport()->repaint();
    if (m_frozen)
        m_frozen->viewport()->repaint();
}

} // namespace grid
