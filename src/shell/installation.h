#pragma once

#include "limits.h"

#include <QString>

// Values fixed for one installation, kept in "kuramasu.ini" in the ProgramFolder. A missing file is
// created with the defaults so that an administrator finds every value in one place.
namespace shell {

struct InstallationConfig
{
    OperatingMode mode = OperatingMode::Standalone;
    QString databasePassword = QStringLiteral("tzq58vne");        // the program's own database files
    QString postalPassword = QStringLiteral("fcy92tuk");          // the postal-code database
    QString previousVersionPassword = QStringLiteral("hrw47dma"); // data of the previous version
    QString webSite = QStringLiteral("https://www.harukakobo.jp/");
    // PrintToFile: every print goes to this PDF file without asking (automation); empty prints as chosen.
    QString printToFile;
};

QString installationFileName();

// Reads the installation file of programFolder, writing it with defaults when it is missing.
// Unknown or empty values keep their defaults.
InstallationConfig loadInstallationConfig(const QString &programFolder);

} // namespace shell
