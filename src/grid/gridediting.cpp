// Editing a cell: the active cell, entering and leaving it, the editor over it and what it writes back.

#include "grid.h"
#include "gridprivate.h"

#include "celleditor.h"

#include "platform/beep.h"
#include "storage/cp932.h"
#include "storage/values.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace grid {

// ---- active cell ----

void Grid::setActiveCell(int col, int row)
{
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return;
    if (col == m_activeCol && row == m_activeRow) {
        // Made current again: the cell is entered afresh, its whole text selected, and a block selected
        // before shrinks to the cell.
        selectionModel()->select(cellIndex(col, row), QItemSelectionModel::ClearAndSelect);
        refreshEditor();
        selectAllText();
    } else {
        selectionModel()->setCurrentIndex(cellIndex(col, row), QItemSelectionModel::ClearAndSelect);
    }
    ensureCellVisible(col, row);
}

void Grid::ensureCellVisible(int col, int row)
{
    if (col > m_frozenCols && !isColHidden(col)) {
        scrollTo(cellIndex(col, row));
        return;
    }
    // A frozen column never scrolls sideways: bring the row into view in whatever column is shown.
    const int shownCol = columnAt(0);
    if (shownCol >= 0)
        scrollTo(m_model->index(row - 1, shownCol));
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    const int col = current.isValid() ? current.column() + 1 : 0;
    const int row = current.isValid() ? current.row() + 1 : 0;
    if (col == m_activeCol && row == m_activeRow)
        return;
    const int oldCol = m_activeCol;
    const int oldRow = m_activeRow;
    leaveCell(true);
    m_activeCol = col;
    m_activeRow = row;
    if (oldCol > 0)
        m_model->notifyCell(oldCol, oldRow);
    emit activeCellMoved(oldCol, oldRow, col, row);
    enterCell(true);
    if (col > 0) {
        ensureCellVisible(col, row);
        viewport()->update();
        if (m_frozen)
            m_frozen->viewport()->update();
    }
}

bool Grid::canEditCell(int col, int row) const
{
    if (!m_editable || col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return false;
    const CellStyle s = cellStyle(col, row);
    return isTextKind(s.kind) && !s.locked && !isRowHidden(row) && !isColHidden(col);
}

bool Grid::isNavigable(int col, int row) const
{
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows() || isRowHidden(row) || isColHidden(col))
        return false;
    const CellStyle s = cellStyle(col, row);
    return !s.locked && s.kind != CellKind::Label && s.kind != CellKind::Picture;
}

void Grid::enterCell(bool)
{
    const bool focusInside = hasFocus() || m_editor->hasFocus();
    if (!canEditCell(m_activeCol, m_activeRow)) {
        if (m_editor->isVisible()) {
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
    p.setColor(QPalette::Base, s.background.isValid() ? s.background : m_model->rowColor(m_activeRow));
    p.setColor(QPalette::Text, Qt::black);
    m_editor->setPalette(p);
    m_textAtEntry = m_model->rawText(m_activeCol, m_activeRow);
    m_editor->setCellText(editTextFor(m_activeCol, m_activeRow));
    m_editing = true;
    placeEditor();
    if (focusInside) {
        QScopedValueRollback internal(m_internalFocus, true);
        m_editor->setFocus(Qt::OtherFocusReason);
    }
    // Entering a cell selects its whole text, so that typing replaces it.
    m_editor->selectAll();
    emit editModeChanged(m_activeCol, m_activeRow, true);
}

void Grid::leaveCell(bool)
{
    if (!m_editing)
        return;
    const int col = m_activeCol;
    const int row = m_activeRow;
    const bool changed = finishEdit();
    m_editing = false;
    emit editModeChanged(col, row, false);
    if (changed)
        emit changedCellLeft(col, row);
}

bool Grid::finishEdit()
{
    if (!m_editing)
        return false;
    const int col = m_activeCol;
    const int row = m_activeRow;
    const CellStyle s = cellStyle(col, row);
    QString raw = m_model->rawText(col, row);
    if (raw != m_textAtEntry) {
        const CellValue value = fitCellValue(s, raw);
        if (value.fit != CellFit::Rejected) {
            raw = value.text;
        } else {
            // No partial or impossible date is ever kept; any other value the cell cannot take gives way
            // to what the cell held. Either way the user hears it.
            platform::beep();
            emit inputRejected(col, row);
            raw = s.kind == CellKind::Date ? QString() : m_textAtEntry;
        }
    }
    m_model->setRawText(col, row, raw);
    const bool changed = raw != m_textAtEntry;
    m_textAtEntry = raw;
    if (m_editor->text() != editTextFor(col, row))
        m_editor->setCellText(editTextFor(col, row));
    return changed;
}

void Grid::commitEdit()
{
    if (finishEdit())
        emit changedCellLeft(m_activeCol, m_activeRow);
}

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
    m_textAtEntry = m_model->rawText(m_activeCol, m_activeRow);
    const QString text = editTextFor(m_activeCol, m_activeRow);
    if (m_editor->text() != text) {
        m_editor->setCellText(text);
        m_editor->selectAll();
    }
}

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
    const QString raw = s.kind == CellKind::Number ? storage::normalizeNumberText(text).text : text;
    // The editor already shows the text; only the model is brought up to date.
    m_model->setRawText(m_activeCol, m_activeRow, raw);
    ensureCellVisible(m_activeCol, m_activeRow);
    emit textChanged(m_activeCol, m_activeRow);
}

