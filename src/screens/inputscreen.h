#pragma once

#include <QString>

namespace grid {
class Grid;
} // namespace grid

// What the input screens share in keeping the loaded customer file in their cells: a packed column text
// goes into one grid column and comes back out of it.
namespace screens {

// Writes a packed column text (one line per row, CR LF after each) into rows 1..maxRows of a column under
// the cells' rules; an empty text empties the column. Rows the text does not reach become empty.
void fillColumn(grid::Grid &grid, int col, const QString &columnText);

// The column as a packed column text of every row, as its cells show them; the empty text when every
// cell of the column is empty (the stored form of an unused block).
QString columnText(const grid::Grid &grid, int col);

} // namespace screens
