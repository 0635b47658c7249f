#pragma once

#include "storage/datastore.h"

#include <QList>
#include <QString>
#include <QStringList>

// The check of a data folder's database files: every file opened and read through by the engine's own
// checks, without changing or making any.
namespace usecases {

struct FileCheck
{
    enum Status {
        Sound,
        Missing,    // the file is not there (a group file is made at the next start of work)
        Damaged,    // opened, and the checks found faults (findings)
        NotOpened,  // cannot be opened or read: a password that does not fit, another installation holding it
    };
    int index = 0; // 0 the CommonDatabase, 1..10 the group files
    QString file;  // its name
    Status status = Sound;
    QStringList findings; // the checks' words
    QString error;        // why it could not be opened

    bool ok() const { return status == Sound || (status == Missing && index != 0); }
};

// The CommonDatabase and the ten group files of the folder, in that order.
QList<FileCheck> checkDataFiles(const storage::DataFolder &data);

} // namespace usecases
