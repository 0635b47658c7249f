/*
 * Runs compaction, backup and restore of the data files as dialogs wrapped around the file work,
 * which the usecases functions do. optimiseDatabases and backupOrRestore ask first, hold a
 * BusyStatus while the work runs and end with a message. Backup and restore give the copy the
 * hooks made by copyHooks, through which it asks about existing files, shows progress, learns of a
 * cancel and asks about retries. A restore that stays unfinished is found again through its
 * record: offerUnfinishedRestore takes the folder from it and feeds it back into backupOrRestore,
 * and finishRestore is called once the user has no more media or declines.
 */
#include "maintenance.h"

#include "shell/limits.h"
#include "shell/state.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/message.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "usecases/backup.h"
#include "usecases/compaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <memory>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// One counter shared by the test entry cancelCopyAfter, which writes through the returned
// reference, and the progress hook, which reads it when a file starts. A negative value switches
// the forced cancel off.
int &cancelAfter()
{
    static int files = -1;
    return files;
}

// The status text with the busy pointer for as long as the object lives.
class BusyStatus
{
public:
    // An empty status function is allowed: the text is then skipped and only the pointer changes.
    BusyStatus(const StatusText &status, const QString &text) : m_status(status)
    {
        if (m_status)
            m_status(text);
        // Qt keeps override cursors on a stack, so this push needs exactly one restore, which the
        // destructor makes on every way out of the scope.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyStatus()
    {
        QApplication::restoreOverrideCursor();
        if (m_status)
            m_status(QString());
    }
    // A copy would restore the cursor a second time and clear the text early, so copying is ruled
    // out.
    BusyStatus(const BusyStatus &) = delete;
    BusyStatus &operator=(const BusyStatus &) = delete;

private:
    // Held by reference, so the caller's function must outlive this object; do not pass a
    // temporary.
    const StatusText &m_status;
};

QString optimisationTitle()
{
    return u"ファイル最適化"_s;
}

// The caution line of network operation, with the verb of the confirmation.
QString cautionLine(const AppSession &app, const QString &verb)
{
    // Outside network operation the line is empty, so callers can append it to their question
    // without a test of their own.
    if (app.installation.mode != OperatingMode::Network)
        return QString();
    return u"\r（注意：他のＰＣ（パソコン）で"_s + productVersionTitle() + verb
           + u"されていないことを確認してから実行してください）"_s;
}

// The hooks of a copy of data files from the initial menu: the question before files of the same names in
// to are replaced, the copy's own progress window (made at the first file, kept in window) and the retry
// questions.
usecases::CopyHooks copyHooks(QWidget *owner, const QString &title, const QString &to,
                              std::unique_ptr<QProgressDialog> &window)
{
    // The progress hook keeps a reference to window, so the caller's pointer must live at least as
    // long as the hooks. The caller owns the dialog, and it closes when that pointer goes out of
    // scope.
    usecases::CopyHooks hooks;
    // The question names the first file and adds a word for "and others" when there are more, so
    // the list must hold at least one name. Any answer but Yes refuses the replacement.
    hooks.replaceExisting = [title, to](const QStringList &existing) {
        const QString text = u"「"_s + QDir::toNativeSeparators(to) + u"」フォルダには、同じ名前のファイル（"_s
                             + existing.first() + (existing.size() > 1 ? u" ほか"_s : QString())
                             + u"）がすでに存在します。\r\r置き換えますか？"_s;
        return platform::ask(platform::MessageKind::Question, title, text, platform::Buttons::YesNo)
               == platform::Answer::Yes;
    };
    constexpr qint64 kUnit = 1024; // the bar counts kilobytes, so that large files fit its range
    hooks.progress = [owner, title, &window](const usecases::CopyProgress &at) {
        if (!window) {
            // It is modal, so while the copy runs the user can reach its cancel button and nothing else.
            window = std::make_unique<QProgressDialog>(owner);
            window->setObjectName(u"copyProgress"_s);
            window->setWindowTitle(platform::titled(title));
            window->setCancelButtonText(u"キャンセル"_s);
            window->setWindowModality(Qt::ApplicationModal);
            // The bar can reach its maximum while the copy still has work to do. With automatic
            // close or reset the dialog would then hide or reset itself; here it stays until its
            // owner destroys it.
            window->setAutoClose(false);
            window->setAutoReset(false);
            window->setMinimumDuration(0);
            // A total under 1024 bytes divides to 0, and a range of 0 to 0 would turn the bar into
            // an endless busy indicator, so the maximum is at least 1.
            window->setRange(0, int(std::max<qint64>(1, at.bytesTotal / kUnit)));
            window->show();
        }
        // A file's start is the point where a cancel stops the copy before that file is begun.
        // at.file counts from 1, so at.file - 1 files are behind it: with cancelAfter at 2, the
        // start of file 3 gives 3 - 1 >= 2 and cancels.
        if (at.fileStarts) {
            if (cancelAfter() >= 0 && at.file - 1 >= cancelAfter())
                window->cancel();
            if (window->wasCanceled())
                return false;
            window->setLabelText(at.name + u" をコピーしています…（"_s + QString::number(at.file) + u"/"_s
                                 + QString::number(at.files) + u"）"_s);
            return true;
        }
        // The minimum keeps the bar within its range if more bytes are reported than the total.
        // For example, 2,560,000 bytes done show as 2500.
        window->setValue(int(std::min(at.bytesTotal, at.bytesDone) / kUnit));
        // The copy runs on the thread of the window, so a click on cancel is delivered only when
        // events are processed; the flag is read afterwards for that reason.
        QCoreApplication::processEvents();
        return !window->wasCanceled();
    };
    hooks.retryHeldFile = [](const QString &, platform::FileCause cause) {
        return platform::askRetryNamingCause(u"処理"_s, cause);
    };
    // A cause the system named is said in the file-error question; else the platform's I/O error.
    hooks.retryCopy = [](const QString &, platform::FileCause cause) {
        if (cause != platform::FileCause::Unknown)
            return platform::askRetryNamingCause(u"処理"_s, cause);
        return platform::askRetryOnError(57, u"デバイス I/O エラーです。"_s) == platform::RetryAnswer::Retry;
    };
    return hooks;
}

QString restoreRecordPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(unfinishedRestoreRecordName());
}

} // namespace

