/*
 * Moves whole grid columns through the grid's clip functions, scanning the raw cell texts up to
 * the first filled one to recognise a blank column.
 */
#include "inputscreen.h"

#include "grid/grid.h"

namespace screens {

void fillColumn(grid::Grid &grid, int col, const QString &columnText)
{
    grid.setClip(col, 1, col, grid.maxRows(), columnText);
}

QString columnText(const grid::Grid &grid, int col)
{
    bool empty = true;
    for (int row = 1; row <= grid.maxRows() && empty; ++row)
        empty = grid.gridModel()->rawText(col, row).isEmpty();
    return empty ? QString() : grid.clip(col, 1, col, grid.maxRows());
}

} // namespace screens
