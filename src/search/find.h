#pragma once

#include "storage/config.h"
#include "storage/customer.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

// Find: the next cell that contains a text, on the customer list (the string items of every customer of
// the group) or in the history rows of the current customer. A search works cell by cell and always
// starts after the current position, wrapping round, so that the current position itself is tried last.
namespace search {

// What the find dialog confirmed last; kept in memory for the run.
struct FindSettings
{
    QString text;
    bool fuzzy = false;
    // "fnx" asks for a text first while none has been confirmed.
    bool isSet() const { return !text.isEmpty(); }
};

// Whether a cell contains the search text. Exact: code for code. Fuzzy: both sides folded as the
// engine's text comparison folds them (width, hiragana and katakana, letter case; voicing marks count).
class TextFinder
{
public:
    explicit TextFinder(const FindSettings &settings);
    bool fuzzy() const { return m_fuzzy; }
    // The text as it is compared: folded when fuzzy.
    QString prepared(QStringView text) const;
    bool contains(QStringView cell) const;
    // Whether an already prepared text contains the search text.
    bool preparedContains(QStringView prepared) const;

private:
    QString m_needle;
    bool m_fuzzy;
};

// The string items a find on the list looks at: those whose column the list shows (a heading). A column
// without a heading is hidden and may still hold old data; a hit there would land where nobody sees it.
std::array<bool, storage::kStringItems> searchableStringItems(const storage::ItemDefinitions &items);

struct CellHit
{
    int col = 0; // 0: not found
    int row = 0;
    bool found() const { return row > 0; }
    bool operator==(const CellHit &) const = default;
};

// The list: rows after activeRow first, wrapping from the last row to row 1, activeRow itself last (an
// active row outside the list starts at row 1). A row whose whole list line does not contain the text is
// passed over at once; otherwise the first searchable string column containing it is the hit. A hit's col
// is its list column (2..37: string item n is column n + 1).
CellHit findInList(const QList<storage::CustomerListEntry> &entries, int activeRow, const TextFinder &finder,
                   const std::array<bool, storage::kStringItems> &searchable);

// The history rows: columns 4..7 of rows 1..rows. The search starts after the active cell: in its row
// from column 4 when the active column is left of column 4, after column 7 when it is right of it; left
// to right, then the next row from column 4, wrapping from the last row to row 1, so that the start cell
// is tried last. Empty cells are skipped.
inline constexpr int kHistoryFindFirstCol = 4;
inline constexpr int kHistoryFindLastCol = 7;
using CellText = std::function<QString(int col, int row)>;
CellHit findInHistory(int rows, int activeCol, int activeRow, const CellText &cellText, const TextFinder &finder);

} // namespace search
