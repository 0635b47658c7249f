#include "startup.h"

#include "datastore.h"
#include "dispatch.h"
#include "keyderivation.h"
#include "schema.h"

#include "platform/errors.h"
#include "platform/files.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// A settings file is loaded when present and written with its defaults when missing. When the probe
// itself fails the file is neither read nor written and the defaults stay in force.
bool loadSettingsFile(const QString &path, const QString &code)
{
    switch (platform::probeFile(path).result) {
    case platform::ProbeResult::Found:
        return load(code);
    case platform::ProbeResult::NotFound:
        return save(code);
    case platform::ProbeResult::Failed:
        return true;
    }
    return true;
}

// Creates a database file, offering the retry dialog ("稼動") while creation fails.
bool createWithRetry(const std::function<bool()> &create)
{
    return platform::withRetry(u"稼動"_s, create);
}

bool loadCommonDatabase()
{
    const QString path = databasePath(0);
    switch (platform::probeFile(path).result) {
    case platform::ProbeResult::Found:
        return load(u"db1"_s);
    case platform::ProbeResult::Failed:
        return false;
    case platform::ProbeResult::NotFound:
        break;
    }
    const QString password = state().password;
    if (!createWithRetry([&] { return createCommonDatabase(path, password); }))
        return false;
    if (!save(u"db1"_s)) {
        // Without its configuration rows the file must not be taken for a good one at the next start.
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

bool loadStorageAtStartup(const StartupStatus &status)
{
    if (!loadSettingsFile(generalSettingsPath(), u"dt1"_s))
        return false;
    if (!loadSettingsFile(installationSettingsPath(), u"dt2"_s))
        return false;
    if (!loadCommonDatabase())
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
        ok = createWithRetry([&] { return createGroupDatabase(path, password); });
    }
    if (status.show)
        status.show(before);
    return ok;
}

void prefetchStartupKeys(int group)
{
    QStringList files{databasePath(0)};
    if (group >= 1 && group <= kGroups)
        files.append(databasePath(group));
    keys::prefetchFileKeys(files, state().password.toUtf8());
}

} // namespace storage
