#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// File and path utilities. Every file-system failure is offered to the user through the general error
// dialog (retry or give up); the caller only learns whether the operation succeeded.
namespace platform {

enum class ProbeResult { Found, NotFound, Failed };

struct Probe
{
    ProbeResult result = ProbeResult::NotFound;
    QString firstMatch; // file name (without folder) of the first match when Found
};

// Looks for the first file matching a path or a pattern with "*" and "?" in its last component.
// "*.*" matches every file, also one without an extension. An empty path is NotFound at once.
// A missing or unreadable folder is an error: the user may retry; giving up returns Failed.
Probe probeFile(const QString &pathOrPattern);

// Deletes a file; a missing file counts as deleted.
bool deleteFileWithRetry(const QString &path);

// Shows the folder browser. A path that begins with two separators (a share name rather than a mapped
// drive) is refused with a message, and the result is then empty like a cancel.
QString pickFolder(const QString &prompt, const QString &startPath = QString());

struct PathParts
{
    QString drive;
    QString directory;
    QString fileName;
    QString extension;
};

// Splits "C:\dir\sub\file.tar.mdb" into "C:", "\dir\sub", "file.tar", "mdb". Both "\" and "/" separate.
PathParts splitPath(const QString &path);

// Appends a separator unless the path already ends with one ("/" or "\"). The empty text stays empty, so
// that a missing folder can never turn into the file-system root.
QString ensureTrailingSeparator(const QString &path);

// Copies every file of sourceFolder that matches pattern into destinationFolder, replacing files of the
// same name. progress(done, total, fileName) is called before each file; returning false cancels.
// Returns false on cancel or when the user gives up after an error.
using CopyProgress = std::function<bool(int done, int total, const QString &fileName)>;
bool copyFiles(const QString &sourceFolder, const QString &pattern, const QString &destinationFolder,
               const CopyProgress &progress = {});

} // namespace platform
