/*
 * Turns a class's item definitions into headings, hidden columns, input flags and number formats
 * of the customer grids, and copies column widths to and from the settings. Each apply function
 * holds a Rewriting object for the grid it is changing, then writes headings into row 0 or column
 * 0, or into ordinary cells on the extended grid. Decimal settings arrive as codes or as labels
 * and are converted before setNumberFormat. The width functions share two templates that work on
 * one class's row of a table.
 */
#include "itemdefinitions.h"

#include "grid/editstate.h"
#include "grid/grid.h"

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

// Redraw off and edit marking suspended for the span of one re-formatting.
class Rewriting
{
public:
    explicit Rewriting(Grid &grid) : m_grid(grid), m_guard(grid.editState()) { m_grid.setRedraw(false); }
    // The destructor body runs before m_guard is destroyed, so redraw comes back on while edit
    // marking is still suspended.
    ~Rewriting() { m_grid.setRedraw(true); }

private:
    Grid &m_grid;
    EditState::Guard m_guard;
};

// A row of -1 addresses the whole column, and a column of -1 the whole row.
void setNumberFormat(Grid &grid, int col, int row, int places, bool separators)
{
    CellFormat f;
    f.decimals = places;
    f.thousands = separators;
    grid.setCellFormat(col, row, f);
}

} // namespace

int decimalPlacesFromCode(int code)
{
    return (code >= 1 && code <= 5) ? code - 1 : 0;
}

int decimalPlacesFromLabel(const QString &label)
{
    static const QStringList labels{u"小数桁１"_s, u"小数桁２"_s, u"小数桁３"_s, u"小数桁４"_s};
    // indexOf() gives -1 for an unknown label, so adding 1 yields 0 places; "小数桁３" is found at
    // index 2 and gives 3.
    return int(labels.indexOf(label)) + 1;
}

void applyListDefinitions(Grid &list, const storage::ItemDefinitions &items, int frozenItemColumns)
{
    Rewriting rewriting(list);
    // Visibility is set both ways, so a column hidden for one class comes back when the next class
    // has a heading for it.
    auto heading = [&list](int col, const QString &text) {
        list.setText(col, 0, text);
        list.setColHidden(col, text.isEmpty());
    };
    using storage::ItemKind;
    // i counts from 0 within its kind, while item numbers count from 1.
    const auto column = [](ItemKind kind, int i) {
        return storage::listColumnOfItem(storage::basicItemNumber(kind, i + 1));
    };
    for (int i = 0; i < storage::kStringItems; ++i)
        heading(column(ItemKind::String, i), items.stringHeadings[size_t(i)]);
    for (int i = 0; i < storage::kNumberItems; ++i) {
        heading(column(ItemKind::Number, i), items.numberHeadings[size_t(i)]);
        setNumberFormat(list, column(ItemKind::Number, i), -1, decimalPlacesFromCode(items.numberDecimals[size_t(i)]),
                        items.numberSeparators[size_t(i)]);
    }
    for (int i = 0; i < storage::kDateItems; ++i)
        heading(column(ItemKind::Date, i), items.dateHeadings[size_t(i)]);
    for (int i = 0; i < storage::kCheckItems; ++i)
        heading(column(ItemKind::Check, i), items.checkHeadings[size_t(i)]);
    setNumberFormat(list, storage::kListColumns, -1, decimalPlacesFromCode(items.historyDecimals),
                    items.historySeparators);
    // Column 1 is always frozen: 3 item columns give 4, a negative count gives 1, and a large one
    // stops at the last column. The loop below visits every column so that those no longer frozen
    // lose their bold.
    const int frozen = qBound(1, 1 + frozenItemColumns, list.maxCols());
    list.setFrozenCols(frozen);
    for (int col = 1; col <= list.maxCols(); ++col)
        list.setColBold(col, col <= frozen);
}

void applyBasicDefinitions(Grid &strings, Grid &numbers, Grid &dates, Grid &checks,
                           const storage::ItemDefinitions &items)
{
    {
        // Each grid has its own scope, so its redraw and edit marking resume before the next grid
        // is touched. Item i sits in row i + 1, with its heading in column 0.
        Rewriting rewriting(strings);
        for (int i = 0; i < storage::kStringItems; ++i) {
            strings.setText(0, i + 1, items.stringHeadings[size_t(i)]);
            strings.setImeOn(1, i + 1, items.stringIme[size_t(i)]);
        }
    }
    {
        Rewriting rewriting(numbers);
        for (int i = 0; i < storage::kNumberItems; ++i) {
            numbers.setText(0, i + 1, items.numberHeadings[size_t(i)]);
            setNumberFormat(numbers, -1, i + 1, decimalPlacesFromCode(items.numberDecimals[size_t(i)]),
                            items.numberSeparators[size_t(i)]);
        }
    }
    {
        Rewriting rewriting(dates);
        for (int i = 0; i < storage::kDateItems; ++i)
            dates.setText(0, i + 1, items.dateHeadings[size_t(i)]);
    }
    {
        Rewriting rewriting(checks);
        for (int i = 0; i < storage::kCheckItems; ++i)
            checks.setText(0, i + 1, items.checkHeadings[size_t(i)]);
    }
}

