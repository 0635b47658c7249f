/*
 * Fills a storage::DataFolder from two folder paths and an optional password, then loads its
 * storage. pointAtDataFolder sets paths, password and file privacy and checks that the database is
 * there; openDataFolder runs it first and goes on only when it reports no problem. Both ini
 * settings come through iniValue, which opens the file anew on each call.
 */
#include "folderaccess.h"

#include "platform/files.h"
#include "platform/settingkeys.h"
#include "storage/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace usecases {

namespace inikeys = platform::inikeys;

namespace {

QString iniValue(const QString &programFolder, const platform::TextSetting &key)
{
    const QString path = platform::ensureTrailingSeparator(programFolder) + inikeys::kFileName.toString();
    if (!QFileInfo::exists(path))
        return key.defaultValue.toString();
    const QSettings ini(path, QSettings::IniFormat);
    // contains() tells a key set to an empty text from a missing one; only the missing one gets
    // the default.
    return ini.contains(key.path()) ? ini.value(key.path()).toString() : key.defaultValue.toString();
}

} // namespace

QString instanceLockPath(const QString &programFolder)
{
    return platform::ensureTrailingSeparator(programFolder) + u"kuramasu.lock"_s;
}

QString configuredDatabasePassword(const QString &programFolder)
{
    return iniValue(programFolder, inikeys::kDatabasePassword);
}

bool configuredNetworkOperation(const QString &programFolder)
{
    return iniValue(programFolder, inikeys::kOperatingMode).compare(inikeys::kNetwork, Qt::CaseInsensitive) == 0;
}

FolderOpening pointAtDataFolder(const QString &dataFolder, const QString &programFolder,
                                const std::optional<QString> &password, storage::DataFolder &data)
{
    // Returns before data is touched; the later NotADataFolder return leaves data already filled
    // in.
    if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isDir())
        return {FolderProblem::FolderMissing, dataFolder, {}};
    data.dataFolder = platform::ensureTrailingSeparator(QDir(dataFolder).absolutePath());
    // Must be set before the password and privateFiles, which read the ini in this folder. With
    // dataFolder "/srv/d" and no programFolder, both become "/srv/d/".
    data.programFolder = programFolder.isEmpty()
                             ? data.dataFolder
                             : platform::ensureTrailingSeparator(QDir(programFolder).absolutePath());
    // A given but empty password still wins over the ini; only nullopt reads it.
    data.password = password ? *password : configuredDatabasePassword(data.programFolder);
    data.privateFiles = !configuredNetworkOperation(data.programFolder);
    data.setConfigurationDefaults();
    if (!QFileInfo(data.databasePath(0)).isFile())
        return {FolderProblem::NotADataFolder, data.databasePath(0), {}};
    return {};
}

FolderOpening openDataFolder(const QString &dataFolder, const QString &programFolder,
                             const std::optional<QString> &password, storage::DataFolder &data, int group)
{
    if (FolderOpening pointed = pointAtDataFolder(dataFolder, programFolder, password, data); !pointed)
        return pointed;
    // Needs the paths and password set above, and comes before the load so that the key work
    // overlaps it.
    storage::prefetchStartupKeys(data, group);

    storage::StartupProblem problem;
    if (storage::loadStorageAtStartup(data, {}, &problem))
        return {};
    // Only a wrong password keeps its own kind; every other load problem becomes Failed, with file
    // and error passed on.
    if (problem.kind == storage::StartupProblem::PasswordDoesNotFit)
        return {FolderProblem::PasswordDoesNotFit, problem.file, problem.error};
    return {FolderProblem::Failed, problem.file, problem.error};
}

} // namespace usecases
