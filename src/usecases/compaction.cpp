/*
 * Clears a leftover temporary file, has the storage engine compact one database file through that
 * path, and on success narrows the file's permissions if asked.
 */
#include "compaction.h"

#include "storage/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace usecases {

QString compactionTemporaryPath(const QString &path)
{
    // Databases in one folder share this path (a.mdb and b.mdb both give tmp.mdb), so their
    // compactions must run one after another.
    return QFileInfo(path).dir().filePath(u"tmp.mdb"_s);
}

storage::Result compactDataFile(const QString &path, const QString &password, bool privateFile,
                                const std::function<void()> &whileWorking)
{
    const QString temporary = compactionTemporaryPath(path);
    // A failed delete ends the call before the database is touched.
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
        return storage::Result::failed(u"the leftover temporary file cannot be deleted: "_s + temporary);
    const storage::Result compacted = storage::compactDatabaseFileInPlace(path, temporary, password, {}, whileWorking);
    if (compacted && privateFile)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return compacted;
}

} // namespace usecases
