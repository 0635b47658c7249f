#pragma once

#include "config.h"

#include <array>
#include <functional>

// Loading and saving the configuration rows of the CommonDatabase. Each row carries the fixed
// identifier "000000000001" and a second key (class, group number). A load keeps the in-memory value of
// a missing row or of a field without value; a save writes every row in one exclusive transaction and
// rolls everything back on any error. All return false on failure and show nothing.
//
// The saves write the in-memory records; the writes store the records given and leave memory alone, so
// that a window can save its copy and make it current only once it is stored.
namespace storage {

bool loadClasses();
bool saveClasses();
bool writeClasses(const std::array<ClassInfo, kClasses> &classes);
bool loadGroups();
bool saveGroups();
bool writeGroups(const std::array<GroupInfo, kGroups> &groups);
bool loadItemDefinitions();
bool saveItemDefinitions();
bool writeItemDefinitions(const std::array<ItemDefinitions, kClasses> &items);
bool loadPrintSettings();
bool savePrintSettings();

// The class names and the groups in one exclusive transaction: both are stored or neither. beforeCommit,
// when given, runs once both are written and before the commit; its false rolls everything back.
bool saveClassesAndGroups(const std::array<ClassInfo, kClasses> &classes, const std::array<GroupInfo, kGroups> &groups,
                          const std::function<bool()> &beforeCommit = {});

} // namespace storage
