#include "find.h"

#include "storage/textcompare.h"

namespace search {

TextFinder::TextFinder(const FindSettings &settings) : m_fuzzy(settings.fuzzy)
{
    m_needle = prepared(settings.text);
}

QString TextFinder::prepared(QStringView text) const
{
    return m_fuzzy ? storage::text::fold(text) : text.toString();
}

bool TextFinder::preparedContains(QStringView prepared) const
{
    return !m_needle.isEmpty() && prepared.contains(m_needle, Qt::CaseSensitive);
}

bool TextFinder::contains(QStringView cell) const
{
    if (cell.isEmpty() || m_needle.isEmpty())
        return false;
    return m_fuzzy ? preparedContains(prepared(cell)) : cell.contains(m_needle, Qt::CaseSensitive);
}

std::array<bool, storage::kStringItems> searchableStringItems(const storage::ItemDefinitions &items)
{
    std::array<bool, storage::kStringItems> searchable{};
    for (size_t i = 0; i < searchable.size(); ++i)
        searchable[i] = !items.stringHeadings[i].isEmpty();
    return searchable;
}

namespace {

// The first searchable string column of a line that contains the text, 0 for none. The line holds list
// columns 2..76 separated by tabs, so string item n is its field n − 1. Folding keeps the tabs where
// they are (no character folds to a tab, nor composes across one), so a folded line splits like the line.
int hitColumn(QStringView line, const TextFinder &finder, const std::array<bool, storage::kStringItems> &searchable)
{
    int field = 0;
    for (const QStringView cell : line.tokenize(u'\t')) {
        if (field >= storage::kStringItems)
            break;
        if (searchable[size_t(field)] && finder.preparedContains(cell))
            return storage::listColumnOfItem(field + 1);
        ++field;
    }
    return 0;
}

} // namespace

CellHit findInList(const QList<storage::CustomerListEntry> &entries, int activeRow, const TextFinder &finder,
                   const std::array<bool, storage::kStringItems> &searchable)
{
    const int rows = int(entries.size());
    if (rows == 0)
        return {};
    const int start = activeRow >= 1 && activeRow <= rows ? activeRow : rows; // rows + 1 wraps to row 1
    for (int step = 1; step <= rows; ++step) {
        const int row = (start - 1 + step) % rows + 1;
        const QString &line = entries.at(row - 1).listLine;
        // The whole line first: most rows hold the text nowhere and cost one scan.
        if (finder.fuzzy()) {
            const QString folded = finder.prepared(line);
            if (!finder.preparedContains(folded))
                continue;
            if (const int col = hitColumn(folded, finder, searchable))
                return {col, row};
        } else {
            if (!finder.preparedContains(line))
                continue;
            if (const int col = hitColumn(line, finder, searchable))
                return {col, row};
        }
    }
    return {};
}

CellHit findInHistory(int rows, int activeCol, int activeRow, const CellText &cellText, const TextFinder &finder)
{
    constexpr int width = kHistoryFindLastCol - kHistoryFindFirstCol + 1;
    const int cells = rows * width;
    if (cells <= 0)
        return {};
    const int row = activeRow >= 1 && activeRow <= rows ? activeRow : 1;
    // The start cell as a position in the row-by-row sequence of the searched cells; left of column 4 it
    // lies just before column 4 of the active row (the last cell of the previous row).
    int start;
    if (activeCol < kHistoryFindFirstCol)
        start = (row - 1) * width - 1;
    else
        start = (row - 1) * width + (qMin(activeCol, kHistoryFindLastCol) - kHistoryFindFirstCol);
    for (int step = 1; step <= cells; ++step) {
        const int at = (start + step + cells) % cells;
        const int r = at / width + 1;
        const int c = at % width + kHistoryFindFirstCol;
        const QString text = cellText(c, r);
        if (!text.isEmpty() && finder.contains(text))
            return {c, r};
    }
    return {};
}

} // namespace search
