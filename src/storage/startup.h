#pragma once

#include "platform/retry.h"

#include <QString>

#include <functional>

// Loading storage at the start of work: the two settings files, the CommonDatabase and every group file,
// each created with its defaults when missing.
namespace storage {

struct DataFolder;

struct StartupStatus
{
    std::function<QString()> current;          // the status text shown now
    std::function<void(const QString &)> show; // shows a status text
    // Asked after a failed load or creation ("読込", "保存", "稼動"); true tries again.
    platform::RetryQuestion retry;
};

// Why the start of work could not load storage, beyond a failure the user did not retry.
struct StartupProblem
{
    enum Kind {
        None,
        PasswordDoesNotFit, // a database file does not open with the password: nothing was made
    };
    Kind kind = None;
    QString file;  // the file that showed it
    QString error; // the engine's text
};

// Loads the settings files and the CommonDatabase of the folder into its records and makes every database
// file that is missing, empty or without tables. Stops at the first failure that is not retried and returns false
// (problem, when given, says why when there is more to say); the program then ends.
bool loadStorageAtStartup(DataFolder &folder, const StartupStatus &status = {}, StartupProblem *problem = nullptr);

// Starts deriving the keys of the CommonDatabase and of the group's file (1..10) on a worker thread and
// returns at once, so that the start of work finds them ready instead of paying for them. Called while
// the initial menu waits for the user; files that do not exist yet are skipped.
void prefetchStartupKeys(const DataFolder &folder, int group);

} // namespace storage
