/*
 * Carries out four maintenance commands: backing a data folder up, restoring it, converting the
 * previous version's data, and making the postal-code file. Each runner first turns --wait into
 * one deadline, which its later waits share. Backup, restore and convert then locate the data
 * folder and hold the installation's lock while the use case works on the files; the postal-code
 * command needs neither. Outcomes come back as values and are worded here into localized text and
 * a Status. maintenanceCommands hands the runners out as function pointers in a table, the only
 * thing visible outside the unnamed namespace.
 */
#include "maintenancecommands.h"

#include "exchange/postalfile.h"
#include "platform/files.h"
#include "storage/config.h"
#include "usecases/backup.h"
#include "usecases/previousversion.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using platform::CommandOption;
using platform::localized;

namespace cli {
namespace {

// ---- What the maintenance commands share ----

CommandOption waitOption()
{
    return {{u"wait"_s},
            u"SECONDS"_s,
            localized(u"使用中のファイルを最大 SECONDS 秒待ちます（既定 0）"_s,
                      u"wait up to SECONDS for files in use (default 0)"_s)};
}

// Shared by the help of backup, restore and convert, the commands that go through
// lockInstallation. zipdb leaves it out because it takes no such lock.
QString heldHelp()
{
    return localized(
        u"『クラマス』がこのフォルダで稼動中のとき、またはほかのPCがデータベースファイルを使用中のときは、\n"_s
        u"何も変えずに状態 1 で終了します（--wait の秒数まで待ちます）。ネットワーク運用では、ほかのPCで\n"_s
        u"『クラマス』が稼動していないことを確かめてから実行してください。\n"_s,
        u"While Kuramasu works on this installation, or another installation holds a database file,\n"_s
        u"nothing is changed and the status is 1 (--wait waits up to SECONDS first). In network operation\n"_s
        u"make sure that no other PC runs Kuramasu.\n"_s);
}

// The seconds of --wait as a deadline; false after the usage line of a wrong value.
bool deadlineOf(const platform::ParsedCommandLine &args, const QString &command, QDeadlineTimer &deadline,
                Status &status)
{
    // The default of 0 gives a deadline that has expired as soon as it is made, so the lock and a
    // held file get one attempt without waiting.
    int seconds = 0;
    if (!waitSeconds(args, seconds)) {
        status = usage(
            localized(u"--wait の値「%1」は 0 以上の秒数ではありません。"_s, u"--wait '%1' is no number of seconds."_s)
                .arg(args.value(u"wait"_s)),
            command);
        return false;
    }
    // The clock starts here, so opening folders already uses up the time. Widening to qint64
    // before multiplying matters: 3,000,000 seconds are 3,000,000,000 ms, more than an int holds.
    deadline = QDeadlineTimer(qint64(seconds) * 1000);
    return true;
}

// Waits a little before the next attempt while the deadline allows; false once it has passed.
bool waitAgain(const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return false;
    // Sleeps 200 ms at a time, or just the rest when less is left: with 50 ms to go it sleeps 50.
    // The lower bound of 1 covers a deadline that passes between the check above and this line.
    // Since true is returned after the sleep, the caller gets one last attempt even if the time
    // ran out meanwhile.
    QThread::msleep(std::min<qint64>(200, std::max<qint64>(1, deadline.remainingTime())));
    return true;
}

// The program of this installation must not start work meanwhile, nor be working: its lock is held for the
// whole command. Null after the failure line when the program holds it beyond the deadline.
std::unique_ptr<QLockFile> lockInstallation(const storage::DataFolder &data, const QDeadlineTimer &deadline,
                                            const QString &verb)
{
    // The lock file belongs to the program folder, so data must have been filled before this is
    // called. The caller has to keep the returned pointer until its work is done, because
    // destroying a QLockFile releases the lock.
    auto lock = std::make_unique<QLockFile>(usecases::instanceLockPath(data.programFolder));
    // tryLock takes an int and waits without limit on a negative value. A very long --wait can
    // leave more milliseconds than an int holds, so the time is capped first instead of being cut
    // by the cast.
    if (lock->tryLock(int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()))))
        return lock;
    fail(Failure, localized(u"『クラマス』が稼動中のため、%1できません（終了してから実行してください）。"_s,
                            u"Kuramasu is running on this installation: cannot %1 (end it first)."_s)
                      .arg(verb));
    return nullptr;
}

