#include "startup.h"

#include "datastore.h"
#include "dispatch.h"
#include "schema.h"

#include "platform/files.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// A settings file is loaded when present and written with its defaults when missing. When the probe
// itself fails the file is neither read nor written and the defaults stay in force.
bool loadSettingsFile(const QString &path, const QString &code, const RetryQuestion &retry)
{
    switch (platform::probeFile(path).result) {
    case platform::ProbeResult::Found:
        return load(code, retry);
    case platform::ProbeResult::NotFound:
        return save(code, retry);
    case platform::ProbeResult::Failed:
        return true;
    }
    return true;
}

// Creates a database file, asking ("稼動") whether to try again while creation fails.
bool createWithRetry(const std::function<bool()> &create, const RetryQuestion &retry)
{
    return runWithRetry(u"稼動"_s, retry, create);
}

bool loadCommonDatabase(const RetryQuestion &retry)
{
    const QString path = databasePath(0);
    switch (platform::probeFile(path).result) {
    case platform::ProbeResult::Found:
        return load(u"db1"_s, retry);
    case platform::ProbeResult::Failed:
        return false;
    case platform::ProbeResult::NotFound:
        break;
    }
    const QString password = state().password;
    if (!createWithRetry([&] { return createCommonDatabase(path, password); }, retry))
        return false;
    if (!save(u"db1"_s, retry)) {
        // Without its configuration rows the file must not be taken for a good one at the next start.
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

bool loadStorageAtStartup(const StartupStatus &status)
{
    if (!loadSettingsFile(generalSettingsPath(), u"dt1"_s, status.retry))
        return false;
    if (!loadSettingsFile(installationSettingsPath(), u"dt2"_s, status.retry))
        return false;
    if (!loadCommonDatabase(status.retry))
        return false;

    const QString before = status.current ? status.current() : QString();
    bool ok = true;
    for (int group = 1; group <= kGroups && ok; ++group) {
        const QString path = databasePath(group);
        if (platform::probeFile(path).result == platform::ProbeResult::Found)
            continue;
        if (status.show)
            status.show(before + u"（%1/%2）"_s.arg(group).arg(kGroups));
        const QString password = state().password;
        ok = createWithRetry([&] { return createGroupDatabase(path, password); }, status.retry);
    }
    if (status.show)
        status.show(before);
    return ok;
}

} // namespace storage
