#pragma once

#include "storage/settingsfiles.h"

// The sort keys of a class: two list keys with their orders, which the storage layer applies every time
// the list is read, and two history keys with their orders, applied to the history rows on demand. They
// live in the installation settings, one set per class.
namespace search {

inline constexpr int kListSortKeys = storage::kListColumns; // list key codes 1..76 (the list columns; 1 creation order)
inline constexpr int kHistorySortKeys = 7;                  // history key codes 1..7

struct SortKeys
{
    int key1 = 1;
    int order1 = 1; // 1 ascending, 2 descending
    int key2 = 2;
    int order2 = 1;
    bool operator==(const SortKeys &) const = default;
};

enum class SortTarget { List, History };

// The stored keys of a class (1..3; the settings have room for 8).
SortKeys storedSortKeys(const storage::InstallationSettings &settings, SortTarget target, int classNumber);
void storeSortKeys(storage::InstallationSettings &settings, SortTarget target, int classNumber, const SortKeys &keys);

// The history column of a history key code: 1 check, 2 date, 3..6 the strings (columns 4..7; the calendar
// button column 3 has no key), 7 the number (column 8). 0 for any other code.
int historySortColumn(int code);

} // namespace search
