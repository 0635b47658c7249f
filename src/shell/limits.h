#pragma once

#include "platform/version.h"
#include "storage/conditionmark.h"

#include <QString>

// Fixed values of the program: capacity limits, product titles, operating mode and condition marks.
// They are set once and never change while the program runs.
namespace shell {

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

inline QString productTitle()
{
    return QStringLiteral("『クラマス』");
}

inline QString productVersionTitle()
{
    return QStringLiteral("『クラマス " KURAMASU_VERSION_TITLE "』");
}

inline QString detailedVersion()
{
    // The build letter follows the four numbers of the version.
    return QStringLiteral(KURAMASU_VERSION ".b");
}

enum class OperatingMode { Standalone, Network };

QString modeLine(OperatingMode mode);

using storage::ConditionMark;

} // namespace shell
