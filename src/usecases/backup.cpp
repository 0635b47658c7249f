#include "backup.h"

#include "platform/log.h"
#include "platform/retry.h"
#include "storage/config.h"
#include "storage/engine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace usecases {
namespace {

// Makes a rename or a new file in the folder of path last through a power cut.
void syncFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isJournalOrPartial(const QString &name)
{
    const QString lower = name.toLower();
    for (const char16_t *suffix : {u".part", u"-journal", u"-wal", u"-shm", u".tmp"}) {
        if (lower.endsWith(QString::fromUtf16(suffix)))
            return true;
    }
    return false;
}

// Whether a rollback journal still holds pages its file needs: the engine rolls a journal back only when it
// is not empty and its header is not zeroed (a finished transaction in exclusive mode leaves it so).
bool journalIsHot(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    return f.read(&first, 1) == 1 && first != 0;
}

// Writes bytes to path by way of "<path>.tmp", synced and renamed into place, so that the file is either
// the old one or the whole new one.
// A failure is logged; its cause, where the system named it, goes to *cause.
bool writeWholeFile(const QString &path, const QByteArray &bytes, bool privateFile,
                    platform::FileCause *cause = nullptr)
{
    const auto failed = [&](int error) {
        if (cause)
            *cause = platform::fileCauseOfErrno(error);
        platform::logFailure(u"record"_s, path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    };
    const QString temporary = path + u".tmp"_s;
    QFile out(temporary);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(errno);
    if (privateFile)
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    errno = 0;
    const bool written = out.write(bytes) == bytes.size() && out.flush() && ::fsync(out.handle()) == 0;
    int error = errno;
    out.close();
    if (written) {
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0) {
            syncFolderOf(path);
            return true;
        }
        error = errno;
    }
    QFile::remove(temporary);
    return failed(error);
}

// The record written as a copy is: a failure asks the copy's question with its cause, and trying again
// writes it again.
bool writeRecordWithRetry(const QString &path, const QByteArray &bytes, bool privateFile, const CopyHooks &hooks,
                          platform::FileCause &cause)
{
    return platform::retryUntil([&] { return writeWholeFile(path, bytes, privateFile, &cause); },
                                [&] { return hooks.retryCopy && hooks.retryCopy(path, cause); });
}

struct FileCopyRule
{
    bool privateFile = true;   // the copy is readable and writable by its owner only
    QByteArray expectedSha256; // the copy must have these bytes (empty: any)
    bool journalMayGo = false; // a hot journal beside the target belongs to a file nothing can open
};

// Copies one file to target by way of "<target>.part", which takes the target's name only once it is
// complete and on disk. progress(bytes) returns false to cancel. sha256 receives the digest of the bytes
// copied. Differs: the bytes read are not those of rule's digest.
enum class FileCopy { Done, Cancelled, Failed, Differs };
FileCopy copyOneFile(const QString &source, const QString &target, const FileCopyRule &rule,
                     const std::function<bool(qint64)> &progress, QByteArray *sha256, platform::FileCause *cause)
{
    // The cause of a failed step, taken from the system's error number at once.
    const auto failedBy = [cause](int error) {
        *cause = platform::fileCauseOfErrno(error);
        return FileCopy::Failed;
    };
    *cause = platform::FileCause::Unknown;
    const QString partial = target + u".part"_s;
    QFile::remove(partial);
    QFile in(source);
    QFile out(partial);
    if (!in.open(QIODevice::ReadOnly))
        return failedBy(errno);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failedBy(errno);
    if (rule.privateFile)
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    for (;;) {
        buffer = in.read(kChunk);
        if (buffer.isEmpty())
            break;
        digest.addData(buffer);
        if (out.write(buffer) != buffer.size()) {
            const int error = errno;
            out.close();
            QFile::remove(partial);
            return failedBy(error);
        }
        if (!progress(buffer.size())) {
            out.close();
            QFile::remove(partial);
            return FileCopy::Cancelled;
        }
    }
    const bool read = in.error() == QFileDevice::NoError && in.atEnd();
    errno = 0;
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    const int flushError = errno;
    out.close();
    const QByteArray copied = digest.result();
    const bool intact = rule.expectedSha256.isEmpty() || rule.expectedSha256 == copied;
    if (!read || !flushed || !intact) {
        if (!intact)
            platform::logFailure(u"copy of data files"_s, source, u"the bytes differ from the backup's record"_s);
        QFile::remove(partial);
        if (!flushed)
            return failedBy(flushError);
        return read ? FileCopy::Differs : FileCopy::Failed;
    }
    // A journal left beside an older file of this name belongs to that file: applied to the copy it
    // would spoil it, so it goes first. One that still holds pages its file needs is never deleted: the
    // file was settled before, so such a journal means something is wrong.
    for (const char16_t *suffix : {u"-journal", u"-wal", u"-shm"}) {
        const QString journal = target + QString::fromUtf16(suffix);
        if (!QFileInfo::exists(journal))
            continue;
        if (suffix == std::u16string_view(u"-journal") && !rule.journalMayGo && journalIsHot(journal)) {
            platform::logFailure(u"copy of data files"_s, target, u"the file still needs its journal"_s);
            QFile::remove(partial);
            return FileCopy::Failed;
        }
        QFile::remove(journal);
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        QFile::remove(partial);
        return failedBy(error);
    }
    syncFolderOf(target);
    if (sha256)
        *sha256 = copied;
    return FileCopy::Done;
}

// What a copy of data files carries and how.
struct CopyPlan
{
    QStringList names;                           // the files of the source folder, in order
    bool lowerCaseNames = false;                 // the copies take the canonical lower-case names
    bool privateFiles = true;                    // the copies are readable and writable by their owner only
    QMap<QString, QByteArray> expected;          // name: the digest its copy must have
    const QSet<QString> *journalMayGo = nullptr; // target names whose journals belong to files nothing can open
    // Runs just before the first file is copied (not after a cancel); a result other than Copied ends the copy.
    std::function<CopyResult()> beforeFirstCopy;
    QMap<QString, QByteArray> *copied = nullptr; // receives name: the digest of each file copied
};

CopyResult resultOf(CopyResult::Outcome outcome, const QString &file = QString(),
                    platform::FileCause cause = platform::FileCause::Unknown)
{
    CopyResult result;
    result.outcome = outcome;
    result.file = file;
    result.cause = cause;
    return result;
}

// Copies the files of the plan from into to, asking before files of the same name are replaced.
CopyResult copyDataFiles(const QString &from, const QString &to, const CopyPlan &plan, const CopyHooks &hooks)
{
    const QStringList &names = plan.names;
    if (names.isEmpty())
        return resultOf(CopyResult::NothingToCopy);
    // A file cannot be copied onto itself.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return resultOf(CopyResult::SameFolder, to);
    const QDir source(from);
    const QDir target(to);
    const auto targetName = [&](const QString &name) { return plan.lowerCaseNames ? name.toLower() : name; };
    CopyProgress where;
    where.files = int(names.size());
    QStringList existing;
    for (const QString &name : names) {
        where.bytesTotal += QFileInfo(source.filePath(name)).size();
        if (QFileInfo::exists(target.filePath(targetName(name))))
            existing.append(targetName(name));
    }
    if (!existing.isEmpty() && hooks.replaceExisting && !hooks.replaceExisting(existing))
        return resultOf(CopyResult::Declined);

    const auto going = [&hooks, &where] { return !hooks.progress || hooks.progress(where); };
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        where.name = name;
        where.file = i + 1;
        where.fileStarts = true;
        const bool starting = going();
        where.fileStarts = false;
        if (!starting)
            return resultOf(CopyResult::Cancelled);
        if (i == 0 && plan.beforeFirstCopy) {
            if (CopyResult before = plan.beforeFirstCopy(); !before)
                return before;
        }
        const qint64 before = where.bytesDone;
        FileCopy result = FileCopy::Failed;
        platform::FileCause cause = platform::FileCause::Unknown;
        const auto copy = [&] {
            where.bytesDone = before;
            const FileCopyRule rule{plan.privateFiles, plan.expected.value(name),
                                    plan.journalMayGo && plan.journalMayGo->contains(targetName(name))};
            QByteArray digest;
            cause = platform::FileCause::Unknown;
            result = copyOneFile(
                source.filePath(name), target.filePath(targetName(name)), rule,
                [&](qint64 bytes) {
                    where.bytesDone += bytes;
                    return going();
                },
                &digest, &cause);
            if (result == FileCopy::Done && plan.copied)
                plan.copied->insert(name, digest);
            if (result == FileCopy::Failed || result == FileCopy::Differs)
                platform::logFailure(u"copy of data files"_s, source.filePath(name),
                                     u"to "_s + to + u", cause "_s + QString::number(int(cause)));
            return result == FileCopy::Done        ? platform::Attempt::Done
                   : result == FileCopy::Cancelled ? platform::Attempt::Final
                                                   : platform::Attempt::Failed;
        };
        if (!platform::retryUntil(copy, [&] { return hooks.retryCopy && hooks.retryCopy(name, cause); })) {
            if (result == FileCopy::Cancelled)
                return resultOf(CopyResult::Cancelled);
            if (result == FileCopy::Differs)
                return resultOf(CopyResult::CopyDiffers, source.filePath(name));
            return resultOf(CopyResult::CopyFailed, source.filePath(name), cause);
        }
    }
    CopyResult copied = resultOf(CopyResult::Copied);
    copied.names = names;
    return copied;
}

