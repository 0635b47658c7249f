#pragma once

#include "platform/version.h"
#include "storage/capacity.h"
#include "storage/conditionmark.h"

#include <QString>

// Fixed values of the program: capacity limits, product titles, operating mode and condition marks.
// They are set once and never change while the program runs.
namespace shell {

// The capacity limits belong to storage, where every layer can read them.
using storage::CapacityLimits;
using storage::kLimits;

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
