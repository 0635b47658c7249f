/*
 * Locates the data folder and helper programs relative to the executable's folder, falling back to
 * a second place when the first choice does not fit.
 */
#include "installdirs.h"

#include "files.h"
#include "platform/installpaths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform {

QString installedDataFolder(const QString &executableFolder)
{
    const QString installed = QDir::cleanPath(executableFolder + u'/' + QString::fromUtf8(KURAMASU_DATA_FROM_BIN));
    return ensureTrailingSeparator(QFileInfo(installed).isDir() ? installed : QDir::cleanPath(executableFolder));
}

QString helperProgramPath(const QString &executableFolder, const QString &name)
{
    const QString beside = QDir(executableFolder).filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Returned without a check, so a path alone does not prove that the program exists.
    return QDir::cleanPath(executableFolder + u'/' + QString::fromUtf8(KURAMASU_LIBEXEC_FROM_BIN) + u'/' + name);
}

} // namespace platform
