/*
 * Adds the shared behaviour of data-entry screens on top of a Grid: cell colours, movement keys,
 * marking the document as modified, edit commands and a busy message on a label. A GridConventions
 * object hooks into one grid; each key runs through handleKey, which limits movement to a KeyRange
 * and moves by way of the guarded setActiveCell, so that the move runs under the edit state's
 * guard. User edits arrive as grid signals and mark the grid's EditState when it has one. The edit
 * commands and the busy label stand apart from that object and act on the widget they are given.
 */
#include "gridconventions.h"

#include "editstate.h"
#include "grid.h"
#include "platform/twips.h"
#include "storage/cp932.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

const QColor kCheckAndButtonBackground(0xE0, 0xE0, 0xE0);

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// Colours only button and check cells; other kinds keep the look they have. The row may be −1 to
// dress a whole column.
void dressCell(Grid &grid, int col, int row, CellKind kind)
{
    if (kind == CellKind::Button) {
        grid.setButtonColor(col, row, buttonFace());
        grid.setBackground(col, row, kCheckAndButtonBackground);
    } else if (kind == CellKind::Check) {
        grid.setBackground(col, row, kCheckAndButtonBackground);
    }
}

bool hasText(CellKind kind)
{
    return kind == CellKind::Text || kind == CellKind::Number || kind == CellKind::Date;
}

struct Range
{
    int firstCol, lastCol, firstRow, lastRow;
};

// A last column or row of 0 or less means the end of the grid, and larger bounds are cut to its
// size: first 0 and last 0 in a grid of 200 rows give 1 to 200. Working this out at each key keeps
// the range right after the grid's size changes.
Range resolve(const Grid &grid, const KeyRange &r)
{
    return {qMax(1, r.firstCol), r.lastCol > 0 ? qMin(r.lastCol, grid.maxCols()) : grid.maxCols(), qMax(1, r.firstRow),
            r.lastRow > 0 ? qMin(r.lastRow, grid.maxRows()) : grid.maxRows()};
}

} // namespace

void dressGrid(Grid &grid, DressMode mode)
{
    // Redraw stays off while the cells are coloured, so the grid repaints once rather than for
    // each cell.
    grid.setRedraw(false);
    grid.setOutsideColor(buttonFace());
    for (int col = 1; col <= grid.maxCols(); ++col) {
        if (mode == DressMode::PerColumn) {
            // The kind in row 1 stands for the whole column, so this mode suits grids whose
            // columns hold one kind throughout. Without rows there is no cell to ask, and the
            // column is left undressed.
            if (grid.maxRows() >= 1)
                dressCell(grid, col, -1, grid.cellKind(col, 1));
        } else {
            for (int row = 1; row <= grid.maxRows(); ++row)
                dressCell(grid, col, row, grid.cellKind(col, row));
        }
    }
    grid.setRedraw(true);
}

void setActiveCell(Grid &grid, int col, int row)
{
    // The grid emits its editing and move signals during the call, so the guard has to live until
    // setActiveCell returns.
    EditState::Guard guard(grid.editState());
    grid.setActiveCell(col, row);
}

// Works in twips and leaves out the heading row. With 6000 twips inside the frame, a heading of 15
// points (300 twips) and rows of 15 points, 5700 / (300 + 20) gives 17 rows.
int pageSize(const Grid &grid)
{
    double firstRow = grid.rowHeight(1);
    // When row 1 reports no height, the header's default height takes its place, converted from
    // pixels to twips and then to points, the unit of rowHeight.
    if (firstRow <= 0)
        firstRow =
            platform::twipsFromPixels(grid.verticalHeader()->defaultSectionSize()) / double(Grid::kTwipsPerPoint);
    const int usable = grid.innerHeightTwips() - Grid::pointsToTwips(grid.rowHeight(0));
    // The result is at least 1, so the page keys still move in a grid too low for a single row.
    return qMax(1, usable / (Grid::pointsToTwips(firstRow) + 20));
}

