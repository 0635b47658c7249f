#pragma once

#include "initialvalueswindow.h"
#include "itemsettingswindow.h"

// The settings commands of the main window that change the configuration: "hed" (item settings) and "ini"
// (initial values). Each opens its window over a copy; only a successful save makes the copy current and
// applies it to the screens.
namespace shell {

class CommandDispatcher;
class WorkSession;

// Registers "hed" and "ini" with the application's dispatcher.
void registerItemSettingsCommands(CommandDispatcher &commands, WorkSession &session);

// Stores the item definitions of every class ("hed", with the retry dialog); on success they become
// current and every screen shows them. False when the user gave up.
bool storeItemSettings(WorkSession &session, const ItemDefinitionsSet &items);

// Stores the initial values ("ini", with the retry dialog); on success they become current, the list takes
// its frozen columns and the screens the item definitions of the current group's class. When that class
// changed, the widths are kept under the old class and the list is read again in the new class's order,
// with the cursor on the same customer file. False when the user gave up.
bool storeInitialValues(WorkSession &session, const InitialValues &values);

void editItemSettings(WorkSession &session);
void editInitialValues(WorkSession &session);

} // namespace shell
