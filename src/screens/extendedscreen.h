#pragma once

#include "storage/config.h"
#include "storage/customer.h"

#include <QWidget>

namespace grid {
class EditState;
class Grid;
} // namespace grid

// The extended input screen ("aae"): twenty free rows of the current customer file, each with one string,
// one number, one date and one check value under headings the class gives row by row.
//
// The heading columns (1, 5, 7 and 10) are locked labels filled from the class: the keyboard never enters
// them, and a click on one followed by typing changes nothing. They are never stored with the customer
// file. fillFrom() writes the four packed extended columns into the value columns without counting as an
// edit, writeTo() reads them back for the save. Buttons whose actions live elsewhere (masters, calendar)
// announce their command code through commandRequested.
namespace screens {

class ExtendedScreen : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        StringHeadingCol = 1,
        StringCol,
        MasterCallCol,
        MasterRegisterCol,
        NumberHeadingCol,
        NumberCol,
        DateHeadingCol,
        DateCol,
        CalendarCol,
        CheckHeadingCol,
        CheckCol,
    };
    static constexpr int kColumns = 11;
    static constexpr int kRows = storage::kExtendedRows;
    static constexpr int kStringBytes = 40;

    // editState: the customer file's edit state, which the screen's edits mark; its owner keeps it alive.
    explicit ExtendedScreen(grid::EditState *editState, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }

    // The class's heading lists into the heading columns; per row the kanji-input flag of the string and
    // the separator and decimals of the number (from the row's "小数桁n" text); the number, date and check
    // heading columns shown only with the class's flags.
    void applyItemDefinitions(const storage::ItemDefinitions &items);

    // Writes the four packed extended columns into the string, number, date and check columns (an empty
    // text empties its column). Never counts as an edit.
    void fillFrom(const storage::CustomerRecord &record);

    // Reads the four value columns back into the record's packed texts (an unused column as the empty
    // text), a cell still being edited committed first.
    void writeTo(storage::CustomerRecord &record);

    // Puts the keyboard focus on the grid. Used when the screen becomes the visible one.
    void activate();

signals:
    // "msc" and "msr" for the master buttons (the row's string cell has become the active cell before),
    // "cal" for the calendar button (the row's date cell has become the active cell before).
    void commandRequested(const QString &code, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    grid::EditState *m_editState;
    grid::Grid *m_grid;
};

} // namespace screens