// Returns true when the key is used up, even if no cell was found to move to, and false to leave
// it to the grid's own keys and the editor. Locked and hidden cells are passed over by way of
// isNavigable.
bool handleKey(Grid &grid, int key, Qt::KeyboardModifiers modifiers, const KeyRange &keyRange)
{
    const int col = grid.activeCol();
    const int row = grid.activeRow();
    if (col < 1 || row < 1)
        return false;
    const Range range = resolve(grid, keyRange);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const CellStyle style = grid.cellStyle(col, row);
    // Combo, check and button cells count as not editing even when the grid reports edit mode, so
    // the arrow keys leave them at once.
    const bool editing = grid.isEditing() && hasText(style.kind);
    auto moveTo = [&grid](int c, int r) { setActiveCell(grid, c, r); };
    auto navigable = [&grid](int c, int r) { return grid.isNavigable(c, r); };

    // Caret facts in CP932 bytes, as the grid reports them.
    const QString text = editing ? grid.editor()->text() : QString();
    const int textBytes = int(storage::cp932::byteLength(text));
    const int selStart = grid.selStart();
    const int selLength = grid.selLength();
    // With text selected the caret is taken to stand at the end of the selection.
    const int caret = grid.editor()->hasSelectedText() ? selStart + selLength : selStart;

    switch (key) {
    case Qt::Key_Left: {
        if (ctrl) {
            for (int c = range.firstCol; c <= range.lastCol; ++c)
                if (navigable(c, row)) {
                    moveTo(c, row);
                    break;
                }
            return true;
        }
        // Left leaves the cell only when the caret or the selection starts at the first character;
        // otherwise the editor moves the caret. A cell whose whole text is selected is therefore
        // left at once.
        if (editing && selStart != 0)
            return false;
        for (int c = col - 1; c >= range.firstCol; --c)
            if (navigable(c, row)) {
                moveTo(c, row);
                break;
            }
        return true;
    }
    case Qt::Key_Right: {
        if (ctrl) {
            for (int c = range.lastCol; c >= range.firstCol; --c)
                if (navigable(c, row)) {
                    moveTo(c, row);
                    break;
                }
            return true;
        }
        if (editing) {
            const bool atEnd = selLength == 0 && caret >= textBytes;
            const bool allSelected = textBytes > 0 && selStart == 0 && selLength == textBytes;
            const int lastCharBytes = text.isEmpty() ? 0 : int(storage::cp932::byteLength(text.right(1)));
            // In a number with decimals Right already leaves from before the last character: in
            // "12.50" (5 bytes) with the caret at 4 it moves on, while at 3 the caret still moves
            // inside the text.
            const bool beforeLastDecimal = style.kind == CellKind::Number && style.decimals >= 1 && selLength == 0
                                           && !text.isEmpty() && caret == textBytes - lastCharBytes;
            if (!(atEnd || text.isEmpty() || allSelected || beforeLastDecimal))
                return false;
        }
        for (int c = col + 1; c <= range.lastCol; ++c)
            if (navigable(c, row)) {
                moveTo(c, row);
                break;
            }
        return true;
    }
    case Qt::Key_Up: {
        if (style.kind == CellKind::Combo && (modifiers & (Qt::ShiftModifier | Qt::AltModifier)))
            return false; // the entry before, or the list opened: the cell's own keys
        // With Ctrl the search runs down from the top of the range and stops at the active row, so
        // it finds the topmost cell and never moves down. Without Ctrl it runs up from the row
        // above to the nearest one.
        const int from = ctrl ? range.firstRow : row - 1;
        const int step = ctrl ? 1 : -1;
        for (int r = from; r >= range.firstRow && r <= range.lastRow; r += step) {
            if (ctrl && r >= row)
                break;
            if (navigable(col, r)) {
                moveTo(col, r);
                break;
            }
        }
        return true;
    }
    case Qt::Key_Down: {
        if (style.kind == CellKind::Combo && (modifiers & (Qt::ShiftModifier | Qt::AltModifier)))
            return false; // the entry after, or the list opened: the cell's own keys
        // The mirror of Up: with Ctrl the search starts at the last row of the range and comes
        // back up, ending before the active row.
        const int from = ctrl ? range.lastRow : row + 1;
        const int step = ctrl ? -1 : 1;
        for (int r = from; r >= range.firstRow && r <= range.lastRow; r += step) {
            if (ctrl && r <= row)
                break;
            if (navigable(col, r)) {
                moveTo(col, r);
                break;
            }
        }
        return true;
    }
    case Qt::Key_PageDown: {
        // The jump is cut to the range and then searched back towards the active row. From row 5
        // with a page of 17 and a last row of 20 it tries 20, then 19 if 20 cannot be entered, and
        // stays put if nothing is found before row 5.
        const int target = qMin(row + pageSize(grid), range.lastRow);
        for (int r = target; r > row && r >= range.firstRow; --r)
            if (navigable(col, r)) {
                moveTo(col, r);
                break;
            }
        return true;
    }
    case Qt::Key_PageUp: {
        const int target = qMax(row - pageSize(grid), range.firstRow);
        for (int r = target; r < row && r <= range.lastRow; ++r)
            if (navigable(col, r)) {
                moveTo(col, r);
                break;
            }
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (!ctrl)
            return !editing; // the caret moves inside the text; other cells have none
        const bool home = key == Qt::Key_Home;
        int chosen = 0;
        // The row is picked first, by whether it is shown and its cell in the active column is
        // unlocked; only then is a column sought in it. If that row has no navigable cell the
        // active cell stays, as no second row is tried.
        for (int r = home ? range.firstRow : range.lastRow; r >= range.firstRow && r <= range.lastRow;
             r += home ? 1 : -1)
            if (!grid.isRowHidden(r) && !grid.isLocked(col, r)) {
                chosen = r;
                break;
            }
        if (chosen == 0)
            return true;
        for (int c = home ? range.firstCol : range.lastCol; c >= range.firstCol && c <= range.lastCol;
             c += home ? 1 : -1)
            if (navigable(c, chosen)) {
                moveTo(c, chosen);
                break;
            }
        return true;
    }
    case Qt::Key_Delete:
        // Delete empties a number or date as a whole. In a text cell it is passed on, so that it
        // acts on the characters there.
        if (ctrl || !editing || (style.kind != CellKind::Number && style.kind != CellKind::Date))
            return false;
        {
            // The emptying is marked once, here, not again as a text change.
            EditState::Guard guard(grid.editState());
            grid.clearActiveCellText();
        }
        // The mark comes after the inner block has closed, when the guard is gone.
        if (grid.editState())
            grid.editState()->markModified();
        return true;
    case Qt::Key_A:
        if (!ctrl)
            return false;
        if (editing)
            grid.selectAllText();
        // Outside a text being edited, Ctrl+A is passed on to the grid.
        return editing;
    case Qt::Key_F2:
        if (editing) {
            // F2 switches between two states: with nothing selected it selects the whole text,
            // otherwise it drops the selection and puts the caret at the end.
            if (grid.selLength() == 0)
                grid.selectAllText();
            else
                grid.editor()->end(false);
        }
        return true;
    default:
        return false;
    }
}

