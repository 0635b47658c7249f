#include "maintenance.h"

#include "shell/limits.h"
#include "shell/state.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/message.h"
#include "storage/datastore.h"
#include "storage/engine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include <cstdio>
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

// Copies one file to target by way of "<target>.part", which takes the target's name only once it is
// complete and on disk. progress(bytes) returns false to cancel.
enum class FileCopy { Done, Cancelled, Failed };
FileCopy copyOneFile(const QString &source, const QString &target, const std::function<bool(qint64)> &progress)
{
    const QString partial = target + u".part"_s;
    QFile::remove(partial);
    QFile in(source);
    QFile out(partial);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FileCopy::Failed;
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    for (;;) {
        buffer = in.read(kChunk);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size()) {
            out.close();
            QFile::remove(partial);
            return FileCopy::Failed;
        }
        if (!progress(buffer.size())) {
            out.close();
            QFile::remove(partial);
            return FileCopy::Cancelled;
        }
    }
    const bool read = in.error() == QFileDevice::NoError && in.atEnd();
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!read || !flushed) {
        QFile::remove(partial);
        return FileCopy::Failed;
    }
    // A journal left beside an older file of this name belongs to that file: applied to the copy it
    // would spoil it, so it goes first.
    for (const char16_t *suffix : {u"-journal", u"-wal", u"-shm"})
        QFile::remove(target + QString::fromUtf16(suffix));
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return FileCopy::Failed;
    }
    return FileCopy::Done;
}

// Copies the backup set of from into to, with the progress window and the question before files of
// the same name are replaced. lowerCaseNames: the copies take the canonical lower-case names.
CopyOutcome copyDataFiles(QWidget *owner, const QString &title, const QString &from, const QString &to,
                          bool lowerCaseNames)
{
    const QStringList names = backupSet(from);
    if (names.isEmpty())
        return CopyOutcome::NothingToCopy;
    // A file cannot be copied onto itself.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return CopyOutcome::Failed;
    const QDir source(from);
    const QDir target(to);
    const auto targetName = [&](const QString &name) { return lowerCaseNames ? name.toLower() : name; };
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
        const QString name = names.at(i);
        window.setLabelText(name + u" をコピーしています…（"_s + QString::number(i + 1) + u"/"_s
                            + QString::number(names.size()) + u"）"_s);
        const qint64 before = done;
        FileCopy result = FileCopy::Failed;
        const auto copy = [&] {
            done = before;
            result = copyOneFile(source.filePath(name), target.filePath(targetName(name)), [&](qint64 bytes) {
                done += bytes;
                window.setValue(int(std::min(total, done) / kUnit));
                QCoreApplication::processEvents();
                return !window.wasCanceled();
            });
            if (result == FileCopy::Failed)
                platform::logFailure(u"copy of data files"_s, source.filePath(name), u"to "_s + to);
            return result == FileCopy::Done        ? platform::Attempt::Done
                   : result == FileCopy::Cancelled ? platform::Attempt::Final
                                                   : platform::Attempt::Failed;
        };
        if (!platform::retryUntil(copy, [] {
                return platform::askRetryOnError(57, u"デバイス I/O エラーです。"_s) == platform::RetryAnswer::Retry;
            }))
            return result == FileCopy::Cancelled ? CopyOutcome::Cancelled : CopyOutcome::Failed;
    }
    window.setValue(window.maximum());
    return CopyOutcome::Copied;
}

// Opens and closes every database file of the DataFolder once, so that a write cut off by a crash is
// rolled back into the file itself before the file is copied without its journal.
bool settleDatabaseFiles(const storage::DataFolder &data)
{
    for (int i = 0; i <= kLimits.maxGroups; ++i) {
        const QString path = data.databasePath(i);
        if (!QFileInfo(path).isFile())
            continue;
        const bool ok = platform::withRetry(u"処理"_s, platform::askRetryOnFileError, [&] {
            storage::Database db;
            if (db.open(path, storage::Access::Exclusive, data.password))
                return true;
            platform::logFailure(u"backup"_s, path, db.errorText());
            return false;
        });
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString compactionTemporaryPath(const QString &path)
{
    return QFileInfo(path).dir().filePath(u"tmp.mdb"_s);
}

bool compactOneFile(const QString &path, const QString &password)
{
    const platform::Probe probe = platform::probeFile(path);
    if (probe.result == platform::ProbeResult::NotFound) {
        platform::ask(platform::MessageKind::Warning, u"ファイル非存在"_s, u"ファイルが存在しません。"_s);
        return false;
    }
    if (probe.result == platform::ProbeResult::Failed)
        return false;
    const QString temporary = compactionTemporaryPath(path);
    return platform::withRetry(u"最適化"_s, platform::askRetryOnFileError, [&] {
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
        const storage::Result compacted = storage::compactDatabaseFileInPlace(path, temporary, password, {}, paint);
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
            ok = compactOneFile(path, data.password);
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

bool backupOrRestore(const AppSession &app, QWidget *owner, const StatusText &status, MaintenanceMode mode)
{
    using namespace platform;
    const bool backup = mode == MaintenanceMode::Backup;
    const QString name = backup ? u"バックアップ"_s : u"リストア（復元）"_s;
    if (ask(MessageKind::Question, name,
            name + u"を実行します。"_s + cautionLine(app, u"が稼動"_s) + u"\r\rよろしいですか？"_s, Buttons::YesNo)
        != Answer::Yes)
        return false;
    const QString chosen = pickFolder(u"バックアップ先を指定してください。（\"マイ ネットワーク\"／"_s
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
        outcome =
            settleDatabaseFiles(app.data) ? copyDataFiles(owner, name, dataFolder, folder, false) : CopyOutcome::Failed;
    } else {
        if (ask(MessageKind::Question, name,
                u"バックアップしたメディアをドライブにセットしてください。\r\rよろしいですか？"_s, Buttons::YesNo)
            != Answer::Yes)
            return false;
        for (;;) {
            {
                const BusyStatus busy(status, u"リストア中です…"_s);
                outcome = copyDataFiles(owner, name, folder, dataFolder, true);
            }
            if (outcome != CopyOutcome::Copied)
                break;
            // A backup spread over several media is restored medium by medium.
            if (ask(MessageKind::Question, name,
                    u"現在のバックアップメディア分のリストアを終了しました。\r\r"_s
                    u"バックアップメディアを交換してリストアを続行しますか？\r"_s
                    u"（続行する場合、バックアップメディアを交換してください）"_s,
                    Buttons::YesNo)
                != Answer::Yes)
                break;
        }
    }
    if (outcome == CopyOutcome::Copied) {
        ask(MessageKind::Information, name, name + u"を終了しました。"_s);
        return true;
    }
    ask(MessageKind::Warning, name, u"ユーザによる中断かエラーのため、"_s + name + u"を完了できませんでした。"_s);
    return false;
}

namespace testing {
void cancelCopyAfter(int files)
{
    cancelAfter() = files;
}
} // namespace testing

} // namespace shell
