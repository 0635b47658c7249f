#pragma once

#include "storage/config.h"
#include "storage/customer.h"

#include <QWidget>

#include <array>

namespace grid {
class EditState;
class Grid;
} // namespace grid

// The history input screen ("aah"): the dated log of up to 300 rows of the current customer file, each
// with a check mark, a date, a calendar button, four strings and a number, and above it the one-row sum
// grid with the total of the number column.
//
// The cells are the record's in-memory form, as on the basic input screen: fillFrom() writes the seven
// packed history columns into the grid without counting as an edit, writeTo() reads them back for the
// save. The row commands of the main window ("rin", "rdl", "rup", "rdn", "rls") act on the active row.
//
// The total always agrees with the rows: it follows every change of the number column, whether typed,
// deleted, pasted, cut, undone with Escape, or made by a row command or a sort. It lives in a display-only
// cell that shows sums beyond the range a number cell accepts (300 × 9,999,999,999.9999).
namespace screens {

class HistoryScreen : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        CheckCol = 1,
        DateCol,
        CalendarCol,
        String1Col,
        String2Col,
        String3Col,
        String4Col,
        NumberCol,
    };
    static constexpr int kColumns = 8;
    static constexpr int kRows = storage::kHistoryRows;
    static constexpr int kStringBytes = 40;

    // editState: the customer file's edit state, which the screen's edits mark (null: none); its owner keeps
    // it alive.
    explicit HistoryScreen(grid::EditState *editState, QWidget *parent = nullptr);

    grid::Grid *historyGrid() const { return m_history; }
    grid::Grid *sumGrid() const { return m_sum; }

    // Column headings from the class's eight history headings, the kanji-input flags of the string
    // columns, the decimals and separator of the number column and of the total.
    void applyItemDefinitions(const storage::ItemDefinitions &items);

    // Writes the seven packed history columns into the grid (an empty text empties its column) and places
    // the active cell in column 1 below the last used row, as "rls" would. Never counts as an edit.
    void fillFrom(const storage::CustomerRecord &record);

    // Reads the seven columns back into the record's packed texts (an unused column as the empty text), a
    // cell still being edited committed first. lAahRowS and dAahSum follow from these texts in the save.
    void writeTo(storage::CustomerRecord &record);

    // The highest row whose check reads "1" or whose date, string or number cell holds text; 0 for none.
    // An unticked check box alone never makes a row used.
    int lastUsedRow() const;

    // The total as its cell shows it (decimals and separator of the history number column).
    QString sumText() const;

    // The row commands. Each acts on the active row and marks the record changed when it changes a row.
    // "rin": a blank row before the active one; the last row of the grid is lost. When the last used row
    //        is the last row the user is asked first, and No changes nothing.
    void insertRowBeforeActive();
    // "rdl": deletes the active row after the user said Yes; the rows below move up.
    void deleteActiveRow();
    // "rup" / "rdn": the active row changes places with the one above / below, and the active cell goes with
    // it. Nothing happens in the first row (up) or the last row (down).
    void moveActiveRowUp();
    void moveActiveRowDown();
    // "rls": the active cell goes, in its column, to the row after the last used one (the last used row
    // itself when that is the last row; row 1 when no row is used).
    void goBelowLastUsedRow();

    // Puts the keyboard focus on the history grid and brings its active cell into view. Used when the screen
    // becomes the visible one.
    void activate();

signals:
    // "cal" for the calendar button of a row; the row's date cell has become the active cell before.
    void commandRequested(const QString &code, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();
    void swapActiveRowWith(int other);
    int rowBelowLastUsed() const;
    // A row command is the user's edit (a screen without an edit state marks nothing).
    void markModified();
    void keepActiveCellInView();
    // Takes the number cells of rows first..last again and shows the new total.
    void updateSum(int first, int last);

    grid::EditState *m_editState;
    grid::Grid *m_sum;
    grid::Grid *m_history;
    // The number column's values in ten-thousandths, one per row, so that a change of one cell costs one
    // cell's reading, not 300.
    std::array<qint64, kRows> m_rowUnits{};
};

} // namespace screens
