/*
 * Checks the database files of a data folder one after another and returns one FileCheck for each,
 * whatever its state, so one bad file does not hide the others.
 */
#include "filecheck.h"

#include "storage/engine.h"

#include <QFileInfo>

namespace usecases {

QList<FileCheck> checkDataFiles(const storage::DataFolder &data)
{
    QList<FileCheck> checks;
    for (int index = 0; index <= storage::kGroups; ++index) {
        FileCheck check;
        check.index = index;
        check.file = storage::databaseFileName(index);
        const QString path = data.databasePath(index);
        // Tested first so that an absent file counts as missing rather than as one that failed to
        // open. Of the later tests, a failed read outranks findings, and no branch leaves the
        // initial Sound.
        if (!QFileInfo(path).isFile()) {
            check.status = FileCheck::Missing;
        } else if (const storage::Result read = storage::checkDatabaseFile(path, data.password, check.findings);
                   !read) {
            check.status = FileCheck::NotOpened;
            check.error = read.error();
        } else if (!check.findings.isEmpty()) {
            check.status = FileCheck::Damaged;
        }
        checks.append(check);
    }
    return checks;
}

} // namespace usecases
