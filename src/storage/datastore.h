#pragma once

#include "config.h"
#include "printsettings.h"
#include "settingsfiles.h"

#include "platform/settingkeys.h"

#include <QString>

// What the storage layer holds for the whole run: the folders and the database password, and the
// configuration records loaded at start-up.
namespace storage {

struct StorageState
{
    QString programFolder; // ends with a separator
    QString dataFolder;    // ends with a separator
    QString password = platform::inikeys::kDatabasePassword.defaultValue.toString();
    // Database files this installation creates are readable and writable by their owner only; in network
    // operation the shared folder's own permissions apply instead.
    bool privateFiles = true;
    Configuration config;
    GeneralSettings general;
    InstallationSettings installation;
    PrintSettings print;
};

StorageState &state();

// Database files: index 0 is the CommonDatabase "mlx30x00.mdb", n the GroupDatabase of group n.
QString databaseFileName(int index);
QString databasePath(int index);    // in the current DataFolder
QString generalSettingsPath();      // mlx30x.dt1 in the DataFolder
QString installationSettingsPath(); // mlx30x.dt2 in the ProgramFolder

// Sets every configuration record (classes, groups, item definitions, both settings files and the
// print settings) to the defaults of a new data folder.
void setConfigurationDefaults();

} // namespace storage
