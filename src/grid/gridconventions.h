#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QWidget;

// The rules every grid of the program follows: dressing, the keyboard, what the cell events mean for the
// edit state, the edit commands of the main window, remembered column widths and the busy label.
// Each screen passes only what is its own: the columns and rows its keys may reach, and (through
// Grid::setEditState) the edit state its edits mark, if any.
namespace grid {

class Grid;

// The columns and rows keyboard movement may reach; 0 in a last member means the grid's last.
struct KeyRange
{
    int firstCol = 1;
    int lastCol = 0;
    int firstRow = 1;
    int lastRow = 0;
};

enum class DressMode {
    PerColumn, // judge each column by the kind of its first data row and dress the whole column
    PerCell    // grids whose kinds vary within a column: judge and dress every cell
};

// The grid area outside the cells gets the desktop's button-face colour; button cells get the button-face
// button colour and the #E0E0E0 background; check cells the #E0E0E0 background.
void dressGrid(Grid &grid, DressMode mode = DressMode::PerColumn);

// Makes the cell active under the guard of the grid's edit state, so the move counts as no edit.
void setActiveCell(Grid &grid, int col, int row);

// The keyboard rules (arrows with their caret rules, Ctrl+arrows, Page Up/Down, Ctrl+Home/End, Delete in
// number and date cells, Ctrl+A, F2). Returns whether the key was consumed; a key that is not consumed
// goes to the grid unchanged. Delete in a number or date cell marks the grid's edit state.
bool handleKey(Grid &grid, int key, Qt::KeyboardModifiers modifiers, const KeyRange &range);

// Rows one Page Up or Page Down moves: (inner height − heading height) / (first data row height + 20
// twips), truncated, at least 1.
int pageSize(const Grid &grid);

// The conventions bound to one grid: the key rules as its key handler, the grid's edit state marked on typing
// and check clicks (unless its guard is alive; a grid without an edit state marks nothing), no column
// narrower than 3 character widths, and the active cell made current again when the grid gains the focus.
class GridConventions : public QObject
{
    Q_OBJECT
public:
    GridConventions(Grid *grid, const KeyRange &range);
    void setRange(const KeyRange &range) { m_range = range; }
    const KeyRange &range() const { return m_range; }

private:
    void markModified();
    Grid *m_grid;
    KeyRange m_range;
};

// Attaches the conventions to a grid (owned by the grid).
GridConventions *attachConventions(Grid *grid, const KeyRange &range = {});

// The narrowest a user may make a column, in character widths.
constexpr double kMinimumColWidth = 3.0;

enum class EditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

// Delivers a main-window edit command to the focused control: to a grid as its keystroke (Ctrl+Z,
// Ctrl+X, Ctrl+C, Ctrl+V, Delete, Ctrl+A) so that the key rules apply, to a plain text box as the text
// box's own operation. Returns false when the focused widget is neither.
bool editCommand(QWidget *focused, EditCommand command);


// The main window's status label during a long operation: left-aligned, pink (#FFA0FF), shown, with the
// text of message code 11 (address conversion), 21 (item change) or 31 (font selection). Off restores
// the label's previous alignment, colours, text and visibility. An unknown code changes nothing and
// returns false.
bool busyLabelOn(QLabel *label, int code);
void busyLabelOff(QLabel *label);

} // namespace grid