void Grid::placeEditor()
{
    if (!m_editing) {
        return;
    }
    const QModelIndex index = cellIndex(m_activeCol, m_activeRow);
    QWidget *host = viewport();
    QRect rect;
    if (m_frozen && m_activeCol <= m_frozenCols) {
        host = m_frozen->viewport();
        rect = m_frozen->visualRect(index);
    } else {
        rect = visualRect(index);
    }
    if (m_editor->parentWidget() != host) {
        // Hiding a focused widget hands the focus on as Tab would, and Tab moves the active cell: the grid
        // holds the focus while its editor goes over to the other view.
        const bool hadFocus = m_editor->hasFocus();
        QScopedValueRollback internal(m_internalFocus, true);
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
        m_editor->setParent(host);
        m_editor->installEventFilter(this);
        if (hadFocus) {
            m_editor->show();
            m_editor->setFocus(Qt::OtherFocusReason);
        }
    }
    // Leave the grid line and the active frame visible around the editor, and as much room for the text
    // as the painted cell gives it.
    m_editor->setGeometry(rect.adjusted(1, 1, -1, -1));
    m_editor->show();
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

int bytesBefore(const QString &text, int chars)
{
    return int(storage::cp932::byteLength(QStringView(text).left(qBound(0, chars, int(text.size())))));
}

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
    const int start = m_editor->hasSelectedText() ? m_editor->selectionStart() : m_editor->cursorPosition();
    return bytesBefore(m_editor->text(), start);
}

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
    onEditorTextEdited(QString());
}

CellFit Grid::writeUserText(int col, int row, const QString &input)
{
    const CellStyle s = cellStyle(col, row);
    if (s.locked || isRowHidden(row) || isColHidden(col))
        return CellFit::Fits;
    if (!isTextKind(s.kind) && s.kind != CellKind::Check && s.kind != CellKind::Combo)
        return CellFit::Fits;
    // Under the cell's rules: a text too long is cut to what fits, a number is shown to the cell's
    // decimals, a value of another kind is refused and the cell keeps its text.
    const CellValue value = fitCellValue(s, typedCellText(s, input));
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

void Grid::pasteIntoEditor(const QString &pasted)
{
    const CellStyle s = cellStyle(m_activeCol, m_activeRow);
    const QString text = typedCellText(s, pasted);
    if (s.kind != CellKind::Text || s.maxBytes <= 0) {
        m_editor->paste(); // the editor's rules refuse what the cell cannot hold, with a beep
        return;
    }
    // A text cell takes as much of the paste as its byte limit leaves room for beside the text that
    // stays, cut after a whole character, and says so; it never drops the paste.
    QString kept = m_editor->text();
    if (m_editor->hasSelectedText())
        kept.remove(m_editor->selectionStart(), m_editor->selectedText().size());
    const qsizetype room = qMax<qsizetype>(0, s.maxBytes - storage::cp932::byteLength(kept));
    const QString fitting = storage::cp932::truncateToBytes(text, room);
    if (!fitting.isEmpty())
        m_editor->insert(fitting);
    if (fitting.size() < text.size())
        platform::beep();
}

} // namespace grid