// One text for two causes, a file in use and a wrong password. It promises that nothing was
// changed, so it fits only failures met before the first write. Both copyFailed and runConvert use
// it.
QString heldText(const QString &file)
{
    return localized(u"%1 を開けないため（ほかのPCで使用中か、パスワードが違います）、何も変えずに終了しました"_s
                     u"（--wait で待つことができます）。"_s,
                     u"%1 cannot be opened (another installation uses it, or the password does not fit): nothing "_s
                     u"was changed (--wait waits for it)."_s)
        .arg(QFileInfo(file).fileName());
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// cause added later. Unknown leaves the switch and gets the general text at the end.
QString causeText(platform::FileCause cause)
{
    switch (cause) {
    case platform::FileCause::NoSpace:
        return localized(u"ディスクの空きが足りません"_s, u"no space left"_s);
    case platform::FileCause::ReadOnly:
        return localized(u"読み取り専用です"_s, u"read-only"_s);
    case platform::FileCause::NoPermission:
        return localized(u"権限がありません"_s, u"no permission"_s);
    case platform::FileCause::Missing:
        return localized(u"ファイルがありません"_s, u"missing"_s);
    case platform::FileCause::Unknown:
        break;
    }
    return localized(u"入出力エラー"_s, u"an input or output error"_s);
}

// The hooks of a copy without questions: files of the same names are replaced only with --replace (existing
// receives them), a held database file is tried again until the deadline, a failed copy is final; the
// progress line on a terminal.
usecases::CopyHooks copyHooks(const platform::ParsedCommandLine &args, const QDeadlineTimer &deadline,
                              const QString &label, QStringList &existing)
{
    // Two of the hooks keep references, one to existing and one to deadline. Both belong to the
    // calling runner and must outlive the copy that uses the hooks.
    usecases::CopyHooks hooks;
    const bool replace = args.isSet(u"replace"_s);
    // The names are stored before the answer is given, so that after a refusal copyFailed can
    // still list the files that were in the way.
    hooks.replaceExisting = [replace, &existing](const QStringList &names) {
        existing = names;
        return replace;
    };
    // The hook ignores which file is held and why: only the time left decides. Because the
    // deadline is shared, --wait 10 with 4 seconds spent on the lock leaves about 6 for held
    // files, not 10 for each.
    hooks.retryHeldFile = [&deadline](const QString &, platform::FileCause) { return waitAgain(deadline); };
    // An empty callback means that no progress line is wanted, and hooks.progress then stays
    // unset.
    if (const platform::ProgressCallback line = terminalProgress(args, label)) {
        // Last percentage shown, with -1 for not started. It lives behind a shared pointer so that
        // copies of the lambda go on from the same value, and so that the lambda can change it
        // without being mutable.
        auto shown = std::make_shared<int>(-1);
        hooks.progress = [line, shown](const usecases::CopyProgress &at) {
            // 30 of 120 bytes give 25. The divisor is at least 1, so a total of 0 does not divide
            // by zero, and the cap of 100 holds if more bytes are counted than were announced.
            const int percent = int(std::min<qint64>(100, at.bytesDone * 100 / std::max<qint64>(1, at.bytesTotal)));
            // Start is sent once, at the first report, and announces a scale of 100 steps.
            if (*shown < 0)
                line(platform::ProgressStep::Start, 100);
            // Advance takes the difference, not the position: going from 25 to 40 sends 15. The
            // max turns the initial -1 into 0, so a first report of 25 sends 25 and not 26.
            // Reports within the same percentage write nothing, which keeps a copy with many small
            // steps from flooding the terminal.
            if (percent != *shown) {
                line(platform::ProgressStep::Advance, percent - std::max(0, *shown));
                *shown = percent;
            }
            return true;
        };
    }
    return hooks;
}

// Ends the progress line a copy left on the terminal.
void endProgressLine(const platform::ParsedCommandLine &args)
{
    // The carriage return and the erase sequence clear the current line, so this must run before a
    // result or failure text is printed, or that text would be appended to the progress. A
    // redirected error stream is left alone, as the sequence would end up in it as stray
    // characters.
    if (!args.isSet(u"q"_s) && platform::errorIsTerminal())
        platform::printError(u"\r\x1b[K"_s);
}

// The failure line of a backup or restore that did not copy.
// replaced: the folder whose files would have been replaced.
Status copyFailed(const usecases::CopyResult &result, bool backup, const QString &media, const QString &replaced,
                  const QStringList &existing)
{
    const QString shownMedia = QDir::toNativeSeparators(media);
    // Outcomes with a text of their own return from within the switch. The last three share their
    // wording and break out to the code below it. There is no default, so a new outcome can draw a
    // compiler warning.
    switch (result.outcome) {
    case usecases::CopyResult::Copied:
        return Success;
    case usecases::CopyResult::NothingToCopy:
        return fail(Failure, backup ? localized(u"データフォルダにバックアップするファイルがありません。"_s,
                                                u"the data folder holds no data file to back up."_s)
                                    : localized(u"「%1」にはリストア（復元）するファイル（mlx30x…）がありません。"_s,
                                                u"'%1' holds no data file (mlx30x...) to restore."_s)
                                          .arg(shownMedia));
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a folder name containing %2 would swallow the list of files.
    case usecases::CopyResult::Declined:
        return fail(Failure,
                    localized(u"「%1」には同じ名前のファイル（%2）がすでにあります。置き換えるには --replace を"_s
                              u"付けてください。"_s,
                              u"'%1' already holds files of the same names (%2): --replace replaces them."_s)
                        .arg(QDir::toNativeSeparators(replaced), existing.join(u", "_s)));
    case usecases::CopyResult::SameFolder:
        return fail(Failure, localized(u"バックアップのフォルダがデータフォルダと同じです。"_s,
                                       u"the backup folder is the data folder itself."_s));
    case usecases::CopyResult::FileHeld:
        return fail(Failure, heldText(result.file));
    case usecases::CopyResult::IncompleteSet:
        return fail(
            Failure,
            localized(u"「%1」のバックアップは完了していないため（途中で中断されたか、ファイルが足りません）、"_s
                      u"リストア（復元）できません。何も変えていません。"_s,
                      u"the backup in '%1' is not complete (it was cut off, or files are missing): "_s
                      u"nothing was restored."_s)
                .arg(shownMedia));
    case usecases::CopyResult::CopyDiffers:
        return fail(Failure,
                    localized(u"バックアップの %1 は記録と内容が違います（メディアが傷んでいる可能性があります）。"_s
                              u"リストア（復元）は完了していません。"_s,
                              u"%1 of the backup differs from its record (the media may be damaged): the "_s
                              u"restore is not complete."_s)
                        .arg(QFileInfo(result.file).fileName()));
    case usecases::CopyResult::RecordFailed:
    case usecases::CopyResult::CopyFailed:
    case usecases::CopyResult::Cancelled:
        break;
    }
    // A failed record is named with its full path, a failed copy by its file name only. The
    // English halves end without a full stop because the text added below goes on with a colon,
    // while the Japanese ones are whole sentences.
    const QString what = result.outcome == usecases::CopyResult::RecordFailed
                             ? localized(u"%1 を書き込めません（%2）。"_s, u"cannot write %1 (%2)"_s)
                                   .arg(QDir::toNativeSeparators(result.file), causeText(result.cause))
                             : localized(u"%1 をコピーできません（%2）。"_s, u"cannot copy %1 (%2)"_s)
                                   .arg(QFileInfo(result.file).fileName(), causeText(result.cause));
    return fail(Failure,
                what
                    + (backup ? localized(u"バックアップは完了していません（このフォルダからはリストアできません）。"_s,
                                          u": the backup is not complete (it cannot be restored)."_s)
                              : localized(u"リストア（復元）は完了していません。もう一度実行してください。"_s,
                                          u": the restore is not complete; run it again."_s)));
}

// The folder of the backup (the second argument); it must be there: a medium that is not mounted must not
// turn into a folder of the disk below it.
bool mediaFolderOf(const platform::ParsedCommandLine &args, QString &media, Status &status)
{
    // Reads the second argument without a check, so it may be called only for commands that
    // require two.
    media = args.positional.at(1);
    // A plain file of that name is refused as well, not just a missing folder.
    if (!QFileInfo(media).isDir()) {
        status = fail(Failure, localized(u"バックアップのフォルダ「%1」がありません。"_s,
                                         u"the backup folder '%1' does not exist."_s)
                                   .arg(media));
        return false;
    }
    // From here on the path is absolute and ends in a separator, so a file name can be appended
    // directly: \"media\" given in /home/a becomes /home/a/media/.
    media = platform::ensureTrailingSeparator(QDir(media).absolutePath());
    return true;
}

// ---- backup ----

Status runBackup(const platform::ParsedCommandLine &args)
{
    QDeadlineTimer deadline;
    Status status = Success;
    if (!deadlineOf(args, u"backup"_s, deadline, status))
        return status;
    storage::DataFolder data;
    // Has to come before the lock, whose path is taken from the program folder in data.
    if (const Status opened = openFolder(args, data, false); opened != Success)
        return opened;
    QString media;
    // Checked before the lock is requested, so a medium that is not mounted is reported at once
    // instead of after the wait.
    if (!mediaFolderOf(args, media, status))
        return status;
    const QString verb = localized(u"バックアップ"_s, u"back up"_s);
    // Held by this local variable until the function returns, on the failure paths too. The check
    // for an unfinished restore follows only now, so the program cannot start work between the
    // check and the copy.
    const auto lock = lockInstallation(data, deadline, verb);
    if (!lock)
        return Failure;
    // A restore cut off on the way left the data folder a mix of two sets: backing that up could replace
    // the last good backup.
    if (!usecases::unfinishedRestoreFolder(data.dataFolder).isEmpty())
        return fail(Failure, localized(u"前回のリストア（復元）が完了していないため、バックアップできません（もう一度"_s
                                       u"リストアを実行してください）。"_s,
                                       u"the last restore into the data folder did not finish: run it again before "_s
                                       u"backing up."_s));
    QStringList existing;
    const usecases::CopyResult result = usecases::backUpDataFolder(
        data, media, copyHooks(args, deadline, localized(u"バックアップ中"_s, u"backing up"_s), existing));
    endProgressLine(args);
    // media is passed twice: in a backup the medium is also the folder whose files would be
    // replaced. runRestore passes the data folder in that place.
    if (!result)
        return copyFailed(result, true, media, media, existing);
    // The path is filled in last, so a percent sign and digit in a folder name are not taken for a
    // place still to be filled.
    note(args, localized(u"%1個のファイルを「%2」にバックアップしました。"_s, u"%1 files backed up to '%2'."_s)
                   .arg(result.names.size())
                   .arg(QDir::toNativeSeparators(media)));
    return Success;
}

// ---- restore ----

Status runRestore(const platform::ParsedCommandLine &args)
{
    QDeadlineTimer deadline;
    Status status = Success;
    if (!deadlineOf(args, u"restore"_s, deadline, status))
        return status;
    std::optional<QString> password;
    QString reason;
    // password stays an optional, which keeps \"none given\" apart from an empty one.
    if (!givenPassword(args, password, reason))
        return fail(Failure, reason);
    // A data folder that lost its files is restored too: only the folder must be there.
    storage::DataFolder data;
    const QString folder = args.positional.first();
    const usecases::FolderOpening opening =
        usecases::pointAtDataFolder(folder, args.value(u"program-folder"_s), password, data);
    // Of the possible problems only NotADataFolder is let through; any other ends the command
    // before the lock is taken or a file is touched.
    if (!opening && opening.problem != usecases::FolderProblem::NotADataFolder)
        return fail(Failure, folderProblemText(opening, folder));
    QString media;
    if (!mediaFolderOf(args, media, status))
        return status;
    // Taken before the data files are replaced and kept until after finishRestore, so the program
    // cannot open a folder that is only partly restored.
    const auto lock = lockInstallation(data, deadline, localized(u"リストア（復元）"_s, u"restore"_s));
    if (!lock)
        return Failure;
    QStringList existing;
    const usecases::CopyResult result = usecases::restoreDataFolder(
        data, media, copyHooks(args, deadline, localized(u"リストア中"_s, u"restoring"_s), existing));
    endProgressLine(args);
    if (!result)
        return copyFailed(result, false, media, data.dataFolder, existing);
    // Only the run without --more-media finishes the restore. For a backup on three media the
    // option belongs on the first two runs and must be left off the third. A failed copy has
    // returned above, so it does not reach finishRestore either.
    const bool moreMedia = args.isSet(u"more-media"_s);
    // Every medium is restored: the data folder is one set again.
    if (!moreMedia)
        usecases::finishRestore(data.dataFolder);
    note(args, localized(u"%1個のファイルを「%2」からリストア（復元）しました。"_s, u"%1 files restored from '%2'."_s)
                   .arg(result.names.size())
                   .arg(QDir::toNativeSeparators(media)));
    if (moreMedia)
        note(args,
             localized(u"次のメディアからリストアを続けてください（最後のメディアは --more-media を付けずに）。"_s,
                       u"go on with the next medium (the last one without --more-media)."_s));
    return Success;
}

// ---- convert ----

Status runConvert(const platform::ParsedCommandLine &args)
{
    QDeadlineTimer deadline;
    Status status = Success;
    if (!deadlineOf(args, u"convert"_s, deadline, status))
        return status;
    storage::DataFolder data;
    // This first opening serves to find the folders, which the lock needs. The folder is opened a
    // second time below, once the lock is held and the files are settled.
    if (const Status opened = openFolder(args, data, false); opened != Success)
        return opened;
    const QString previous = args.positional.at(1);
    if (!QFileInfo(previous).isDir())
        return fail(Failure, localized(u"前のバージョンのデータフォルダ「%1」がありません。"_s,
                                       u"the previous version's data folder '%1' does not exist."_s)
                                 .arg(previous));
    const auto lock = lockInstallation(data, deadline, localized(u"コンバージョン"_s, u"convert"_s));
    if (!lock)
        return Failure;
    // Every step writes into the database files: none may be held by another installation meanwhile.
    QString held;
    // Settling the files and the conversion below wait on the same deadline, so time spent here is
    // no longer available there.
    const auto again = [&deadline](const QString &, platform::FileCause) { return waitAgain(deadline); };
    if (!usecases::settleDataFolder(data, again, &held))
        return fail(Failure, heldText(held));
    // Must stay behind the lock and settleDataFolder: whatever it reads from the folder then can
    // no longer be changed by the program of this installation.
    if (const Status opened = openFolder(args, data, true); opened != Success)
        return opened;

    // The same condition as in endProgressLine, so a line is cleared exactly when one could have
    // been written.
    const bool line = !args.isSet(u"q"_s) && platform::errorIsTerminal();
    // Progress goes to the error stream and the report to standard output, so the report can be
    // redirected without the progress texts in it.
    const exchange::ConversionReport report = usecases::convertPreviousData(
        data, platform::ensureTrailingSeparator(QDir(previous).absolutePath()),
        [line](const QString &text) {
            if (line)
                platform::printError(u"\r\x1b[K"_s + text);
        },
        [&deadline](const QString &) { return waitAgain(deadline); });
    endProgressLine(args);
    // One failed step is enough to make the whole command fail. all_of is true for an empty list,
    // so a report without steps counts as converted.
    const bool allConverted = std::all_of(report.succeeded.begin(), report.succeeded.end(), [](bool ok) { return ok; });
    // The report of the initial menu, line by line.
    if (!allConverted || !args.isSet(u"q"_s))
        platform::printOut(usecases::conversionReport(report).replace(u'\r', u'\n') + u'\n');
    if (!allConverted)
        return fail(Failure,
                    localized(u"コンバージョンできなかったデータがあります（理由はログファイルにあります）。"_s,
                              u"some data was not converted (the log file says why)."_s));
    return Success;
}

// ---- zipdb ----

Status runZipdb(const platform::ParsedCommandLine &args)
{
    QDeadlineTimer deadline;
    Status status = Success;
    if (!deadlineOf(args, u"zipdb"_s, deadline, status))
        return status;
    // Works on the two named files alone: no data folder is opened and no installation lock is
    // taken, so it can run while the program does.
    const QString list = args.positional.first();
    // The default is a bare name and therefore lands in the current folder, not beside the list
    // that is read.
    const QString output = args.isSet(u"o"_s) ? args.value(u"o"_s) : u"zip23.mde"_s;
    const exchange::PostalFileMaking made = exchange::makePostalFile(
        list, output, terminalProgress(args, localized(u"読込"_s, u"reading"_s)),
        terminalProgress(args, localized(u"書込"_s, u"writing"_s)), [&deadline] { return waitAgain(deadline); });
    // The text covers success and failure alike and is made before the outcome is looked at. On
    // failure it goes through fail, on success through note, which also gets args.
    const QString text = exchange::postalFileText(made, list, platform::japaneseMessages());
    if (!made)
        return fail(Failure, text);
    note(args, text);
    return Success;
}

} // namespace

