#pragma once

#include "access.h"
#include "config.h"
#include "result.h"
#include "settingsfiles.h"

#include <QString>

#include <array>

// What the initial values window stores: the general settings file and the class names and groups of the
// CommonDatabase, as one change.
namespace storage {

// Writes the class names and groups in one transaction of the CommonDatabase (common) and, before it commits, the
// general settings file at generalPath (temporary file and rename). A failure anywhere leaves both as they
// were: the database is rolled back, and a settings file already replaced gets its old bytes back (or is
// removed when there was none). Memory is not touched. Failed, with the description of the step that
// failed, on failure; nothing is shown.
Result saveInitialValues(const DatabaseFile &common, const QString &generalPath, const GeneralSettings &general,
                         const std::array<ClassInfo, kClasses> &classes, const std::array<GroupInfo, kGroups> &groups);

} // namespace storage
