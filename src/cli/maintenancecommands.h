#pragma once

#include "clitool.h"

#include <QList>

// The maintenance of kuramasu-cli: backup, restore, the conversion of the previous version's data and the
// postal-code file, over the same use cases as the initial menu and kuramasu-zipdb.
namespace cli {

// "backup", "restore", "convert" and "zipdb", for the table of commands.
QList<Command> maintenanceCommands();

} // namespace cli
