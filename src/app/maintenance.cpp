#include "maintenance.h"

#include "shell/limits.h"
#include "shell/state.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/message.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "usecases/compaction.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSet>

#include <optional>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

int &cancelAfter()
{
    static int files = -1;
    return files;
}

// The status text with the busy pointer for as long as the object lives.
class BusyStatus
{
public:
    BusyStatus(const StatusText &status, const QString &text) : m_status(status)
    {
        if (m_status)
            m_status(text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyStatus()
    {
        QApplication::restoreOverrideCursor();
        if (m_status)
            m_status(QString());
    }
    BusyStatus(const BusyStatus &) = delete;
    BusyStatus &operator=(const BusyStatus &) = delete;

private:
    const StatusText &m_status;
};

QString optimisationTitle()
{
    return u"ファイル最適化"_s;
}

// The caution line of network operation, with the verb of the confirmation.
QString cautionLine(const AppSession &app, const QString &verb)
{
    if (app.installation.mode != OperatingMode::Network)
        return QString();
    return u"\r（注意：他のＰＣ（パソコン）で"_s + productVersionTitle() + verb
           + u"されていないことを確認してから実行してください）"_s;
}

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

enum class CopyOutcome { Copied, NothingToCopy, Cancelled, Failed };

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
bool writeWholeFile(const QString &path, const QByteArray &bytes, bool privateFile)
{
    const QString temporary = path + u".tmp"_s;
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (privateFile)
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool written = out.write(bytes) == bytes.size() && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    syncFolderOf(path);
    return true;
}

struct FileCopyRule
{
    bool privateFile = true;    // the copy is readable and writable by its owner only
    QByteArray expectedSha256;  // the copy must have these bytes (empty: any)
    bool journalMayGo = false;  // a hot journal beside the target belongs to a file nothing can open
};

// Copies one file to target by way of "<target>.part", which takes the target's name only once it is
// complete and on disk. progress(bytes) returns false to cancel. sha256 receives the digest of the bytes
// copied.
enum class FileCopy { Done, Cancelled, Failed };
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
        return flushed ? FileCopy::Failed : failedBy(flushError);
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
    QStringList names;                     // the files of the source folder, in order
    bool lowerCaseNames = false;           // the copies take the canonical lower-case names
    bool privateFiles = true;              // the copies are readable and writable by their owner only
    QMap<QString, QByteArray> expected;    // name: the digest its copy must have
    const QSet<QString> *journalMayGo = nullptr; // target names whose journals belong to files nothing can open
    std::function<bool()> beforeFirstCopy; // runs just before the first file is copied (not after a cancel)
    QMap<QString, QByteArray> *copied = nullptr; // receives name: the digest of each file copied
};

// Copies the files of the plan from into to, with the progress window and the question before files of
// the same name are replaced.
CopyOutcome copyDataFiles(QWidget *owner, const QString &title, const QString &from, const QString &to,
                          const CopyPlan &plan)
{
    const QStringList &names = plan.names;
    if (names.isEmpty())
        return CopyOutcome::NothingToCopy;
    // A file cannot be copied onto itself.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return CopyOutcome::Failed;
    const QDir source(from);
    const QDir target(to);
    const auto targetName = [&](const QString &name) { return plan.lowerCaseNames ? name.toLower() : name; };
    qint64 total = 0;
    QStringList existing;
    for (const QString &name : names) {
        total += QFileInfo(source.filePath(name)).size();
        if (QFileInfo::exists(target.filePath(targetName(name))))
            existing.append(targetName(name));
    }
    if (!existing.isEmpty()) {
        const QString text = u"「"_s + QDir::toNativeSeparators(to) + u"」フォルダには、同じ名前のファイル（"_s
                             + existing.first() + (existing.size() > 1 ? u" ほか"_s : QString())
                             + u"）がすでに存在します。\r\r置き換えますか？"_s;
        if (platform::ask(platform::MessageKind::Question, title, text, platform::Buttons::YesNo)
            != platform::Answer::Yes)
            return CopyOutcome::Cancelled;
    }

    // The copy's own progress window. It is modal, so while the copy runs the user can reach its
    // cancel button and nothing else.
    QProgressDialog window(owner);
    window.setObjectName(u"copyProgress"_s);
    window.setWindowTitle(platform::titled(title));
    window.setCancelButtonText(u"キャンセル"_s);
    window.setWindowModality(Qt::ApplicationModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    constexpr qint64 kUnit = 1024; // the bar counts kilobytes, so that large files fit its range
    window.setRange(0, int(std::max<qint64>(1, total / kUnit)));
    window.show();
    qint64 done = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (cancelAfter() >= 0 && i >= cancelAfter())
            window.cancel();
        if (window.wasCanceled())
            return CopyOutcome::Cancelled;
        if (i == 0 && plan.beforeFirstCopy && !plan.beforeFirstCopy())
            return CopyOutcome::Failed;
        const QString name = names.at(i);
        window.setLabelText(name + u" をコピーしています…（"_s + QString::number(i + 1) + u"/"_s
                            + QString::number(names.size()) + u"）"_s);
        const qint64 before = done;
        FileCopy result = FileCopy::Failed;
        platform::FileCause cause = platform::FileCause::Unknown;
        const auto copy = [&] {
            done = before;
            const FileCopyRule rule{plan.privateFiles, plan.expected.value(name),
                                    plan.journalMayGo && plan.journalMayGo->contains(targetName(name))};
            QByteArray digest;
            cause = platform::FileCause::Unknown;
            result = copyOneFile(
                source.filePath(name), target.filePath(targetName(name)), rule,
                [&](qint64 bytes) {
                    done += bytes;
                    window.setValue(int(std::min(total, done) / kUnit));
                    QCoreApplication::processEvents();
                    return !window.wasCanceled();
                },
                &digest, &cause);
            if (result == FileCopy::Done && plan.copied)
                plan.copied->insert(name, digest);
            if (result == FileCopy::Failed)
                platform::logFailure(u"copy of data files"_s, source.filePath(name),
                                     u"to "_s + to + u", cause "_s + QString::number(int(cause)));
            return result == FileCopy::Done        ? platform::Attempt::Done
                   : result == FileCopy::Cancelled ? platform::Attempt::Final
                                                   : platform::Attempt::Failed;
        };
        // A cause the system named is said in the file-error question; else the platform's I/O error.
        if (!platform::retryUntil(copy, [&cause] {
                if (cause != platform::FileCause::Unknown)
                    return platform::askRetryNamingCause(u"処理"_s, cause);
                return platform::askRetryOnError(57, u"デバイス I/O エラーです。"_s) == platform::RetryAnswer::Retry;
            }))
            return result == FileCopy::Cancelled ? CopyOutcome::Cancelled : CopyOutcome::Failed;
    }
    window.setValue(window.maximum());
    return CopyOutcome::Copied;
}

// Opens and closes each database file once, exclusively, so that a write cut off by a crash is rolled
// back into the file itself before the file is copied or replaced: its journal then holds nothing the
// file needs. A missing file is skipped. With unopenable, a file that is no database the password opens
// (a damaged one a restore is to replace) is put there instead of failing: nothing can roll it back.
bool settleDatabaseFiles(const QStringList &paths, const QString &password, const QString &operation,
                         QSet<QString> *unopenable = nullptr)
{
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        platform::FileCause cause = platform::FileCause::Unknown;
        const auto retry = [&cause](const QString &verb) { return platform::askRetryNamingCause(verb, cause); };
        const bool ok = platform::withRetry(u"処理"_s, retry, [&] {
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
        });
        if (!ok)
            return false;
    }
    return true;
}

