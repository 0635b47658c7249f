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
    // Asked after a failed load or creation ("読込", "保存", "稼動"); true tries again.
    std::function<bool(const QString &verb)> retry;
};

// Stops at the first failure that is not retried and returns false; the program then ends.
bool loadStorageAtStartup(const StartupStatus &status = {});

} // namespace storage
