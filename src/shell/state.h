#pragma once

#include "installation.h"

#include "storage/datastore.h"

// One run of the program: its data folder (with the configuration loaded from it), the installation
// configuration of kuramasu.ini and the current group. runProgram creates it and start-up fills it; the
// initial menu, the work session and the commands are handed it and keep a reference, never a copy.
// Only the initial menu changes the DataFolder and the current group before work starts.
namespace shell {

struct AppSession
{
    storage::DataFolder data;
    InstallationConfig installation;
    int currentGroup = 1; // 1..maxGroups
};

} // namespace shell
