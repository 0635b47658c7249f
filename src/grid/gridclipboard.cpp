// The selected block and the clipboard: copy, cut and paste of blocks as tab-separated text.

#include "grid.h"
#include "gridprivate.h"

#include "celleditor.h"

#include "platform/beep.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace grid {

// ---- selection and clipboard ----

GridBlock Grid::selectedBlock() const
{
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    // With nothing selected the active cell stands in for the block; in a grid without one that is
    // column 0, which is why copy and cut return when col is below 1.
    if (indexes.isEmpty())
        return {m_activeCol, m_activeRow, m_activeCol, m_activeRow};
    // The opposite extremes let the first index set all four bounds. The result is the rectangle
    // around the selection: cells (2, 3) and (4, 1) give columns 2 to 4 and rows 1 to 3,
    // unselected cells included.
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
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void Grid::copyToClipboard()
{
    const GridBlock b = selectedBlock();
    if (b.col < 1)
        return;
    const bool oneCell = b.col == b.col2 && b.row == b.row2;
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
    // The copy has to come first, because the loop below empties the cells it reads. Cells that
    // fail isTextKind are copied but keep their content.
    copyToClipboard();
    for (int r = b.row; r <= b.row2; ++r)
        for (int c = b.col; c <= b.col2; ++c)
            if (isTextKind(cellKind(c, r)))
                writeUserText(c, r, QString());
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
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r')) {
        if (m_editing)
            pasteIntoEditor(text);
        else if (writeUserText(m_activeCol, m_activeRow, text) >= CellFit::Cut)
            platform::beep();
        return;
    }
    const GridBlock target = selectedBlock();
    CellFit worst = CellFit::Fits;
    // With its last line end chopped above, "A\tB\r\nC\tD\r\n" gives two lines here. Left in
    // place, that line end would add an empty third line and write an empty text into the row
    // below.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the top left corner of the selected block counts: the pasted text sets the size,
        // and whatever passes the last row or column is dropped.
        const int row = target.row + i;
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

} // namespace grid