// Opens and closes each database file once, exclusively, so that a write cut off by a crash is rolled
// back into the file itself before the file is copied or replaced: its journal then holds nothing the
// file needs. A missing file is skipped. With unopenable, a file that is no database the password opens
// (a damaged one a restore is to replace) is put there instead of failing: nothing can roll it back.
CopyResult settleDatabaseFiles(const QStringList &paths, const QString &password, const QString &operation,
                               const CopyHooks &hooks, QSet<QString> *unopenable = nullptr)
{
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        platform::FileCause cause = platform::FileCause::Unknown;
        const bool ok = platform::retryUntil(
            [&] {
                storage::Database db;
                if (db.open(path, storage::Access::Exclusive, password))
                    return platform::Attempt::Done;
                cause = db.failureCause();
                platform::logFailure(operation, path, db.errorText());
                if (unopenable && db.failedAsNotADatabase()) {
                    unopenable->insert(QFileInfo(path).fileName());
                    return platform::Attempt::Done;
                }
                return platform::Attempt::Failed;
            },
            [&] { return hooks.retryHeldFile && hooks.retryHeldFile(path, cause); });
        if (!ok)
            return resultOf(CopyResult::FileHeld, path);
    }
    return resultOf(CopyResult::Copied);
}

QStringList databasePaths(const storage::DataFolder &data)
{
    QStringList paths;
    for (int i = 0; i <= storage::kGroups; ++i)
        paths.append(data.databasePath(i));
    return paths;
}

