/*
 * Turns the ini file in the program folder into one InstallationConfig. The struct's own defaults
 * are the starting point: a first start writes them out and returns them, and a later start
 * replaces them key by key with what the file holds.
 */
#include "installation.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace shell {

namespace inikeys = platform::inikeys;

QString installationFileName()
{
    return inikeys::kFileName.toString();
}

InstallationConfig loadInstallationConfig(const QString &programFolder)
{
    InstallationConfig config;
    const QString path = programFolder + installationFileName();
    // Asked before anything is written, because the sync below creates the file.
    const bool existed = QFileInfo::exists(path);
    QSettings ini(path, QSettings::IniFormat);
    if (!existed) {
        ini.setValue(inikeys::kOperatingMode.path(), inikeys::kOperatingMode.defaultValue.toString());
        ini.setValue(inikeys::kDatabasePassword.path(), config.databasePassword);
        ini.setValue(inikeys::kPostalPassword.path(), config.postalPassword);
        ini.setValue(inikeys::kPreviousVersionPassword.path(), config.previousVersionPassword);
        ini.setValue(inikeys::kWebSite.path(), config.webSite);
        // Puts the file on disk now, so that the permissions below have a file to act on.
        ini.sync();
        // It holds the passwords: its owner alone may read it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return config;
    }
    // Tells a missing key from an empty value: only the former gives the fallback.
    const auto text = [&](const platform::TextSetting &key, const QString &fallback) {
        const QString v = ini.value(key.path()).toString();
        return ini.contains(key.path()) ? v : fallback;
    };
    // Any value but the network word, a missing key included, means Standalone.
    config.mode = text(inikeys::kOperatingMode, QString()).compare(inikeys::kNetwork, Qt::CaseInsensitive) == 0
                      ? OperatingMode::Network
                      : OperatingMode::Standalone;
    // An empty password is meaningful (files without a password), so only a missing key falls back.
    config.databasePassword = text(inikeys::kDatabasePassword, config.databasePassword);
    config.postalPassword = text(inikeys::kPostalPassword, config.postalPassword);
    config.previousVersionPassword = text(inikeys::kPreviousVersionPassword, config.previousVersionPassword);
    // Unlike a password, an empty address is ignored and the default kept.
    const QString site = text(inikeys::kWebSite, QString());
    if (!site.isEmpty())
        config.webSite = site;
    config.printToFile = text(inikeys::kPrintToFile, config.printToFile);
    return config;
}

} // namespace shell