QString compactionTemporaryPath(const QString &path)
{
    return usecases::compactionTemporaryPath(path);
}

// Returns true only when withRetry ends in success. A missing file gets a warning here, while a
// failed probe returns false without a message from this function.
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
    // Lives outside the attempt because two lambdas share it: each attempt stores its cause here,
    // and retry reads it through the reference to word the question.
    platform::FileCause cause = platform::FileCause::Unknown;
    const auto retry = [&cause](const QString &verb) { return platform::askRetryNamingCause(verb, cause); };
    return platform::withRetry(u"最適化"_s, retry, [&] {
        // A temporary file left by an interrupted compaction is only ever a partial copy.
        if (!platform::deleteFileWithRetry(temporary))
            return platform::Attempt::Final;
        QElapsedTimer painted;
        painted.start();
        // Called back during the compaction, possibly very often, so events are processed at most
        // about every 100 ms to keep the copy fast.
        const auto paint = [&painted] {
            // The menu keeps its looks while a large file is copied; input waits until the end.
            if (painted.elapsed() >= 100) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                painted.restart();
            }
        };
        const storage::Result compacted = usecases::compactDataFile(path, password, privateFile, paint);
        // Stored before the attempt returns, so that the retry question names the cause of this
        // attempt and not of an earlier one.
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
    // Database indexes run from 0 to maxGroups inclusive, one more than the number of groups.
    const int entries = kLimits.maxGroups + 1;
    // Counts the files worked on, not the index: if only files 0 and 3 are found, the status shows
    // 1 and then 2 over the fixed total.
    int j = 1;
    for (int i = 0; i < entries; ++i) {
        const QString path = data.databasePath(i);
        if (probeFile(path).result != ProbeResult::Found)
            continue;
        bool ok;
        {
            // The inner scope ends the busy state before the continue question, which therefore
            // appears with the normal pointer.
            const BusyStatus busy(status, u"ファイル最適化中です…（"_s + QString::number(j) + u'/'
                                              + QString::number(entries) + u"）"_s);
            ok = compactOneFile(path, data.password, data.privateFiles);
        }
        ++j;
        // Asked only after a failure. Any answer but Yes leaves at once, without the closing
        // message.
        if (!ok
            && ask(MessageKind::Question, optimisationTitle(), u"ファイル最適化を続行しますか？"_s, Buttons::YesNo)
                   != Answer::Yes)
            return;
    }
    ask(MessageKind::Information, optimisationTitle(), u"ファイル最適化を終了しました。"_s);
}

QStringList backupSet(const QString &folder)
{
    return usecases::backupSet(folder);
}

QString backupRecordName()
{
    return usecases::backupRecordName();
}