QStringList databasePaths(const storage::DataFolder &data)
{
    QStringList paths;
    for (int i = 0; i <= kLimits.maxGroups; ++i)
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

bool writeManifest(const QString &folder, const Manifest &m, bool privateFile)
{
    QByteArray text = QByteArray(kManifestHeader) + '\n' + (m.complete ? "complete\n" : "incomplete\n");
    for (const QString &name : m.names)
        text += QByteArray::number(m.sizes.value(name)) + ' ' + m.digests.value(name).toHex() + ' ' + name.toUtf8()
                + '\n';
    return writeWholeFile(manifestPath(folder), text, privateFile);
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

QString compactionTemporaryPath(const QString &path)
{
    return usecases::compactionTemporaryPath(path);
}

bool compactOneFile(const QString &path, const QString &password, bool privateFile)
{
    const platform::Probe probe = platform::probeFile(path);
    if (probe.result == platform::ProbeResult::NotFound) {
        platform::ask(platform::MessageKind::Warning, u"ファイル非存在"_s, u"ファイルが存在しません。"_s);
        return false;
    }
    if (probe.result == platform::ProbeResult::Failed)
        return false;
    const QString temporary = compactionTemporaryPath(path);
    platform::FileCause cause = platform::FileCause::Unknown;
    const auto retry = [&cause](const QString &verb) { return platform::askRetryNamingCause(verb, cause); };
    return platform::withRetry(u"最適化"_s, retry, [&] {
        // A temporary file left by an interrupted compaction is only ever a partial copy.
        if (!platform::deleteFileWithRetry(temporary))
            return platform::Attempt::Final;
        QElapsedTimer painted;
        painted.start();
        const auto paint = [&painted] {
            // The menu keeps its looks while a large file is copied; input waits until the end.
            if (painted.elapsed() >= 100) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                painted.restart();
            }
        };
        const storage::Result compacted = usecases::compactDataFile(path, password, privateFile, paint);
        cause = compacted.cause();
        if (!compacted)
            platform::logFailure(u"compaction"_s, path, compacted.error());
        return platform::attemptOf(bool(compacted));
    });
}

void optimiseDatabases(const AppSession &app, const StatusText &status)
{
    const storage::DataFolder &data = app.data;
    using namespace platform;
    if (ask(MessageKind::Question, optimisationTitle(),
            u"ファイル最適化を実行します。"_s + cautionLine(app, u"が使用"_s) + u"\r\rよろしいですか？"_s,
            Buttons::YesNo)
        != Answer::Yes)
        return;
    const int entries = kLimits.maxGroups + 1;
    int j = 1;
    for (int i = 0; i < entries; ++i) {
        const QString path = data.databasePath(i);
        if (probeFile(path).result != ProbeResult::Found)
            continue;
        bool ok;
        {
            const BusyStatus busy(status, u"ファイル最適化中です…（"_s + QString::number(j) + u'/'
                                              + QString::number(entries) + u"）"_s);
            ok = compactOneFile(path, data.password, data.privateFiles);
        }
        ++j;
        if (!ok
            && ask(MessageKind::Question, optimisationTitle(), u"ファイル最適化を続行しますか？"_s, Buttons::YesNo)
                   != Answer::Yes)
            return;
    }
    ask(MessageKind::Information, optimisationTitle(), u"ファイル最適化を終了しました。"_s);
}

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

QString incompleteBackupText(const QString &folder)
{
    return u"「"_s + QDir::toNativeSeparators(folder)
           + u"」フォルダのバックアップは完了していないため（バックアップが途中で中断されたか、ファイルが足りません）、"_s
             u"リストア（復元）できません。\r\r別のバックアップを指定するか、もう一度バックアップを実行してください。"_s;
}

QString unfinishedRestoreText(const QString &folder)
{
    return u"前回のリストア（復元）は完了していません。\r"_s
           u"（データファイルが、バックアップのものと元のものとで混在している可能性があります）\r\r「"_s
           + QDir::toNativeSeparators(folder) + u"」フォルダから、もう一度リストア（復元）を実行しますか？"_s;
}

namespace {

CopyOutcome backUp(const AppSession &app, QWidget *owner, const QString &title, const QString &folder)
{
    const storage::DataFolder &data = app.data;
    if (!settleDatabaseFiles(databasePaths(data), data.password, u"backup"_s))
        return CopyOutcome::Failed;
    CopyPlan plan;
    plan.names = backupSet(data.dataFolder);
    plan.privateFiles = data.privateFiles;
    QMap<QString, QByteArray> copied;
    plan.copied = &copied;
    // Files of an older set are about to be replaced: until the last one is copied, the folder holds no set.
    plan.beforeFirstCopy = [&] { return writeManifest(folder, Manifest(), data.privateFiles); };
    const CopyOutcome outcome = copyDataFiles(owner, title, data.dataFolder, folder, plan);
    if (outcome != CopyOutcome::Copied)
        return outcome;
    Manifest record;
    record.complete = true;
    record.names = plan.names;
    record.digests = copied;
    for (const QString &name : plan.names)
        record.sizes.insert(name, QFileInfo(QDir(folder).filePath(name)).size());
    if (!writeManifest(folder, record, data.privateFiles)) {
        platform::logFailure(u"backup"_s, manifestPath(folder), u"the record of the set cannot be written"_s);
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

enum class RestoreStep { Copied, Refused, NotCopied };

// One medium of a restore. The set must be complete when it carries a record; every database file to be
// replaced is settled first; the data folder records the restore before its first file is replaced.
RestoreStep restoreMedium(const AppSession &app, QWidget *owner, const QString &title, const QString &folder,
                          CopyOutcome &outcome)
{
    const storage::DataFolder &data = app.data;
    const std::optional<Manifest> record = readManifest(folder);
    if (record && (!record->complete || !filesMatch(folder, *record))) {
        platform::logFailure(u"restore"_s, manifestPath(folder), u"the backup set is not complete"_s);
        platform::ask(platform::MessageKind::Warning, title, incompleteBackupText(folder));
        return RestoreStep::Refused;
    }
    CopyPlan plan;
    plan.names = record ? record->names : backupSet(folder);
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
        return settleDatabaseFiles(targets, data.password, u"restore"_s, &unopenable)
               && writeWholeFile(restoreRecordPath(data.dataFolder), folder.toUtf8(), data.privateFiles);
    };
    outcome = copyDataFiles(owner, title, folder, data.dataFolder, plan);
    return outcome == CopyOutcome::Copied ? RestoreStep::Copied : RestoreStep::NotCopied;
}

} // namespace

bool backupOrRestore(const AppSession &app, QWidget *owner, const StatusText &status, MaintenanceMode mode,
                     const QString &restoreFrom)
{
    using namespace platform;
    const bool backup = mode == MaintenanceMode::Backup;
    const QString name = backup ? u"バックアップ"_s : u"リストア（復元）"_s;
    if (ask(MessageKind::Question, name,
            name + u"を実行します。"_s + cautionLine(app, u"が稼動"_s) + u"\r\rよろしいですか？"_s, Buttons::YesNo)
        != Answer::Yes)
        return false;
    const QString chosen = !restoreFrom.isEmpty() && !backup
                               ? restoreFrom
                               : pickFolder(u"バックアップ先を指定してください。（\"マイ ネットワーク\"／"_s
                                            u"\"ネットワークコンピュータ\"は絶対使用しないでください）"_s);
    if (chosen.isEmpty())
        return false;
    const QString folder = ensureTrailingSeparator(chosen);
    const QString dataFolder = app.data.dataFolder;

    CopyOutcome outcome = CopyOutcome::Failed;
    if (backup) {
        if (ask(MessageKind::Question, name,
                u"バックアップするメディアをドライブにセットしてください。\r"_s
                u"（フロッピーディスクなどの小容量メディアは、バックアップには不適切です）\r\r「"_s
                    + chosen + u"」フォルダに"_s + productVersionTitle()
                    + u"データをバックアップします。\r\rよろしいですか？"_s,
                Buttons::YesNo)
            != Answer::Yes)
            return false;
        const BusyStatus busy(status, u"バックアップ中です…"_s);
        outcome = backUp(app, owner, name, folder);
    } else {
        if (ask(MessageKind::Question, name,
                u"バックアップしたメディアをドライブにセットしてください。\r\rよろしいですか？"_s, Buttons::YesNo)
            != Answer::Yes)
            return false;
        for (;;) {
            RestoreStep step;
            {
                const BusyStatus busy(status, u"リストア中です…"_s);
                step = restoreMedium(app, owner, name, folder, outcome);
            }
            if (step == RestoreStep::Refused)
                return false;
            if (step != RestoreStep::Copied)
                break;
            // A backup spread over several media is restored medium by medium.
            if (ask(MessageKind::Question, name,
                    u"現在のバックアップメディア分のリストアを終了しました。\r\r"_s
                    u"バックアップメディアを交換してリストアを続行しますか？\r"_s
                    u"（続行する場合、バックアップメディアを交換してください）"_s,
                    Buttons::YesNo)
                != Answer::Yes) {
                // Every medium the user has is restored: the data folder is one set again.
                QFile::remove(restoreRecordPath(dataFolder));
                break;
            }
        }
    }
    if (outcome == CopyOutcome::Copied) {
        ask(MessageKind::Information, name, name + u"を終了しました。"_s);
        return true;
    }
    ask(MessageKind::Warning, name, u"ユーザによる中断かエラーのため、"_s + name + u"を完了できませんでした。"_s);
    return false;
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

bool offerUnfinishedRestore(const AppSession &app, QWidget *owner, const StatusText &status)
{
    const QString folder = unfinishedRestoreFolder(app.data.dataFolder);
    if (folder.isEmpty())
        return false;
    platform::logFailure(u"start-up"_s, restoreRecordPath(app.data.dataFolder),
                         u"a restore from "_s + folder + u" did not finish"_s);
    const QString shownFolder = folder == u"?"_s ? QString() : folder;
    if (platform::ask(platform::MessageKind::Warning, u"リストア（復元）"_s, unfinishedRestoreText(shownFolder),
                      platform::Buttons::YesNo)
        != platform::Answer::Yes) {
        // The user knows and decided: the question is not asked again.
        QFile::remove(restoreRecordPath(app.data.dataFolder));
        return false;
    }
    return backupOrRestore(app, owner, status, MaintenanceMode::Restore, shownFolder);
}

namespace testing {
void cancelCopyAfter(int files)
{
    cancelAfter() = files;
}
} // namespace testing

} // namespace shell
