/*
 * Reads the settings of one installation from an INI file in the program folder into an
 * InstallationConfig. When the file does not exist yet, the struct's own defaults are written to
 * it and returned directly; otherwise each key is read with its own rule for what a missing or
 * empty value means.
 */
#include "installation.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace shell {

QString installationFileName()
{
    return u"kuramasu.ini"_s;
}

InstallationConfig loadInstallationConfig(const QString &programFolder)
{
    InstallationConfig config;
    // The name is appended as it is, so programFolder has to end with a separator.
    const QString path = programFolder + installationFileName();
    // Asked before the sync below can create the file.
    const bool existed = QFileInfo::exists(path);
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(u"installation"_s);
    if (!existed) {
        ini.setValue(u"OperatingMode"_s, u"Standalone"_s);
        ini.setValue(u"DatabasePassword"_s, config.databasePassword);
        ini.setValue(u"PostalPassword"_s, config.postalPassword);
        ini.setValue(u"PreviousVersionPassword"_s, config.previousVersionPassword);
        ini.setValue(u"WebSite"_s, config.webSite);
        ini.sync();
        // It holds the passwords: its owner alone may read it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return config;
    }
    const auto text = [&](const QString &key, const QString &fallback) {
        const QString v = ini.value(key).toString();
        return ini.contains(key) ? v : fallback;
    };
    // Any text but "Network", in whatever case, gives Standalone, and so does a missing key.
    config.mode = text(u"OperatingMode"_s, QString()).compare(u"Network"_s, Qt::CaseInsensitive) == 0
                      ? OperatingMode::Network
                      : OperatingMode::Standalone;
    // An empty password is meaningful (files without a password), so only a missing key falls back.
    config.databasePassword = text(u"DatabasePassword"_s, config.databasePassword);
    config.postalPassword = text(u"PostalPassword"_s, config.postalPassword);
    config.previousVersionPassword = text(u"PreviousVersionPassword"_s, config.previousVersionPassword);
    // Unlike the passwords, an empty address counts as missing.
    const QString site = text(u"WebSite"_s, QString());
    if (!site.isEmpty())
        config.webSite = site;
    config.printToFile = text(u"PrintToFile"_s, QString());
    return config;
}

} // namespace shell
