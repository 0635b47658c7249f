#pragma once

#include "access.h"
#include "config.h"
#include "datastore.h"

#include <array>
#include <functional>

// Loading and saving the configuration rows of the CommonDatabase. Each row carries the fixed
// identifier "000000000001" and a second key (class, group number). A load keeps the in-memory value of
// a missing row or of a field without value; a save writes every row in one exclusive transaction and
// rolls everything back on any error. All return false on failure and show nothing.
//
// The loads fill the data folder's records and the saves write them; the writes store the records given
// into the CommonDatabase file given and leave the data folder alone, so that a window can save its copy
// and make it current only once it is stored.
namespace storage {

bool loadClasses(DataFolder &folder);
bool saveClasses(const DataFolder &folder);
bool writeClasses(const DatabaseFile &common, const std::array<ClassInfo, kClasses> &classes);
bool loadGroups(DataFolder &folder);
bool saveGroups(const DataFolder &folder);
bool writeGroups(const DatabaseFile &common, const std::array<GroupInfo, kGroups> &groups);
bool loadItemDefinitions(DataFolder &folder);
bool saveItemDefinitions(const DataFolder &folder);
bool writeItemDefinitions(const DatabaseFile &common, const std::array<ItemDefinitions, kClasses> &items);
bool loadPrintSettings(DataFolder &folder);
bool savePrintSettings(const DataFolder &folder);
bool writePrintSettings(const DatabaseFile &common, const PrintSettings &settings);

// The class names and the groups in one exclusive transaction: both are stored or neither. beforeCommit,
// when given, runs once both are written and before the commit; its false rolls everything back.
bool saveClassesAndGroups(const DatabaseFile &common, const std::array<ClassInfo, kClasses> &classes,
                          const std::array<GroupInfo, kGroups> &groups, const std::function<bool()> &beforeCommit = {});

} // namespace storage
