/*
 * Appends one line per failure to a log file, rotating the file first when it has grown too large.
 * logFailure holds the mutex from choosing the path to writing the line, so entries from several
 * threads do not mix and setLogFolder cannot change the folder midway.
 */
#include "log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

struct LogState
{
    QMutex mutex;
    QString folder; // empty: the application-data folder
};

LogState &logState()
{
    static LogState s;
    return s;
}

} // namespace

// Takes no lock itself: logFailure calls it while holding the mutex, which is not recursive, so
// locking here would deadlock.
QString logFilePath()
{
    LogState &s = logState();
    const QString folder =
        s.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : s.folder;
    return QDir(folder).filePath(u"kuramasu.log"_s);
}

void setLogFolder(const QString &folder)
{
    QMutexLocker locker(&logState().mutex);
    logState().folder = folder;
}

void logFailure(const QString &operation, const QString &file, const QString &detail)
{
    QMutexLocker locker(&logState().mutex);
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).path());
    if (QFileInfo(path).size() > kLogLimitBytes) {
        // QFile::rename does not overwrite, so the previous ".1" file has to go first.
        QFile::remove(path + u".1"_s);
        QFile::rename(path, path + u".1"_s);
    }
    QFile log(path);
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return; // a log that cannot be written must not become a failure of its own
    log.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u'\t' + operation + u'\t'
                   + QDir::toNativeSeparators(file) + u'\t' + detail;
    // Keeps an entry on one line even when the detail text has several.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    log.write(line.toUtf8() + '\n');
}

} // namespace platform