// The grid is the parent, so this object lives as long as the grid and callers need not delete it.
// It is also the context of the key handler, which ends with it.
GridConventions::GridConventions(Grid *grid, const KeyRange &range) : QObject(grid), m_grid(grid), m_range(range)
{
    grid->addKeyHandler(
        this, [this](const GridKeyEvent &key) { return handleKey(*m_grid, key.key, key.modifiers, m_range); });
    connect(grid, &Grid::textChanged, this, &GridConventions::markModified);
    connect(grid, &Grid::buttonClicked, this, [this](int col, int row) {
        // The grid reports clicks on check boxes and buttons through the same signal. Only a check
        // changes data; pressing a button marks nothing by itself.
        if (m_grid->cellKind(col, row) == CellKind::Check)
            markModified();
    });
    connect(grid, &Grid::colWidthChanged, this, [this](int col) {
        if (m_grid->colWidth(col) < kMinimumColWidth)
            m_grid->setColWidth(col, kMinimumColWidth);
    });
    connect(grid, &Grid::focusGained, this, [this] {
        // Selecting the text on focus is the program's doing, not an edit, so it runs under the
        // guard.
        EditState::Guard guard(m_grid->editState());
        m_grid->selectAllText();
    });
}

void GridConventions::markModified()
{
    if (m_grid->editState())
        m_grid->editState()->markModified();
}

