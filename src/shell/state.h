#pragma once

#include "installation.h"

#include <QString>

// The program's global state, fixed at start-up. Only the initial menu changes the DataFolder and the
// current group before work starts.
namespace shell {

struct AppState
{
    QString programFolder; // ends with a separator
    QString dataFolder;    // ends with a separator
    InstallationConfig installation;
    int currentGroup = 1;     // 1..maxGroups
    bool recordDirty = false; // the current customer file has unsaved edits
};

AppState &app();

} // namespace shell