QString unfinishedRestoreRecordName()
{
    return usecases::unfinishedRestoreRecordName();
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
    // A given folder counts only for a restore; a backup asks for its folder whatever restoreFrom
    // holds.
    const QString chosen = !restoreFrom.isEmpty() && !backup
                               ? restoreFrom
                               : pickFolder(u"バックアップ先を指定してください。（\"マイ ネットワーク\"／"_s
                                            u"\"ネットワークコンピュータ\"は絶対使用しないでください）"_s);
    if (chosen.isEmpty())
        return false;
    const QString folder = ensureTrailingSeparator(chosen);
    const QString dataFolder = app.data.dataFolder;

    bool copied = false;
    if (backup) {
        if (ask(MessageKind::Question, name,
                u"バックアップするメディアをドライブにセットしてください。\r"_s
                u"（フロッピーディスクなどの小容量メディアは、バックアップには不適切です）\r\r「"_s
                    + chosen + u"」フォルダに"_s + productVersionTitle()
                    + u"データをバックアップします。\r\rよろしいですか？"_s,
                Buttons::YesNo)
            != Answer::Yes)
            return false;
        // Declared before window, so it is destroyed after it: the progress window closes first,
        // then the pointer and status text return, and the closing message comes last.
        const BusyStatus busy(status, u"バックアップ中です…"_s);
        std::unique_ptr<QProgressDialog> window;
        copied = bool(usecases::backUpDataFolder(app.data, folder, copyHooks(owner, name, folder, window)));
    } else {
        if (ask(MessageKind::Question, name,
                u"バックアップしたメディアをドライブにセットしてください。\r\rよろしいですか？"_s, Buttons::YesNo)
            != Answer::Yes)
            return false;
        for (;;) {
            // Declared outside the block so that the outcome can still be tested after the
            // progress window and busy state are gone.
            usecases::CopyResult medium;
            {
                const BusyStatus busy(status, u"リストア中です…"_s);
                std::unique_ptr<QProgressDialog> window;
                // The copy goes into the data folder here, so the replacement question names that
                // folder and not the backup's.
                medium = usecases::restoreDataFolder(app.data, folder, copyHooks(owner, name, dataFolder, window));
                // Only a complete set is restored.
                if (medium.outcome == usecases::CopyResult::IncompleteSet)
                    ask(MessageKind::Warning, name, incompleteBackupText(folder));
            }
            // The specific warning has been shown, so the general one at the end is skipped.
            if (medium.outcome == usecases::CopyResult::IncompleteSet)
                return false;
            copied = bool(medium);
            // finishRestore is not called on this path, so the record of a restore cut off here
            // stays for the next start to find. Otherwise the loop reads the same folder again,
            // now with the exchanged medium in it.
            if (!copied)
                break;
            // A backup spread over several media is restored medium by medium.
            if (ask(MessageKind::Question, name,
                    u"現在のバックアップメディア分のリストアを終了しました。\r\r"_s
                    u"バックアップメディアを交換してリストアを続行しますか？\r"_s
                    u"（続行する場合、バックアップメディアを交換してください）"_s,
                    Buttons::YesNo)
                != Answer::Yes) {
                // Every medium the user has is restored: the data folder is one set again.
                usecases::finishRestore(dataFolder);
                break;
            }
        }
    }
    if (copied) {
        ask(MessageKind::Information, name, name + u"を終了しました。"_s);
        return true;
    }
    ask(MessageKind::Warning, name, u"ユーザによる中断かエラーのため、"_s + name + u"を完了できませんでした。"_s);
    return false;
}

QString unfinishedRestoreFolder(const QString &dataFolder)
{
    return usecases::unfinishedRestoreFolder(dataFolder);
}

bool offerUnfinishedRestore(const AppSession &app, QWidget *owner, const StatusText &status)
{
    const QString folder = unfinishedRestoreFolder(app.data.dataFolder);
    if (folder.isEmpty())
        return false;
    platform::logFailure(u"start-up"_s, restoreRecordPath(app.data.dataFolder),
                         u"a restore from "_s + folder + u" did not finish"_s);
    // "?" stands for an unknown folder. It becomes the empty text, which makes backupOrRestore ask
    // for a folder, whereas a known one is used directly.
    const QString shownFolder = folder == u"?"_s ? QString() : folder;
    if (platform::ask(platform::MessageKind::Warning, u"リストア（復元）"_s, unfinishedRestoreText(shownFolder),
                      platform::Buttons::YesNo)
        != platform::Answer::Yes) {
        // The user knows and decided: the question is not asked again.
        usecases::finishRestore(app.data.dataFolder);
        return false;
    }
    // The user still has to pass the questions of backupOrRestore. Stopping at one of them returns
    // false and leaves the record, so the offer comes again at the next start.
    return backupOrRestore(app, owner, status, MaintenanceMode::Restore, shownFolder);
}

namespace testing {
// The value stays in force for later copies too, until it is set again; -1 ends it.
void cancelCopyAfter(int files)
{
    cancelAfter() = files;
}
} // namespace testing

} // namespace shell
