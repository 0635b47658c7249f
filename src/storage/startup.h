#pragma once

#include <QString>

#include <functional>

// Loading storage at the start of work: the two settings files, the CommonDatabase and every group file,
// each created with its defaults when missing.
namespace storage {

struct StartupStatus
{
    std::function<QString()> current;          // the status text shown now
    std::function<void(const QString &)> show; // shows a status text
};

// Stops at the first failure the user does not retry and returns false; the program then ends.
bool loadStorageAtStartup(const StartupStatus &status = {});

// Starts deriving the keys of the CommonDatabase and of the group's file (1..10) on a worker thread and
// returns at once, so that the start of work finds them ready instead of paying for them. Called while
// the initial menu waits for the user; files that do not exist yet are skipped.
void prefetchStartupKeys(int group);

} // namespace storage
