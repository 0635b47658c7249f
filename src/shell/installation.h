#pragma once

#include "limits.h"

#include "platform/settingkeys.h"

#include <QString>

// Values fixed for one installation, kept in "kuramasu.ini" in the ProgramFolder (its keys and defaults:
// platform::inikeys). A missing file is created with the defaults so that an administrator finds every value
// in one place.
namespace shell {

struct InstallationConfig
{
    OperatingMode mode = OperatingMode::Standalone;
    // The passwords of the program's own database files, of the postal-code database and of the previous
    // version's data.
    QString databasePassword = platform::inikeys::kDatabasePassword.defaultValue.toString();
    QString postalPassword = platform::inikeys::kPostalPassword.defaultValue.toString();
    QString previousVersionPassword = platform::inikeys::kPreviousVersionPassword.defaultValue.toString();
    QString webSite = platform::inikeys::kWebSite.defaultValue.toString();
    // PrintToFile: every print goes to this PDF file without asking (automation); empty prints as chosen.
    QString printToFile = platform::inikeys::kPrintToFile.defaultValue.toString();
};

QString installationFileName();

// Reads the installation file of programFolder, writing it with defaults when it is missing.
// Unknown or empty values keep their defaults.
InstallationConfig loadInstallationConfig(const QString &programFolder);

} // namespace shell
