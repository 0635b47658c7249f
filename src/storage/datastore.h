#pragma once

#include "access.h"
#include "config.h"
#include "printsettings.h"
#include "settingsfiles.h"

#include "platform/settingkeys.h"

#include <QString>

// The data folder of one run and the configuration loaded from it. Start-up creates one DataFolder (the
// shell's AppSession owns it) and passes it to every load, save and operation that needs a file, the
// password or the configuration; nothing in storage finds it on its own. A window that edits settings
// works on a copy and makes it current only once it is stored.
namespace storage {

// Database files: index 0 is the CommonDatabase "mlx30x00.mdb", n the GroupDatabase of group n.
QString databaseFileName(int index);

struct DataFolder
{
    QString programFolder; // ends with a separator
    QString dataFolder;    // ends with a separator
    QString password = platform::inikeys::kDatabasePassword.defaultValue.toString();
    // Database files this installation creates are readable and writable by their owner only; in network
    // operation the shared folder's own permissions apply instead.
    bool privateFiles = true;

    // The configuration records, loaded from the CommonDatabase and the two settings files.
    Configuration config;
    GeneralSettings general;
    InstallationSettings installation;
    PrintSettings print;

    QString databasePath(int index) const;    // in the DataFolder
    DatabaseFile database(int index) const;   // its path with the password and the private-files rule
    QString generalSettingsPath() const;      // mlx30x.dt1 in the DataFolder
    QString installationSettingsPath() const; // mlx30x.dt2 in the ProgramFolder

    // Sets every configuration record (classes, groups, item definitions, both settings files and the
    // print settings) to the defaults of a new data folder.
    void setConfigurationDefaults();
};

} // namespace storage
