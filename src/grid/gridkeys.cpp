// Keys, clicks and focus: the key handlers of the screens first, then the grid's own key rules.

#include "grid.h"
#include "gridprivate.h"

#include "celleditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace grid {

// Runs the action of a check box, button or combo cell; defaultKey also calls it, for the space
// bar. A locked cell does nothing.
void Grid::clickCell(int col, int row)
{
    const CellStyle s = cellStyle(col, row);
    if (s.locked)
        return;
    if (s.kind == CellKind::Check) {
        // Any text but "1" counts as off, so an empty cell turns to "1". The text changes before
        // the signal goes out, so a receiver reads the new state.
        m_model->setRawText(col, row, m_model->rawText(col, row) == u"1"_s ? u"0"_s : u"1"_s);
        emit buttonClicked(col, row);
    } else if (s.kind == CellKind::Button) {
        emit buttonClicked(col, row);
    } else if (s.kind == CellKind::Combo && m_editable) {
        if (col != m_activeCol || row != m_activeRow)
            setActiveCell(col, row);
        // The list opens only if the move above really reached this cell.
        if (col == m_activeCol && row == m_activeRow)
            openComboList();
    }
}

// ---- keys and focus ----

void Grid::addKeyHandler(QObject *context, KeyHandler handler)
{
    m_keyHandlers.push_back({context, std::move(handler)});
}

// Offers the key to each stage in turn, and the first that takes it ends the search. True means
// the key is used up; on false, keyPressEvent and eventFilter pass it on to the open editor.
bool Grid::processKey(QKeyEvent *event)
{
    const GridKeyEvent key{event->key(), event->modifiers()};
    std::erase_if(m_keyHandlers, [](const KeyHandlerEntry &entry) { return entry.context.isNull(); });
    // A handler may add handlers of its own: they wait for the next key.
    const std::vector<KeyHandlerEntry> handlers = m_keyHandlers;
    // The context is tested again here, since an earlier handler in this same loop may have
    // destroyed it.
    for (const KeyHandlerEntry &entry : handlers)
        if (entry.context && entry.handler(key))
            return true;
    const QString typed = event->text();
    if (comboKey(key, typed))
        return true;
    if (defaultKey(key))
        return true;
    // The character is only announced; the result stays false so that the editor still receives
    // the key.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !key.ctrl())
        emit characterTyped(typed);
    return false;
}

bool Grid::hasCellBeyond(bool forward) const
{
    if (m_activeCol < 1)
        return false;
    for (int c = m_activeCol + (forward ? 1 : -1); c >= 1 && c <= maxCols(); c += forward ? 1 : -1)
        if (!isColHidden(c))
            return true;
    return false;
}

// Estimates a page from the default row height, not the real heights: 205 pixels at 20 each give
// 10. The floor of 1 keeps the page keys moving in a very low viewport.
int Grid::pageRows() const
{
    const int rowPx = qMax(1, verticalHeader()->defaultSectionSize());
    return qMax(1, viewport()->height() / rowPx);
}

// True means the key was taken, even if the active cell could not move, as with Tab in the last
// visible column.
bool Grid::defaultKey(const GridKeyEvent &key)
{
    if (m_activeCol < 1)
        return false;
    // Skips hidden columns. With none left in that direction it returns the start, so the active
    // cell stays put.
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
    // While a cell is edited, Left and Right leave it only from the matching end of the text with
    // nothing selected; elsewhere they belong to the editor's cursor. Ctrl overrides this.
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
        // Starts one row short of the target so that the target itself is tried first: from row 30
        // with 10 rows to a page, stepRow starts at 21 and tries 20, then 19 if 20 is hidden.
        setActiveCell(m_activeCol, stepRow(qMax(1, m_activeRow - pageRows()) + 1, -1));
        return true;
    case Qt::Key_PageDown:
        setActiveCell(m_activeCol, stepRow(qMin(maxRows(), m_activeRow + pageRows()) - 1, 1));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!key.ctrl() && m_editing)
            return false;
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
        // Puts back the text the cell had on entry but keeps the editor open, with everything
        // selected.
        m_model->setRawText(m_activeCol, m_activeRow, m_textAtEntry);
        m_editor->setCellText(editTextFor(m_activeCol, m_activeRow));
        m_editor->selectAll();
        return true;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        if (!key.ctrl())
            return false;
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
    if (m_editing) {
        // The event passes eventFilter on its way to the editor; the flag stops the filter from
        // running processKey a second time.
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
    if (m_internalFocus)
        return; // the grid holds the focus for its editor a moment (placeEditor)
    if (m_editing) {
        // The flag keeps the editor's own FocusIn from emitting focusGained as well, so one
        // arrival gives one signal.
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
        if (m_forwarding)
            return false;
        if (processKey(static_cast<QKeyEvent *>(event)))
            return true;
        QScopedValueRollback forwarding(m_forwarding, true);
        // The key is delivered by hand here, so true must follow, or the editor would get it
        // twice.
        QCoreApplication::sendEvent(m_editor, event);
        return true;
    }
    case QEvent::InputMethod: {
        const auto *im = static_cast<QInputMethodEvent *>(event);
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
        // A popup opening, or the grid itself taking the focus, does not end the edit.
        if (fe->reason() != Qt::PopupFocusReason && QApplication::focusWidget() != this)
            commitEdit();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        emit cellDoubleClicked(m_activeCol, m_activeRow);
        return false;
    default:
        return false;
    }
}

} // namespace grid
