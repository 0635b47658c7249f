/*
 * Keeps the storage layer's single shared state and derives the full paths of its files from the
 * folders held there. Paths are plain concatenations, so the folders must be set first.
 */
#include "datastore.h"

using namespace Qt::StringLiterals;

namespace storage {

StorageState &state()
{
    static StorageState s;
    return s;
}

QString databaseFileName(int index)
{
    // Two digits, zero-padded: index 7 gives mlx30x07.mdb, and 107 gives the same name.
    return u"mlx30x%1.mdb"_s.arg(index % 100, 2, 10, QLatin1Char('0'));
}

QString databasePath(int index)
{
    return state().dataFolder + databaseFileName(index);
}

QString generalSettingsPath()
{
    return state().dataFolder + generalSettingsFileName();
}

QString installationSettingsPath()
{
    return state().programFolder + installationSettingsFileName();
}

void setConfigurationDefaults()
{
    StorageState &s = state();
    s.config = defaultConfiguration();
    s.general = defaultGeneralSettings();
    s.installation = defaultInstallationSettings();
    s.print = defaultPrintSettings();
}

} // namespace storage
