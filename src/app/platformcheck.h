#pragma once

#include <QString>

// The check of the operating system's version against the supported range 4.0 to 5.1.
namespace shell {

enum class PlatformSupport { TooOld, Supported, TooNew };

// major.minor read as a decimal number: 4.10 equals 4.1, 5.1 is the last supported version.
PlatformSupport classifyPlatformVersion(int major, int minor);

QString tooOldPlatformText();
QString tooNewPlatformText();

// Shows the message for the version (none when supported) and returns whether the program may go on.
// Yes to the browser question opens the maker's web site (webSite, from the installation configuration).
bool runPlatformVersionCheck(int major, int minor, const QString &webSite);

// The check on the running platform. A platform without Windows version numbers always passes.
bool checkRunningPlatform();

} // namespace shell
