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

FileCheck checkFile(int index, bool always, QString *error)
{
    const QString path = databasePath(index);
    const QFileInfo info(path);
    if (!info.isFile()) // a folder in the way is met when the file is made
        return {DatabaseFileState::Missing, false};
    if (info.size() == 0)
        return {DatabaseFileState::Empty, false};
    if (!always && info.size() >= kSmallestFileWithTables)
        return {DatabaseFileState::HasTables, false};
    return {inspectDatabaseFile(path, state().password, error), true};
}

// A missing file, or one that holds nothing (zero length, or no table), is made at start-up.
bool needsMaking(DatabaseFileState state)
{
    return state == DatabaseFileState::Missing || state == DatabaseFileState::Empty;
}

bool loadCommonDatabase(bool create, const RetryQuestion &retry)
{
    const QString path = databasePath(0);
    if (!create)
        return load(u"db1"_s, retry);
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

bool fail(StartupProblem *problem, StartupProblem::Kind kind, int index, const QString &error)
{
    if (problem)
        *problem = {kind, databasePath(index), error};
    return false;
}

} // namespace

bool loadStorageAtStartup(const StartupStatus &status, StartupProblem *problem)
{
    if (problem)
        *problem = {};
    if (!loadSettingsFile(generalSettingsPath(), u"dt1"_s, status.retry))
        return false;
    if (!loadSettingsFile(installationSettingsPath(), u"dt2"_s, status.retry))
        return false;

    // Every database file is looked at before any is made: a file that is empty or has no table (a
    // creation cut off in an older version) holds nothing to lose and is made again; a password that does
    // not fit the files there are makes nothing at all, or the new files could never be opened together
    // with the old ones once the password is put right.
    std::array<FileCheck, kGroups + 1> files;
    QString error;
    files[0] = checkFile(0, true, &error);
    if (files[0].state == DatabaseFileState::NotOpened)
        return fail(problem, StartupProblem::PasswordDoesNotFit, 0, error);
    bool keyProven = files[0].state == DatabaseFileState::HasTables;
    bool anyToMake = needsMaking(files[0].state);
    for (int group = 1; group <= kGroups; ++group) {
        files[size_t(group)] = checkFile(group, false, &error);
        const FileCheck &f = files[size_t(group)];
        if (f.state == DatabaseFileState::NotOpened && !keyProven)
            return fail(problem, StartupProblem::PasswordDoesNotFit, group, error);
        keyProven = keyProven || (f.inspected && f.state == DatabaseFileState::HasTables);
        anyToMake = anyToMake || needsMaking(f.state);
    }
    if (anyToMake && !keyProven) {
        // Prove the password on a file that has tables before making any new one.
        for (int group = 1; group <= kGroups && !keyProven; ++group) {
            if (files[size_t(group)].state != DatabaseFileState::HasTables)
                continue;
            files[size_t(group)] = checkFile(group, true, &error);
            if (files[size_t(group)].state == DatabaseFileState::NotOpened)
                return fail(problem, StartupProblem::PasswordDoesNotFit, group, error);
            keyProven = files[size_t(group)].state == DatabaseFileState::HasTables;
        }
    }
    // Whether the file is to be made; an empty one is removed first, as a new file never replaces one.
    const auto clearForMaking = [&](int index) {
        if (files[size_t(index)].state == DatabaseFileState::Empty)
            QFile::remove(databasePath(index));
        return needsMaking(files[size_t(index)].state);
    };

    if (!loadCommonDatabase(clearForMaking(0), status.retry))
        return false;

    const QString before = status.current ? status.current() : QString();
    bool ok = true;
    for (int group = 1; group <= kGroups && ok; ++group) {
        if (!clearForMaking(group))
            continue;
        if (status.show)
            status.show(before + u"（%1/%2）"_s.arg(group).arg(kGroups));
        const QString path = databasePath(group);
        const QString password = state().password;
        ok = createWithRetry([&] { return createGroupDatabase(path, password); }, status.retry);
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
