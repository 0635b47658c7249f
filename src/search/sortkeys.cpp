/*
 * Reads and writes the two sort keys and orders of a class in the installation settings, for the
 * list or the history rows, and maps a history key code to its column.
 */
#include "sortkeys.h"

#include <array>

namespace search {
namespace {

template<typename Settings>
auto &keysOf(Settings &s, SortTarget target)
{
    return target == SortTarget::List ? s.listSortKeys : s.historySortKeys;
}

template<typename Settings>
auto &ordersOf(Settings &s, SortTarget target)
{
    return target == SortTarget::List ? s.listSortOrders : s.historySortOrders;
}

} // namespace

SortKeys storedSortKeys(const storage::InstallationSettings &settings, SortTarget target, int classNumber)
{
    // Reading clamps the class number, so 0 gives the keys of class 1. Writing ignores a number
    // out of range instead, so that no other class's keys are overwritten.
    const size_t c = size_t(qBound(1, classNumber, storage::kStoredClasses) - 1);
    const auto &keys = keysOf(settings, target)[c];
    const auto &orders = ordersOf(settings, target)[c];
    return {keys[0], orders[0], keys[1], orders[1]};
}

void storeSortKeys(storage::InstallationSettings &settings, SortTarget target, int classNumber, const SortKeys &keys)
{
    if (classNumber < 1 || classNumber > storage::kStoredClasses)
        return;
    const size_t c = size_t(classNumber - 1);
    keysOf(settings, target)[c] = {keys.key1, keys.key2};
    ordersOf(settings, target)[c] = {keys.order1, keys.order2};
}

int historySortColumn(int code)
{
    static constexpr std::array<int, kHistorySortKeys> columns{1, 2, 4, 5, 6, 7, 8};
    return code >= 1 && code <= kHistorySortKeys ? columns[size_t(code - 1)] : 0;
}

} // namespace search
