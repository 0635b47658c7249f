#pragma once

#include "screens/masterwindows.h"
#include "storage/datastore.h"

#include <optional>

namespace grid {
class Grid;
} // namespace grid

// The master commands of the main window: "msc" (choose an entry into the cell), "msr" (register the
// cell's text) and "mse" (edit the whole master), each for the master of the cell under the cursor of
// the visible input screen.
namespace shell {

class CommandDispatcher;
class MainWindow;
class WorkSession;

// The master of the cursor position: the kind, the field, and the cell an entry is written into.
struct MasterTarget
{
    int kind = 0; // 0: no master here
    screens::MasterField field;
    grid::Grid *grid = nullptr;
    int col = 0;
    int row = 0;
};

MasterTarget masterTarget(WorkSession &session);

// The master call for any caller (the input screens, the condition editor, bulk change): reads the master
// of `kind`, says so when it has no entry, shows the call window and, after a choice, keeps the learning
// switch and saves the learned order, in the data folder given. Returns the chosen entry, nothing when the user chose
// none.
std::optional<QString> chooseMasterEntry(storage::DataFolder &data, MainWindow *window, int kind,
                                         const screens::MasterField &field);

// Registers "msc", "msr" and "mse" with the application's dispatcher.
void registerMasterCommands(CommandDispatcher &commands, WorkSession &session);

void callMaster(WorkSession &session);
void registerMaster(WorkSession &session);
void editMaster(WorkSession &session);

} // namespace shell
