#pragma once

#include "platform/filecause.h"
#include "storage/datastore.h"

#include <QString>
#include <QStringList>

#include <functional>

// Backup of the data folder to a folder on other media ("一括バックアップ") and its restore ("一括リストア"),
// the same for the initial menu and for kuramasu-cli. Both work on whole files while no database file is
// open; the caller asks its questions (through the hooks) and says how it went.
//
// A backup leaves a record of the set beside its files (backupRecordName): "incomplete" while it copies,
// the files with their sizes and digests once the last one is on the media. A restore takes only a complete
// set (a folder without a record, from an earlier version, is taken as it is), settles every database file
// it replaces so that no journal a file needs is lost, checks every copy against the record, and records
// itself in the data folder (unfinishedRestoreRecordName) until the caller ends it (finishRestore), so that
// the next start notices a restore cut off on the way.
namespace usecases {

// The data files of a folder that backup and restore carry: every file whose name begins with "mlx30x" in
// any letter case, except partial copies ("*.part") and the engine's journals and temporary files. Sorted
// by name.
QStringList backupSet(const QString &folder);

// The names of the two records; neither begins with "mlx30x", so neither is a file of the backup set.
QString backupRecordName();
QString unfinishedRestoreRecordName();

// Where a copy of data files has got to.
struct CopyProgress
{
    QString name;         // the file being copied
    int file = 0;         // its place, from 1
    int files = 0;        // how many the copy carries
    qint64 bytesDone = 0; // of every file together
    qint64 bytesTotal = 0;
    bool fileStarts = false; // the call before the file's first byte (else after a piece of it)
};

// What a backup or restore asks of its caller while it works. Every member may be empty: then files of the
// same names are replaced, nothing is shown, nothing cancels and a failed step is not tried again.
struct CopyHooks
{
    // The target folder already holds files of the names copied (their names there): true replaces them,
    // false ends the copy before anything is written.
    std::function<bool(const QStringList &existing)> replaceExisting;
    // Before each file and after each piece of it; false cancels (the file being copied is left out whole).
    std::function<bool(const CopyProgress &)> progress;
    // A database file cannot be opened exclusively (another installation holds it, or the password does
    // not open it), with the cause when the system named one: true tries again.
    std::function<bool(const QString &file, platform::FileCause cause)> retryHeldFile;
    // The copy of a file failed, with the cause when the system named one: true tries again.
    std::function<bool(const QString &file, platform::FileCause cause)> retryCopy;
};

struct CopyResult
{
    enum Outcome {
        Copied,        // every file is in the target folder (and the backup's record says so)
        NothingToCopy, // the source folder holds no data file
        Declined,      // replaceExisting said no: nothing was written
        Cancelled,     // progress said no: the files before it are copied
        SameFolder,    // the target is the source folder itself
        FileHeld,      // file could not be opened exclusively (nothing was copied)
        CopyFailed,    // the copy of file failed (cause, when the system named one)
        CopyDiffers,   // the copy of file has other bytes than the backup's record says (damaged media)
        RecordFailed,  // the record of the set, or of the restore, could not be written (file)
        IncompleteSet, // a restore from a folder whose record is incomplete or whose files differ from it
    };
    Outcome outcome = CopyFailed;
    QString file;
    platform::FileCause cause = platform::FileCause::Unknown;
    QStringList names; // the files the copy carries, in order

    explicit operator bool() const { return outcome == Copied; }
};

// Copies the backup set of the data folder into mediaFolder, after settling every database file (opened
// once exclusively, so that a write cut off by a crash is rolled back into the file). The record of the set
// says "incomplete" from before the first file is replaced until the last one is on the media.
CopyResult backUpDataFolder(const storage::DataFolder &data, const QString &mediaFolder, const CopyHooks &hooks = {});

// Restores the set of mediaFolder into the data folder, as one medium of a backup that may span several:
// refused (IncompleteSet, nothing changed) unless the set is complete; every database file to be replaced is
// settled first, and the data folder records the restore before its first file is replaced. The record
// stays until finishRestore: a restore from several media ends after the last one.
CopyResult restoreDataFolder(const storage::DataFolder &data, const QString &mediaFolder, const CopyHooks &hooks = {});

// Opens every database file of the data folder once exclusively, so that a write cut off by a crash is
// rolled back into its file, before work on the files as a whole. retryHeldFile as in CopyHooks. False with
// the file in heldFile when one cannot be opened (another installation holds it, or the password does not
// open it); a missing file is skipped.
bool settleDataFolder(const storage::DataFolder &data,
                      const std::function<bool(const QString &file, platform::FileCause cause)> &retryHeldFile,
                      QString *heldFile = nullptr);

// Ends the record of a restore in the data folder: every medium the user has is restored.
void finishRestore(const QString &dataFolder);

// The folder of a restore of the data folder that did not finish ("?" when it is not known); empty when
// there was none.
QString unfinishedRestoreFolder(const QString &dataFolder);

} // namespace usecases
