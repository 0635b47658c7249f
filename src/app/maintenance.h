#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The maintenance functions of the initial menu, which work on the data files as whole files while no
// database file is open: compaction of every database file ("ＤＢ最適化"), backup of every data file to
// a folder on other media ("一括バックアップ") and restore from there ("一括リストア"). They work on the data
// folder of the AppSession given.
namespace shell {

struct AppSession;

// Shows a text in the initial menu's status bar (the empty text clears it).
using StatusText = std::function<void(const QString &)>;

// "tmp.mdb" in the folder of the database file.
QString compactionTemporaryPath(const QString &path);

// Compacts one database file in place with the retry question "最適化できません。". A missing file is
// said in a warning. The file is never without a complete copy under its own name. The compacted file keeps
// the file's permissions; privateFile makes it its owner's alone (standalone operation).
bool compactOneFile(const QString &path, const QString &password, bool privateFile = false);

// "ＤＢ最適化(&C)": the question, every existing database file in order with the status text
// "ファイル最適化中です…（j/11）", the continue question after a failure, the closing message.
void optimiseDatabases(const AppSession &app, const StatusText &status);

enum class MaintenanceMode { Backup, Restore };

// The data files of a folder that backup and restore carry: every file whose name begins with "mlx30x"
// in any letter case, except partial copies ("*.part") and the engine's journals and temporary files.
// Sorted by name.
QStringList backupSet(const QString &folder);

// "一括バックアップ(&B)" and "一括リストア(&R)": the questions, the folder, the copy with its progress
// window, the closing message. owner: the window the progress window belongs to. Returns true when the
// copy ran to its end. restoreFrom: the folder of a restore run again (no folder is asked for then).
//
// A backup leaves a record of the set beside its files (backupRecordName): "incomplete" while it copies,
// the files with their sizes and digests once the last one is on the media. A restore takes only a
// complete set (a folder without a record, from an earlier version, is taken as it is), settles every
// database file it replaces so that no journal a file needs is lost, checks every copy against the
// record, and records itself in the data folder (unfinishedRestoreRecordName) until it has ended, so that
// the next start notices a restore cut off on the way.
bool backupOrRestore(const AppSession &app, QWidget *owner, const StatusText &status, MaintenanceMode mode,
                     const QString &restoreFrom = QString());

// The names of the two records; neither begins with "mlx30x", so neither is a file of the backup set.
QString backupRecordName();
QString unfinishedRestoreRecordName();

// The warning for a folder whose backup did not finish, and the question at the start after a restore
// that did not finish.
QString incompleteBackupText(const QString &folder);
QString unfinishedRestoreText(const QString &folder);

// The folder of a restore of the data folder that did not finish ("?" when it is not known); empty when
// there was none.
QString unfinishedRestoreFolder(const QString &dataFolder);

// At the start: after a restore that did not finish, says so and offers to run it again from the same
// folder. No drops the record. Returns true when the restore ran again to its end.
bool offerUnfinishedRestore(const AppSession &app, QWidget *owner, const StatusText &status);

namespace testing {
// Makes the next copy's progress window cancel once done files have been copied (-1: never).
void cancelCopyAfter(int files);
} // namespace testing

} // namespace shell
