#pragma once

// Loading and saving the configuration rows of the CommonDatabase. Each row carries the fixed
// identifier "000000000001" and a second key (class, group number). A load keeps the in-memory value of
// a missing row or of a field without value; a save writes every row in one exclusive transaction and
// rolls everything back on any error. All return false on failure and show nothing.
namespace storage {

bool loadClasses();
bool saveClasses();
bool loadGroups();
bool saveGroups();
bool loadItemDefinitions();
bool saveItemDefinitions();
bool loadPrintSettings();
bool savePrintSettings();

} // namespace storage