void applyHistoryDefinitions(Grid &history, Grid &sum, const storage::ItemDefinitions &items)
{
    {
        Rewriting rewriting(history);
        for (int i = 0; i < storage::kHistoryHeadings; ++i)
            history.setText(i + 1, 0, items.historyHeadings[size_t(i)]);
        for (int i = 0; i < 4; ++i)
            history.setImeOn(4 + i, -1, items.historyIme[size_t(i)]);
        setNumberFormat(history, 8, -1, decimalPlacesFromCode(items.historyDecimals), items.historySeparators);
    }
    Rewriting rewriting(sum);
    // The same decimals and separator as the number column, so that the total reads like the
    // values it adds up.
    setNumberFormat(sum, 2, 1, decimalPlacesFromCode(items.historyDecimals), items.historySeparators);
}

void applyExtendedDefinitions(Grid &extended, const storage::ItemDefinitions &items)
{
    Rewriting rewriting(extended);
    using storage::ItemDefinitions;
    for (int row = 1; row <= extended.maxRows(); ++row) {
        extended.setText(1, row, ItemDefinitions::clipLine(items.extendedHeadings[0], row));
        extended.setText(5, row, ItemDefinitions::clipLine(items.extendedHeadings[1], row));
        extended.setText(7, row, ItemDefinitions::clipLine(items.extendedHeadings[2], row));
        extended.setText(10, row, ItemDefinitions::clipLine(items.extendedHeadings[3], row));
        extended.setImeOn(2, row, ItemDefinitions::clipLine(items.extendedIme, row) == u"1"_s);
        // The extended decimals are stored as labels, not as the codes used for the other grids. A
        // separator line other than exactly "1" means no separator.
        setNumberFormat(extended, 6, row,
                        decimalPlacesFromLabel(ItemDefinitions::clipLine(items.extendedDecimals, row)),
                        ItemDefinitions::clipLine(items.extendedSeparators, row) == u"1"_s);
    }
    // The show flags begin with the second heading list: flag 0 governs column 5, which was filled
    // from extendedHeadings[1]. Column 1 has no flag and is not hidden here.
    extended.setColHidden(5, !items.extendedShown[0]);
    extended.setColHidden(7, !items.extendedShown[1]);
    extended.setColHidden(10, !items.extendedShown[2]);
}

namespace {

// table[class - 1][column - 1], as the installation settings hold the widths.
template<typename Table>
void store(Table &table, int classNumber, const Grid *grid)
{
    // A missing grid or a class outside the stored range leaves the table as it was.
    if (!grid || classNumber < 1 || classNumber > storage::kStoredClasses)
        return;
    auto &widths = table[size_t(classNumber - 1)];
    // The shorter of table row and grid sets the limit; table entries beyond the grid's columns
    // keep their earlier widths.
    for (int col = 1; col <= qMin(int(widths.size()), grid->maxCols()); ++col)
        widths[size_t(col - 1)] = float(grid->colWidth(col));
}

template<typename Table>
void restore(const Table &table, int classNumber, Grid *grid)
{
    if (!grid || classNumber < 1 || classNumber > storage::kStoredClasses)
        return;
    // Class 3 reads table[2], and its first entry goes to column 1, mirroring store().
    const auto &widths = table[size_t(classNumber - 1)];
    for (int col = 1; col <= qMin(int(widths.size()), grid->maxCols()); ++col)
        grid->setColWidth(col, widths[size_t(col - 1)]);
}

} // namespace

void storeColumnWidths(storage::InstallationSettings &settings, int classNumber, const Grid *list, const Grid *history,
                       const Grid *extended)
{
    store(settings.listWidths, classNumber, list);
    store(settings.historyWidths, classNumber, history);
    store(settings.extendedWidths, classNumber, extended);
}

// This overwrites the widths the grids have now, so widths worth keeping must be stored under
// their own class first.
void restoreColumnWidths(const storage::InstallationSettings &settings, int classNumber, Grid *list, Grid *history,
                         Grid *extended)
{
    restore(settings.listWidths, classNumber, list);
    restore(settings.historyWidths, classNumber, history);
    restore(settings.extendedWidths, classNumber, extended);
}

} // namespace screens
