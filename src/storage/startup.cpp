#include "startup.h"

#include "datastore.h"
#include "dispatch.h"
#include "keyderivation.h"
#include "schema.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// A settings file is loaded when present and written with its defaults when missing. When the probe
// itself fails the file is neither read nor written and the defaults stay in force.
bool loadSettingsFile(DataFolder &folder, const QString &path, const QString &code, const RetryQuestion &retry)
{
    switch (platform::probeFile(path).result) {
    case platform::ProbeResult::Found:
        return load(folder, code, retry);
    case platform::ProbeResult::NotFound:
        return save(folder, code, retry);
    case platform::ProbeResult::Failed:
        return true;
    }
    return true;
}

// Creates a database file, asking ("稼動") whether to try again while creation fails.
bool createWithRetry(const std::function<Result()> &create, const RetryQuestion &retry)
{
    return platform::withRetry(u"稼動"_s, retry, create);
}

// A database file that cannot hold a table yet: smaller than three pages of the engine's 1024 bytes (the
// schema page, a table's root and its index's root; an empty group file has six). Only such files, and the
// common file, are opened before work starts; the others are taken as they are, so that a start does not
// pay a key derivation for every group.
constexpr qint64 kSmallestFileWithTables = 3 * 1024;

struct FileCheck
{
    DatabaseFileState state = DatabaseFileState::Missing;
    bool inspected = false;
};

FileCheck checkFile(const DataFolder &folder, int index, bool always, QString *error)
{
    const QString path = folder.databasePath(index);
    const QFileInfo info(path);
    if (!info.isFile()) // a folder in the way is met when the file is made
        return {DatabaseFileState::Missing, false};
    if (info.size() == 0)
        return {DatabaseFileState::Empty, false};
    if (!always && info.size() >= kSmallestFileWithTables)
        return {DatabaseFileState::HasTables, false};
    return {inspectDatabaseFile(path, folder.password, error), true};
}

// A missing file, or one that holds nothing (zero length, or no table), is made at start-up.
bool needsMaking(DatabaseFileState state)
{
    return state == DatabaseFileState::Missing || state == DatabaseFileState::Empty;
}

bool loadCommonDatabase(DataFolder &folder, bool create, const RetryQuestion &retry)
{
    if (!create)
        return load(folder, u"db1"_s, retry);
    const DatabaseFile common = folder.database(0);
    if (!createWithRetry([&] { return createCommonDatabase(common); }, retry))
        return false;
    if (!save(folder, u"db1"_s, retry)) {
        // Without its configuration rows the file must not be taken for a good one at the next start.
        QFile::remove(common.path);
        return false;
    }
    return true;
}

bool fail(const DataFolder &folder, StartupProblem *problem, StartupProblem::Kind kind, int index, const QString &error)
{
    if (problem)
        *problem = {kind, folder.databasePath(index), error};
    return false;
}

} // namespace

bool loadStorageAtStartup(DataFolder &folder, const StartupStatus &status, StartupProblem *problem)
{
    if (problem)
        *problem = {};
    if (!loadSettingsFile(folder, folder.generalSettingsPath(), u"dt1"_s, status.retry))
        return false;
    if (!loadSettingsFile(folder, folder.installationSettingsPath(), u"dt2"_s, status.retry))
        return false;

    // Every database file is looked at before any is made: a file that is empty or has no table (a
    // creation cut off in an older version) holds nothing to lose and is made again; a password that does
    // not fit the files there are makes nothing at all, or the new files could never be opened together
    // with the old ones once the password is put right.
    std::array<FileCheck, kGroups + 1> files;
    QString error;
    files[0] = checkFile(folder, 0, true, &error);
    if (files[0].state == DatabaseFileState::NotOpened)
        return fail(folder, problem, StartupProblem::PasswordDoesNotFit, 0, error);
    bool keyProven = files[0].state == DatabaseFileState::HasTables;
    bool anyToMake = needsMaking(files[0].state);
    for (int group = 1; group <= kGroups; ++group) {
        files[size_t(group)] = checkFile(folder, group, false, &error);
        const FileCheck &f = files[size_t(group)];
        if (f.state == DatabaseFileState::NotOpened && !keyProven)
            return fail(folder, problem, StartupProblem::PasswordDoesNotFit, group, error);
        keyProven = keyProven || (f.inspected && f.state == DatabaseFileState::HasTables);
        anyToMake = anyToMake || needsMaking(f.state);
    }
    if (anyToMake && !keyProven) {
        // Prove the password on a file that has tables before making any new one.
        for (int group = 1; group <= kGroups && !keyProven; ++group) {
            if (files[size_t(group)].state != DatabaseFileState::HasTables)
                continue;
            files[size_t(group)] = checkFile(folder, group, true, &error);
            if (files[size_t(group)].state == DatabaseFileState::NotOpened)
                return fail(folder, problem, StartupProblem::PasswordDoesNotFit, group, error);
            keyProven = files[size_t(group)].state == DatabaseFileState::HasTables;
        }
    }
    // Whether the file is to be made; an empty one is removed first, as a new file never replaces one.
    const auto clearForMaking = [&](int index) {
        if (files[size_t(index)].state == DatabaseFileState::Empty)
            QFile::remove(folder.databasePath(index));
        return needsMaking(files[size_t(index)].state);
    };

    if (!loadCommonDatabase(folder, clearForMaking(0), status.retry))
        return false;

    const QString before = status.current ? status.current() : QString();
    bool ok = true;
    for (int group = 1; group <= kGroups && ok; ++group) {
        if (!clearForMaking(group))
            continue;
        if (status.show)
            status.show(before + u"（%1/%2）"_s.arg(group).arg(kGroups));
        const DatabaseFile file = folder.database(group);
        ok = createWithRetry([&] { return createGroupDatabase(file); }, status.retry);
    }
    if (status.show)
        status.show(before);
    return ok;
}

void prefetchStartupKeys(const DataFolder &folder, int group)
{
    QStringList files{folder.databasePath(0)};
    if (group >= 1 && group <= kGroups)
        files.append(folder.databasePath(group));
    keys::prefetchFileKeys(files, folder.password.toUtf8());
}

} // namespace storage
