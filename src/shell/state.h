#pragma once

#include "installation.h"

#include <QString>

// The shell's global state, fixed at start-up. The folders and the database password live in the
// storage layer (storage::state()); only the initial menu changes the DataFolder and the current group
// before work starts.
namespace shell {

struct AppState
{
    InstallationConfig installation;
    int currentGroup = 1; // 1..maxGroups
};

AppState &app();

} // namespace shell
