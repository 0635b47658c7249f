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
// said in a warning. The file is never without a complete copy under its own name.
bool compactOneFile(const QString &path, const QString &password);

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
// copy ran to its end.
bool backupOrRestore(const AppSession &app, QWidget *owner, const StatusText &status, MaintenanceMode mode);

namespace testing {
// Makes the next copy's progress window cancel once done files have been copied (-1: never).
void cancelCopyAfter(int files);
} // namespace testing

} // namespace shell
