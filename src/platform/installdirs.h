#pragma once

#include <QString>

// Where the files the program reads but never writes are: beside the executable in a build tree, in the
// installation's share/kuramasu and libexec/kuramasu (found relative to the executable) when installed.
namespace platform {

// The folder of what the program ships to read (help pages, a postal-code file an administrator puts there):
// share/kuramasu of the installation the executable in executableFolder belongs to when that folder exists,
// else executableFolder itself (a build tree). Ends with a separator.
QString installedDataFolder(const QString &executableFolder);

// The helper program name started by the program: beside the executable when it is there (a build tree, a
// test's copy), else in the installation's libexec/kuramasu.
QString helperProgramPath(const QString &executableFolder, const QString &name);

} // namespace platform
