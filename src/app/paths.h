#pragma once

#include "shell/state.h"

#include "storage/datastore.h"
#include <QString>
#include <QStringList>

// Where the program and its data live, and the per-user values kept about them.
namespace shell {

// The ProgramFolder: the override when given, else the executable's folder when it is writable, else the
// user's application-data folder (created when missing). Always ends with a separator.
QString resolveProgramFolder(const QString &overrideFolder, const QString &executableFolder);

// Fills the DataFolder of app (app.data.dataFolder) for its operating mode. Standalone: the ProgramFolder. Network: the
// folder under "net" (the ProgramFolder when empty), written back normalised and probed; an unreachable folder shows
// the forced-change message, resets "net" to the ProgramFolder and returns false.
bool resolveDataFolder(AppSession &app);

// The initial menu's network-setting dialog. Returns true when the DataFolder (data.dataFolder) changed.
bool changeNetworkFolder(storage::DataFolder &data);

// Shown when the CommonDatabase cannot be probed. OK makes the ProgramFolder the DataFolder and returns
// true (the caller probes again); Cancel returns false and the program ends.
bool forceNetworkFolderReset(storage::DataFolder &data);

// The current group from the text of "grp": anything but a number in 1..maxGroups gives 1.
int parseGroupNumber(const QString &text);

// Deletes every "*.tmp" file of the folder; failures are ignored.
void deleteTemporaryFiles(const QString &folder);

// Clears the DataFolder of what interrupted work left: the empty "-journal" a failed save leaves beside a
// database file (removed while the file is held exclusively, so that no one is using it), and in network
// operation the "*.tmp" and "*.part" files of an operation cut off on another PC. Only files older than a
// day (by the clock given) that no process of this PC holds open are touched; failures are ignored.
// Returns the names removed.
QStringList removeStaleFiles(const storage::DataFolder &data, bool network, const QDateTime &now);

} // namespace shell