QList<Command> maintenanceCommands()
{
    // Backup and restore share this option; copyHooks reads it under the same name. An option
    // renamed here must be renamed where the runners look it up, as they find options by their
    // text.
    const CommandOption replace{
        {u"replace"_s},
        {},
        localized(u"同じ名前のファイルがあるとき、置き換えます（ないときは何も変えずに状態 1）"_s,
                  u"replace files of the same names (else nothing is changed, status 1)"_s)};
    // Used by zipdb only. The other three commands append folderOptions() instead, which would
    // make little sense for a command without a data folder.
    const QList<CommandOption> quietHelp{
        {{u"q"_s, u"quiet"_s}, {}, localized(u"成功したときは何も表示しません"_s, u"say nothing on success"_s)},
        {{u"h"_s, u"help"_s}, {}, localized(u"この説明を表示します"_s, u"show this help"_s)},
    };
    const QString twoFolders = localized(u"データフォルダとバックアップのフォルダを指定してください。"_s,
                                         u"give the data folder and the backup folder."_s);
    // The number behind the argument names must not fall below what the runner reads: the three
    // commands with 2 use positional.at(1), zipdb with 1 uses only the first argument. The runners
    // do not check the length of the list themselves.
    return {
        {u"backup"_s, u"FOLDER MEDIA"_s, 2,
         localized(u"データファイル（mlx30x…）を MEDIA のフォルダにバックアップします"_s,
                   u"back the data files (mlx30x...) up into the folder MEDIA"_s),
         localized(
             u"初期メニューの一括バックアップと同じファイルと、その記録（kuramasu-backup.txt）を書きます。記録は\n"_s
             u"最後のファイルが書けてから「完了」になり、完了していないバックアップはリストアされません。\n"_s
             u"MEDIA のフォルダがないとき（メディアがマウントされていないとき）は何もしません。\n"_s,
             u"Writes the same files as the initial menu's backup and their record (kuramasu-backup.txt),\n"_s
             u"which says complete only once the last file is written; a backup that is not complete is never\n"_s
             u"restored. Without the folder MEDIA (media not mounted) nothing is done.\n"_s)
             + heldHelp(),
         QList<CommandOption>{replace, waitOption()} + folderOptions(), &runBackup, twoFolders},
        {u"restore"_s, u"FOLDER MEDIA"_s, 2,
         localized(u"MEDIA のフォルダのバックアップをデータフォルダにリストア（復元）します"_s,
                   u"restore the backup in the folder MEDIA into the data folder"_s),
         localized(
             u"完了したバックアップだけをリストアし、ファイルを記録と照合します。データフォルダのファイルを置き換える\n"_s
             u"には --replace が要ります。途中で止まったリストアは、次の起動で『クラマス』が知らせます。\n"_s,
             u"Only a complete backup is restored, every file checked against its record. Replacing the data\n"_s
             u"folder's files needs --replace. A restore cut off on the way is said at Kuramasu's next start.\n"_s)
             + heldHelp(),
         QList<CommandOption>{replace,
                              {{u"more-media"_s},
                               {},
                               localized(u"バックアップの続きがほかのメディアにあります（最後のメディアは付けずに）"_s,
                                         u"more media of this backup follow (leave it off for the last one)"_s)},
                              waitOption()}
             + folderOptions(),
         &runRestore, twoFolders},
        {u"convert"_s, u"FOLDER PREVIOUS-FOLDER"_s, 2,
         localized(u"前のバージョン（『クラマス 2.0』）のデータをデータフォルダにコンバージョンします"_s,
                   u"convert the previous version's data (Kuramasu 2.0) into the data folder"_s),
         localized(
             u"初期値設定、グループ名、項目設定、マスタ、顧客データを順に取り込み、初期メニューと同じ報告を\n"_s
             u"標準出力に書きます。できなかったデータがあるときは状態 1 です。\n"_s,
             u"Takes over the initial values, group names, item settings, masters and customers in turn and\n"_s
             u"writes the initial menu's report (in Japanese) on standard output; status 1 when a step failed.\n"_s)
             + heldHelp(),
         QList<CommandOption>{waitOption()} + folderOptions(), &runConvert,
         localized(u"データフォルダと前のバージョンのデータフォルダを指定してください。"_s,
                   u"give the data folder and the previous version's data folder."_s)},
        {u"zipdb"_s, u"KEN_ALL.CSV"_s, 1,
         localized(u"日本郵便の郵便番号データから郵便番号データファイル（zip23.mde）を作成します"_s,
                   u"make the postal-code file (zip23.mde) from Japan Post's postal code list"_s),
         localized(
             u"kuramasu-zipdb と同じファイルを作ります。KEN_ALL.CSV（シフトJIS）と utf_ken_all.csv（UTF-8）を\n"_s
             u"読めます。暗号化のパスワードは、出力先のフォルダの kuramasu.ini の PostalPassword、なければ既定の\n"_s
             u"ものです。作成したファイルはプログラムのフォルダに置いてください。\n"_s,
             u"Makes the same file as kuramasu-zipdb from KEN_ALL.CSV (Shift_JIS) or utf_ken_all.csv (UTF-8),\n"_s
             u"encrypted with PostalPassword of kuramasu.ini in the output's folder, else the default. Put the\n"_s
             u"file in the program's folder.\n"_s),
         QList<CommandOption>{{{u"o"_s, u"output"_s},
                               u"FILE"_s,
                               localized(u"作成するファイル（既定 現在のフォルダの zip23.mde）"_s,
                                         u"the file to make (default: zip23.mde in the current folder)"_s)},
                              waitOption()}
             + quietHelp,
         &runZipdb,
         localized(u"郵便番号データのファイル（KEN_ALL.CSV）を指定してください。"_s,
                   u"give the postal code list (KEN_ALL.CSV)."_s)},
    };
}

} // namespace cli