GridConventions *attachConventions(Grid *grid, const KeyRange &range)
{
    return new GridConventions(grid, range);
}

namespace {

// A text box's own operation for an edit command; Delete removes the selection or the character after
// the caret.
template<typename Box>
bool runOnTextBox(Box *box, EditCommand command)
{
    switch (command) {
    case EditCommand::Undo:
        box->undo();
        break;
    case EditCommand::Cut:
        box->cut();
        break;
    case EditCommand::Copy:
        box->copy();
        break;
    case EditCommand::Paste:
        box->paste();
        break;
    case EditCommand::Delete:
        // The choice is made at compile time because only QLineEdit has del(). The other boxes
        // hand out a copy of their cursor, so it is set again after the deletion.
        if constexpr (std::is_same_v<Box, QLineEdit>) {
            box->del();
        } else {
            QTextCursor cursor = box->textCursor();
            cursor.deleteChar();
            box->setTextCursor(cursor);
        }
        break;
    case EditCommand::SelectAll:
        box->selectAll();
        break;
    }
    return true;
}

} // namespace

bool editCommand(QWidget *focused, EditCommand command)
{
    // Parents are searched for a grid only, so a command also reaches the grid from a widget
    // inside it. Text boxes count only when they have the focus themselves.
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<Grid *>(w)) {
            static const struct
            {
                int key;
                Qt::KeyboardModifiers modifiers;
            } keys[] = {{Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                        {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
                        {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_A, Qt::ControlModifier}};
            // The command's value is the index into the table, so its entries must stay in the
            // order of EditCommand.
            const auto &k = keys[int(command)];
            QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers);
            // The command goes in as a key press, so the grid's key handlers see it as if it had
            // been typed. The event is handled before sendEvent returns, which is why it can live
            // on the stack.
            QCoreApplication::sendEvent(grid, &event);
            return true;
        }
        if (w != focused)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return runOnTextBox(line, command);
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            return runOnTextBox(plain, command);
        if (auto *rich = qobject_cast<QTextEdit *>(w))
            return runOnTextBox(rich, command);
    }
    return false;
}

namespace {

struct SavedLabel
{
    Qt::Alignment alignment;
    QPalette palette;
    bool autoFill;
    QString text;
    bool visible;
};

} // namespace

bool busyLabelOn(QLabel *label, int code)
{
    QString text;
    switch (code) {
    case 11:
        text = u" 変換中です（処理にしばらく時間がかかります）・・・"_s;
        break;
    case 21:
        text = u" 項目変更中です（処理にしばらく時間がかかります）・・・"_s;
        break;
    case 31:
        text = u" フォント選択中です・・・"_s;
        break;
    default:
        // An unknown code leaves the label untouched.
        return false;
    }
    // The label's own look is saved only on the first call. If code 31 follows 11 without
    // busyLabelOff between them, saving again would store the busy look as the one to restore.
    if (!label->property("busySaved").toBool()) {
        label->setProperty("busySaved", true);
        label->setProperty("busyAlignment", int(label->alignment()));
        label->setProperty("busyPalette", label->palette());
        label->setProperty("busyAutoFill", label->autoFillBackground());
        label->setProperty("busyText", label->text());
        // isHidden rather than isVisible: a label in a window not yet shown is invisible but not
        // hidden, and should not come back hidden.
        label->setProperty("busyVisible", !label->isHidden());
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xA0, 0xFF));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    label->setText(text);
    label->show();
    return true;
}

void busyLabelOff(QLabel *label)
{
    // Without a saved look there is nothing to restore, so a call with no busyLabelOn before it,
    // or a second one in a row, does nothing.
    if (!label->property("busySaved").toBool())
        return;
    label->setAlignment(Qt::Alignment(label->property("busyAlignment").toInt()));
    label->setPalette(label->property("busyPalette").value<QPalette>());
    label->setAutoFillBackground(label->property("busyAutoFill").toBool());
    label->setText(label->property("busyText").toString());
    label->setVisible(label->property("busyVisible").toBool());
    // Clearing the flag makes the next busyLabelOn save the label's look afresh.
    label->setProperty("busySaved", false);
}

} // namespace grid
