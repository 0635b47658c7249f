#pragma once

#include "access.h"
#include "config.h"
#include "datastore.h"
#include "result.h"

#include <array>
#include <functional>

// Loading and saving the configuration rows of the CommonDatabase. Each row carries the fixed
// identifier "000000000001" and a second key (class, group number). A load keeps the in-memory value of
// a missing row or of a field without value; a save writes every row in one exclusive transaction and
// rolls everything back on any error. A failure returns failed with the engine's description and shows
// nothing; a failed load leaves the data folder as it was.
//
// The loads fill the data folder's records and the saves write them; the writes store the records given
// into the CommonDatabase file given and leave the data folder alone, so that a window can save its copy
// and make it current only once it is stored.
namespace storage {

Result loadClasses(DataFolder &folder);
Result saveClasses(const DataFolder &folder);
Result writeClasses(const DatabaseFile &common, const std::array<ClassInfo, kClasses> &classes);
Result loadGroups(DataFolder &folder);
Result saveGroups(const DataFolder &folder);
Result writeGroups(const DatabaseFile &common, const std::array<GroupInfo, kGroups> &groups);
Result loadItemDefinitions(DataFolder &folder);
Result saveItemDefinitions(const DataFolder &folder);
Result writeItemDefinitions(const DatabaseFile &common, const std::array<ItemDefinitions, kClasses> &items);
Result loadPrintSettings(DataFolder &folder);
Result savePrintSettings(const DataFolder &folder);
Result writePrintSettings(const DatabaseFile &common, const PrintSettings &settings);

// Whether the definitions the caller's window or screens were prepared with (the data folder's in-memory
// class of the group and that class's item definitions) are still the ones stored in the CommonDatabase.
// Every write of customer records that places values by item slot calls it once it holds the group's file
// inside its transaction: an item move of another installation holds every group file while it runs, so
// what this reads cannot change before the caller commits. DefinitionsChanged when another installation
// has changed them (nothing should be written then), failed when the file cannot be read. A folder without
// a CommonDatabase has no stored definitions to disagree.
Result checkItemDefinitions(const DataFolder &folder, int group);
// The same on a connection that already holds the CommonDatabase (a write of the common file itself).
Result checkItemDefinitionsIn(Database &common, const DataFolder &folder, int group);
// For a write of every group of a class (the item move): the stored class of every group and the stored
// definitions of the class, on a connection that holds the CommonDatabase.
Result checkClassDefinitionsIn(Database &common, const DataFolder &folder, int classNumber);

// The message for a write refused by checkItemDefinitions: the user refreshes and tries again.
// typingKept: the refused values are still in the window, for the user to note before the refresh.
QString itemDefinitionsChangedText(bool typingKept);

// The class names and the groups in one exclusive transaction: both are stored or neither. beforeCommit,
// when given, runs once both are written and before the commit; its failure rolls everything back and is
// returned.
Result saveClassesAndGroups(const DatabaseFile &common, const std::array<ClassInfo, kClasses> &classes,
                            const std::array<GroupInfo, kGroups> &groups,
                            const std::function<Result()> &beforeCommit = {});

} // namespace storage
