#pragma once

// The capacity limits of the program, set once here: how much a data folder, a customer file and a print job
// hold at most. Storage, search, exchange, print, the screens and the shell take their limits from here, and
// the version window lists them.
namespace storage {

struct CapacityLimits
{
    int maxClasses = 3;
    int maxGroups = 10;
    int maxCustomersPerGroup = 20000;
    int maxHistoryRows = 300;
    int imageRows = 1; // rows of three images, plus the one image of basic input
    int maxExtendedRows = 20;
    int maxMasterEntries = 50000; // per master kind
    int maxPrintSettings = 10;
    int maxPrintPages = 500;

    constexpr int maxCustomersInAll() const { return maxGroups * maxCustomersPerGroup; }
};

inline constexpr CapacityLimits kLimits{};

} // namespace storage
