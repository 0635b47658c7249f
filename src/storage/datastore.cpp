/*
 * Derives file locations from the two folders by plain concatenation, so a folder lacking its
 * final separator gives a wrong path.
 */
#include "datastore.h"

using namespace Qt::StringLiterals;

namespace storage {

QString databaseFileName(int index)
{
    // Zero-padded to two digits: 7 gives mlx30x07.mdb; indexes 100 apart would share a name.
    return u"mlx30x%1.mdb"_s.arg(index % 100, 2, 10, QLatin1Char('0'));
}

QString DataFolder::databasePath(int index) const
{
    return dataFolder + databaseFileName(index);
}

DatabaseFile DataFolder::database(int index) const
{
    return {databasePath(index), password, privateFiles};
}

QString DataFolder::generalSettingsPath() const
{
    return dataFolder + generalSettingsFileName();
}

QString DataFolder::installationSettingsPath() const
{
    return programFolder + installationSettingsFileName();
}

void DataFolder::setConfigurationDefaults()
{
    // Replaces only the four records; folders, password and privateFiles keep their values.
    config = defaultConfiguration();
    general = defaultGeneralSettings();
    installation = defaultInstallationSettings();
    print = defaultPrintSettings();
}

} // namespace storage
