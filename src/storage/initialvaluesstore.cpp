/*
 * Ties a file replacement to a database commit. The settings file is written inside the callback
 * given to saveClassesAndGroups, and the bytes read beforehand are used to restore it if that call
 * fails later.
 */
#include "initialvaluesstore.h"

#include "configstore.h"

#include <QFile>
#include <QSaveFile>

namespace storage {
namespace {

// QSaveFile writes to a temporary file and swaps it in at commit(), so a failed write leaves the
// target as it was.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

Result saveInitialValues(const DatabaseFile &common, const QString &generalPath, const GeneralSettings &general,
                         const std::array<ClassInfo, kClasses> &classes, const std::array<GroupInfo, kGroups> &groups)
{
    // The bytes the file held, to put back should the commit fail after the file was replaced.
    QByteArray previous;
    bool existed = false;
    {
        QFile old(generalPath);
        if (old.open(QIODevice::ReadOnly)) {
            existed = true;
            previous = old.readAll();
        }
    }
    bool replaced = false;
    Result saved = saveClassesAndGroups(common, classes, groups, [&] {
        Result written = saveGeneralSettings(generalPath, general, common.privateFile);
        // Stays false if the callback didn't run or its write failed; the file then needs no
        // restoring.
        replaced = written.ok();
        return written;
    });
    if (!saved && replaced) {
        if (existed)
            replaceFile(generalPath, previous);
        else
            QFile::remove(generalPath);
    }
    return saved;
}

} // namespace storage
