#pragma once

#include <QString>

// A small log for support: the details of failures (the operation, the file, the engine's or system's
// text) that the dialogs do not show. Appended to "kuramasu.log" in the per-user application-data folder;
// when it grows beyond its bound the older half is kept as "kuramasu.log.1". Never give it passwords or
// customer values.
namespace platform {

void logFailure(const QString &operation, const QString &file, const QString &detail);

// The log file, and a folder of the caller's choosing instead of the application-data folder (tests).
QString logFilePath();
void setLogFolder(const QString &folder);

// The size beyond which the log is rotated.
inline constexpr qint64 kLogLimitBytes = 256 * 1024;

} // namespace platform