// ---- The record of a backup set ----
// Beside the files of a backup, a small text says whether the set is complete and, when it is, which files
// it holds with their sizes and SHA-256 digests. A backup writes it as "incomplete" before it replaces the
// first file and as "complete" after the last, so that a backup cut off on the way is never taken for a
// set. Its name does not begin with "mlx30x", so it is no file of the set itself.

constexpr char kManifestHeader[] = "kuramasu backup set 1";

struct Manifest
{
    bool complete = false;
    QStringList names;
    QMap<QString, qint64> sizes;
    QMap<QString, QByteArray> digests;
};

QString manifestPath(const QString &folder)
{
    return QDir(folder).filePath(backupRecordName());
}

QByteArray manifestText(const Manifest &m)
{
    QByteArray text = QByteArray(kManifestHeader) + '\n' + (m.complete ? "complete\n" : "incomplete\n");
    for (const QString &name : m.names)
        text +=
            QByteArray::number(m.sizes.value(name)) + ' ' + m.digests.value(name).toHex() + ' ' + name.toUtf8() + '\n';
    return text;
}

bool writeManifest(const QString &folder, const Manifest &m, bool privateFile)
{
    return writeWholeFile(manifestPath(folder), manifestText(m), privateFile);
}

// nullopt: the folder has no record (a backup of an earlier version, or files put there by hand). A record
// that cannot be read counts as an incomplete set.
std::optional<Manifest> readManifest(const QString &folder)
{
    QFile f(manifestPath(folder));
    if (!f.exists())
        return std::nullopt;
    Manifest m;
    if (!f.open(QIODevice::ReadOnly))
        return m;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != kManifestHeader || lines[1] != "complete")
        return m;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> parts = lines[i].split(' ');
        bool sized = false;
        const qint64 size = parts.value(0).toLongLong(&sized);
        const QByteArray digest = QByteArray::fromHex(parts.value(1));
        const QString name = QString::fromUtf8(lines[i].mid(parts.value(0).size() + parts.value(1).size() + 2));
        if (parts.size() < 3 || !sized || digest.size() != 32 || name.isEmpty() || name.contains(u'/'))
            return Manifest();
        m.names.append(name);
        m.sizes.insert(name, size);
        m.digests.insert(name, digest);
    }
    m.complete = true;
    return m;
}

// Whether the recorded files are all in the folder at their recorded sizes.
bool filesMatch(const QString &folder, const Manifest &m)
{
    const QDir dir(folder);
    for (const QString &name : m.names) {
        const QFileInfo info(dir.filePath(name));
        if (!info.isFile() || info.size() != m.sizes.value(name))
            return false;
    }
    return true;
}

// ---- The record of a restore under way, in the data folder ----

QString restoreRecordPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(unfinishedRestoreRecordName());
}

} // namespace

