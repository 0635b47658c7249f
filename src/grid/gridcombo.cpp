// Combo cells: the list of entries of a cell, opened under it, and the keys that choose without it.

#include "grid.h"
#include "gridprivate.h"

#include <QKeyEvent>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace grid {

// The open list of a combo cell: a popup under the cell; a click or Enter chooses, Escape or a click
// outside closes it without a choice.
class ComboPopup : public QListWidget
{
public:
    explicit ComboPopup(Grid *grid) : QListWidget(grid), m_grid(grid)
    {
        // As a popup the list is a window of its own although the grid is its parent, so openFor
        // places it in screen coordinates.
        setWindowFlags(Qt::Popup);
        setObjectName(u"comboList"_s);
        setFrameShape(QFrame::Box);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(true);
        connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(row(item)); });
    }

    void openFor(int col, int row, const QRect &cellOnScreen)
    {
        m_col = col;
        m_row = row;
        // One list serves all combo cells of the grid, so the entries of the cell opened before
        // must go first.
        clear();
        addItems(m_grid->comboEntries(col, row));
        setFont(m_grid->font());
        const int current = m_grid->comboIndex(col, row);
        // comboIndex counts from 1 and list rows from 0. A cell that holds no entry opens with the
        // first one highlighted.
        setCurrentRow(current > 0 ? current - 1 : 0);
        const int rowHeight = qMax(1, sizeHintForRow(0));
        // At most 12 rows show at once: 30 entries give a list 12 rows high that scrolls, 3
        // entries one of 3 rows.
        const int shown = qBound(1, count(), 12);
        const int width = qMax(cellOnScreen.width(), sizeHintForColumn(0) + 2 * frameWidth() + 24);
        setGeometry(cellOnScreen.left(), cellOnScreen.bottom() + 1, width, shown * rowHeight + 2 * frameWidth());
        show();
        setFocus(Qt::PopupFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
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
        // Closing first means that handlers of textChanged and comboChosen run with the list
        // already shut, when comboList() returns null.
        close();
        if (listRow >= 0)
            m_grid->chooseComboEntry(m_col, m_row, listRow + 1);
    }

    Grid *m_grid;
    int m_col = 0;
    int m_row = 0;
};

void Grid::setComboCell(int col, int row, const QStringList &entries)
{
    CellFormat f;
    f.kind = CellKind::Combo;
    f.entries = entries;
    setCellFormat(col, row, f);
}

int Grid::comboIndex(int col, int row) const
{
    const QString raw = m_model->rawText(col, row);
    // A text missing from the list makes indexOf return −1, which becomes 0, the same answer as
    // for an empty cell.
    return raw.isEmpty() ? 0 : int(comboEntries(col, row).indexOf(raw)) + 1;
}

void Grid::setComboIndex(int col, int row, int index)
{
    const QStringList entries = comboEntries(col, row);
    // An index outside the list empties the cell just as 0 does.
    m_model->setRawText(col, row, index >= 1 && index <= entries.size() ? entries.at(index - 1) : QString());
}

void Grid::chooseComboEntry(int col, int row, int index)
{
    const CellStyle s = cellStyle(col, row);
    if (s.kind != CellKind::Combo || s.locked || index < 1 || index > s.entries.size())
        return;
    const QString &entry = s.entries.at(index - 1);
    // Choosing the entry the cell already holds emits nothing, so it does not count as an edit.
    if (m_model->rawText(col, row) == entry)
        return;
    // The text is stored before the signals go out, so their handlers read the new entry from the
    // cell.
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
    // Scrolling comes first because visualRect depends on the scroll position.
    ensureCellVisible(col, row);
    // Cells in frozen columns are measured in the frozen view, whose viewport also has to do the
    // mapping to the screen.
    const bool frozen = m_frozen && col <= m_frozenCols;
    QAbstractItemView *view = frozen ? static_cast<QAbstractItemView *>(m_frozen) : this;
    const QRect cell = view->visualRect(cellIndex(col, row));
    m_comboPopup->openFor(col, row, QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

QWidget *Grid::comboList() const
{
    return m_comboPopup && m_comboPopup->isVisible() ? m_comboPopup : nullptr;
}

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
        // The ends do not wrap: on entry 5 of 5 Shift+Down asks for 5 again, which
        // chooseComboEntry ignores. An empty cell counts as 0, so either key picks entry 1.
        const int next = key.key == Qt::Key_Up ? qMax(1, current - 1) : qMin(int(s.entries.size()), current + 1);
        chooseComboEntry(col, row, next);
        return true;
    }
    if (!typed.isEmpty() && typed.at(0).isPrint() && !key.ctrl() && !alt) {
        // The next entry after the present one that starts with the typed character, from the top again.
        const int count = int(s.entries.size());
        const int current = comboIndex(col, row);
        for (int step = 1; step <= count; ++step) {
            // The modulo wraps the search and leaves the present entry until last. With 4 entries
            // and the third chosen, the order is 4, 1, 2, 3; from an empty cell it is 1, 2, 3, 4.
            const int index = (current + step - 1) % count + 1;
            if (s.entries.at(index - 1).startsWith(typed, Qt::CaseInsensitive)) {
                chooseComboEntry(col, row, index);
                return true;
            }
        }
        // A printable character that matches no entry is consumed as well, so it goes no further
        // than the cell.
        return true;
    }
    return false;
}

} // namespace grid
