#pragma once

#include "storage/datastore.h"

#include <QString>

#include <optional>

// Opening a data folder for work without the initial menu (kuramasu-cli): the password as the program
// finds it, the settings files and the CommonDatabase loaded as the start of work loads them.
namespace usecases {

// The password of the program's database files that kuramasu.ini in programFolder names (DatabasePassword),
// the default when the file or the key is missing. An empty value is a value: files without a password.
QString configuredDatabasePassword(const QString &programFolder);
// Whether kuramasu.ini in programFolder sets network operation (the files of a shared folder keep that
// folder's permissions).
bool configuredNetworkOperation(const QString &programFolder);

// The lock file of the ProgramFolder that a running copy of the program holds ("kuramasu.lock").
QString instanceLockPath(const QString &programFolder);

enum class FolderProblem {
    None,
    FolderMissing,      // the data folder is not there
    NotADataFolder,     // it holds no CommonDatabase (mlx30x00.mdb): nothing is made in it
    PasswordDoesNotFit, // a database file does not open with the password: nothing is made
    Failed,             // a file could not be read or made (another installation may hold it)
};

struct FolderOpening
{
    FolderProblem problem = FolderProblem::None;
    QString file;  // the file that showed it
    QString error; // the engine's or the system's words, for the log
    explicit operator bool() const { return problem == FolderProblem::None; }
};

// Points data at dataFolder (and programFolder as below) with the password given or else the configured one,
// every configuration record at its defaults; nothing is read or made. FolderMissing or NotADataFolder when
// the folder is not a data folder.
FolderOpening pointAtDataFolder(const QString &dataFolder, const QString &programFolder,
                                const std::optional<QString> &password, storage::DataFolder &data);

// Points data at dataFolder (and programFolder, the folder of kuramasu.ini and mlx30x.dt2; empty: the data
// folder itself) with the password given or else the configured one, and loads what the start of work
// loads (storage::loadStorageAtStartup, without any question: a failure is final). Group files that are
// missing are made, as the start of work makes them; a folder without the CommonDatabase is refused.
// group (1..10, when given) is the group the caller works on next: its key is derived beside the
// CommonDatabase's on a worker thread while the settings files load, as the start of work does.
FolderOpening openDataFolder(const QString &dataFolder, const QString &programFolder,
                             const std::optional<QString> &password, storage::DataFolder &data, int group = 0);

} // namespace usecases