QStringList backupSet(const QString &folder)
{
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name);
    QStringList names;
    for (const QString &name : dir.entryList()) {
        if (name.startsWith(u"mlx30x"_s, Qt::CaseInsensitive) && !isJournalOrPartial(name))
            names.append(name);
    }
    return names;
}

QString backupRecordName()
{
    return u"kuramasu-backup.txt"_s;
}

QString unfinishedRestoreRecordName()
{
    return u"kuramasu-restore.txt"_s;
}

CopyResult backUpDataFolder(const storage::DataFolder &data, const QString &mediaFolder, const CopyHooks &hooks)
{
    if (CopyResult settled = settleDatabaseFiles(databasePaths(data), data.password, u"backup"_s, hooks); !settled)
        return settled;
    CopyPlan plan;
    plan.names = backupSet(data.dataFolder);
    plan.privateFiles = data.privateFiles;
    QMap<QString, QByteArray> copied;
    plan.copied = &copied;
    // Files of an older set are about to be replaced: until the last one is copied, the folder holds no set.
    plan.beforeFirstCopy = [&] {
        platform::FileCause cause = platform::FileCause::Unknown;
        return writeRecordWithRetry(manifestPath(mediaFolder), manifestText(Manifest()), data.privateFiles, hooks,
                                    cause)
                   ? resultOf(CopyResult::Copied)
                   : resultOf(CopyResult::RecordFailed, manifestPath(mediaFolder), cause);
    };
    CopyResult result = copyDataFiles(data.dataFolder, mediaFolder, plan, hooks);
    if (!result)
        return result;
    Manifest record;
    record.complete = true;
    record.names = plan.names;
    record.digests = copied;
    for (const QString &name : plan.names)
        record.sizes.insert(name, QFileInfo(QDir(mediaFolder).filePath(name)).size());
    if (!writeManifest(mediaFolder, record, data.privateFiles)) {
        platform::logFailure(u"backup"_s, manifestPath(mediaFolder), u"the record of the set cannot be written"_s);
        return resultOf(CopyResult::RecordFailed, manifestPath(mediaFolder));
    }
    return result;
}

CopyResult restoreDataFolder(const storage::DataFolder &data, const QString &mediaFolder, const CopyHooks &hooks)
{
    const std::optional<Manifest> record = readManifest(mediaFolder);
    if (record && (!record->complete || !filesMatch(mediaFolder, *record))) {
        platform::logFailure(u"restore"_s, manifestPath(mediaFolder), u"the backup set is not complete"_s);
        return resultOf(CopyResult::IncompleteSet, manifestPath(mediaFolder));
    }
    CopyPlan plan;
    plan.names = record ? record->names : backupSet(mediaFolder);
    plan.lowerCaseNames = true;
    plan.privateFiles = data.privateFiles;
    if (record)
        plan.expected = record->digests;
    QSet<QString> unopenable;
    plan.journalMayGo = &unopenable;
    plan.beforeFirstCopy = [&] {
        QStringList targets;
        for (const QString &name : plan.names) {
            if (name.endsWith(u".mdb"_s, Qt::CaseInsensitive))
                targets.append(QDir(data.dataFolder).filePath(name.toLower()));
        }
        if (CopyResult settled = settleDatabaseFiles(targets, data.password, u"restore"_s, hooks, &unopenable);
            !settled)
            return settled;
        platform::FileCause cause = platform::FileCause::Unknown;
        if (!writeRecordWithRetry(restoreRecordPath(data.dataFolder), mediaFolder.toUtf8(), data.privateFiles, hooks,
                                  cause))
            return resultOf(CopyResult::RecordFailed, restoreRecordPath(data.dataFolder), cause);
        return resultOf(CopyResult::Copied);
    };
    return copyDataFiles(mediaFolder, data.dataFolder, plan, hooks);
}

bool settleDataFolder(const storage::DataFolder &data,
                      const std::function<bool(const QString &file, platform::FileCause cause)> &retryHeldFile,
                      QString *heldFile)
{
    CopyHooks hooks;
    hooks.retryHeldFile = retryHeldFile;
    const CopyResult settled = settleDatabaseFiles(databasePaths(data), data.password, u"settling"_s, hooks);
    if (heldFile)
        *heldFile = settled.file;
    return bool(settled);
}

void finishRestore(const QString &dataFolder)
{
    QFile::remove(restoreRecordPath(dataFolder));
}

QString unfinishedRestoreFolder(const QString &dataFolder)
{
    QFile record(restoreRecordPath(dataFolder));
    if (!record.open(QIODevice::ReadOnly))
        return QString();
    const QString folder = QString::fromUtf8(record.readAll());
    // An empty record still says that a restore was cut off; the folder is then asked for again.
    return folder.isEmpty() ? u"?"_s : folder;
}

} // namespace usecases
