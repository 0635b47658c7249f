#pragma once

#include "storage/config.h"
#include "storage/settingsfiles.h"

namespace grid {
class Grid;
} // namespace grid

// How the current class's item definitions become the headings and cell formats of the customer grids,
// and how their column widths are remembered per class. The screens call these with their own grids;
// every function writes under the grids' edit-state guard with redraw off, so nothing counts as an edit.
namespace screens {

// Decimal places of a stored code: 1..5 mean 0..4 places, anything else 0.
int decimalPlacesFromCode(int code);
// Decimal places of a packed label: "小数桁１".."小数桁４" mean 1..4, anything else (also "小数桁０") 0.
int decimalPlacesFromLabel(const QString &label);

// Customer list (76 columns): headings of the 72 items in columns 2..73, a column with an empty heading
// hidden and one with a heading shown; number columns 38..49 and the history sum column 76 with their
// decimals and separators; the frozen columns (column 1 plus frozenItemColumns) frozen and bold.
void applyListDefinitions(grid::Grid &list, const storage::ItemDefinitions &items, int frozenItemColumns);

// Basic input: row headings of the string, number, date and check grids; the kanji-input flag on each
// string row; decimals and separator on each number row.
void applyBasicDefinitions(grid::Grid &strings, grid::Grid &numbers, grid::Grid &dates, grid::Grid &checks,
                           const storage::ItemDefinitions &items);

// History: column headings 1..8, the kanji-input flags of columns 4..7, decimals and separator of column
// 8 and of the sum cell (column 2 of the one-row sum grid).
void applyHistoryDefinitions(grid::Grid &history, grid::Grid &sum, const storage::ItemDefinitions &items);

// Extended input (11 columns): the packed heading lists fill columns 1, 5, 7 and 10 row by row; columns
// 5, 7 and 10 shown only with the class's show flags; per row, column 2 the kanji-input flag and column 6
// the separator and decimal places.
void applyExtendedDefinitions(grid::Grid &extended, const storage::ItemDefinitions &items);

// Copies the widths of the three grids into the table under a class (1..8), and applies a class's
// widths to them. A grid may be null when it does not exist yet.
void storeColumnWidths(storage::InstallationSettings &settings, int classNumber, const grid::Grid *list,
                       const grid::Grid *history, const grid::Grid *extended);
void restoreColumnWidths(const storage::InstallationSettings &settings, int classNumber, grid::Grid *list,
                         grid::Grid *history, grid::Grid *extended);

} // namespace screens
