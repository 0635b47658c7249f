/*
 * Gives the commands their common ground: error lines with a status, the shared options, the
 * opening of a data folder and the progress line. A command's run function usually calls
 * openFolder first, which finds the password, opens the folder and turns a problem into one line
 * and Failure. Messages, notes and progress go to standard error, which leaves standard output to
 * a command's results.
 */
#include "clitool.h"

#include "storage/config.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>

using namespace Qt::StringLiterals;
using platform::CommandOption;
using platform::localized;

namespace cli {

Status fail(Status status, const QString &reason)
{
    platform::printError(u"kuramasu-cli: "_s + reason + u'\n');
    return status;
}

Status usage(const QString &reason, const QString &command)
{
    // Without a command the line points to the general help, with "export" to "kuramasu-cli export
    // --help".
    const QString help = command.isEmpty() ? u"kuramasu-cli --help"_s : u"kuramasu-cli "_s + command + u" --help"_s;
    return fail(UsageError, reason + u' ' + localized(u"使い方は %1 で表示されます。"_s, u"Try '%1'."_s).arg(help));
}

void note(const platform::ParsedCommandLine &args, const QString &text)
{
    if (!args.isSet(u"q"_s))
        platform::printError(text + u'\n');
}

// ---- The options every command over a data folder takes ----

QList<CommandOption> folderOptions()
{
    return {
        {{u"program-folder"_s},
         u"DIR"_s,
         localized(u"kuramasu.ini と mlx30x.dt2 のフォルダ（省略時は FOLDER）"_s,
                   u"the folder of kuramasu.ini and mlx30x.dt2 (default: FOLDER)"_s)},
        {{u"password-file"_s},
         u"FILE"_s,
         localized(u"データファイルのパスワードを FILE の1行目から読みます"_s,
                   u"read the data files' password from the first line of FILE"_s)},
        {{u"q"_s, u"quiet"_s}, {}, localized(u"成功したときは何も表示しません"_s, u"say nothing on success"_s)},
        {{u"h"_s, u"help"_s}, {}, localized(u"この説明を表示します"_s, u"show this help"_s)},
    };
}

QString passwordHelp()
{
    return localized(u"パスワードは --password-file の FILE、環境変数 KURAMASU_PASSWORD、kuramasu.ini の\n"_s
                     u"DatabasePassword の順に探し、どれもなければ既定のパスワードを使います。\n"_s,
                     u"The password is taken from --password-file, else the variable KURAMASU_PASSWORD, else\n"_s
                     u"DatabasePassword of kuramasu.ini, else the program's default.\n"_s);
}

// The password the options or the environment give; none: kuramasu.ini's or the default.
bool givenPassword(const platform::ParsedCommandLine &args, std::optional<QString> &password, QString &reason)
{
    // The file goes before the environment, and an unreadable file is an error, with no fallback
    // to the variable. When neither is given, password stays without a value, which is not the
    // same as an empty password: an empty file gives an empty one.
    if (args.isSet(u"password-file"_s)) {
        QFile file(args.value(u"password-file"_s));
        if (!file.open(QIODevice::ReadOnly)) {
            reason = localized(u"パスワードファイル「%1」を読めません。"_s, u"cannot read the password file '%1'."_s)
                         .arg(file.fileName());
            return false;
        }
        QString line = QString::fromUtf8(file.readLine());
        // Only line ends are taken off. Spaces belong to the password, so "abc " followed by CR LF
        // stays "abc ".
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        password = line;
        return true;
    }
    if (qEnvironmentVariableIsSet("KURAMASU_PASSWORD"))
        password = qEnvironmentVariable("KURAMASU_PASSWORD");
    return true;
}

QString folderProblemText(const usecases::FolderOpening &opening, const QString &folder)
{
    switch (opening.problem) {
    case usecases::FolderProblem::FolderMissing:
        return localized(u"データフォルダ「%1」がありません。"_s, u"the data folder '%1' does not exist."_s)
            .arg(folder);
    case usecases::FolderProblem::NotADataFolder:
        return localized(u"「%1」はデータフォルダではありません（%2 がありません）。"_s,
                         u"'%1' is no data folder (%2 is missing)."_s)
            .arg(folder, storage::databaseFileName(0));
    case usecases::FolderProblem::PasswordDoesNotFit:
        return localized(u"データファイル（%1）を、このパスワードで開くことができません。"_s,
                         u"the data file %1 does not open with this password."_s)
            .arg(QFileInfo(opening.file).fileName());
    case usecases::FolderProblem::Failed:
        return localized(u"データフォルダのファイルを読み込めません（ほかのPCで使用中かもしれません）。"_s,
                         u"the files of the data folder cannot be read (another installation may be using them)."_s);
    case usecases::FolderProblem::None:
        break;
    }
    // Reached for None: an opening without a problem has an empty text.
    return {};
}

// The data folder of the command: FOLDER (the first argument), loaded as the start of work loads it, or
// pointed at only (check reads the files itself).
Status openFolder(const platform::ParsedCommandLine &args, storage::DataFolder &data, bool load, int group)
{
    std::optional<QString> password;
    QString reason;
    if (!givenPassword(args, password, reason))
        return fail(Failure, reason);
    // Needs at least one positional argument; main checks the count before it runs a command.
    const QString folder = args.positional.first();
    const QString programFolder = args.value(u"program-folder"_s);
    const usecases::FolderOpening opening = load
                                                ? usecases::openDataFolder(folder, programFolder, password, data, group)
                                                : usecases::pointAtDataFolder(folder, programFolder, password, data);
    if (!opening)
        return fail(Failure, folderProblemText(opening, folder));
    return Success;
}

QString withThousands(qint64 value)
{
    // The fixed English locale gives 12,345 whatever the system's own settings are.
    return QLocale(QLocale::English).toString(value);
}

// Progress of a long store as one line rewritten in place, on a terminal only.
platform::ProgressCallback terminalProgress(const platform::ParsedCommandLine &args, const QString &label)
{
    if (args.isSet(u"q"_s) || !platform::errorIsTerminal())
        return {};
    // Held by a shared pointer so that copies of the callback go on counting together. first is
    // the work done, second the total.
    auto state = std::make_shared<std::pair<qint64, qint64>>(0, 0);
    return [state, label](platform::ProgressStep step, int value) {
        switch (step) {
        case platform::ProgressStep::Start:
            *state = {0, std::max(1, value)};
            break;
        case platform::ProgressStep::Advance:
            state->first += value;
            break;
        case platform::ProgressStep::End:
            // Goes back to the line's start and erases it, so that the next message does not stand
            // behind a leftover percentage.
            platform::printError(u"\r\x1b[K"_s);
            return;
        }
        // A start of 200 and two advances of 50 give 100 * 100 / 200 = 50. Advances beyond the
        // total stay at 100.
        const qint64 percent = std::min<qint64>(100, state->first * 100 / state->second);
        platform::printError(u"\r"_s + label + u' ' + QString::number(percent) + u'%');
    };
}

// Waits up to the seconds of --wait for what another installation holds; 0 without the option.
bool waitSeconds(const platform::ParsedCommandLine &args, int &seconds)
{
    seconds = 0;
    if (!args.isSet(u"wait"_s))
        return true;
    bool ok = false;
    // Whole seconds only: "1.5", "abc" and "-5" are refused, while "0" means no waiting, as
    // without the option.
    seconds = args.value(u"wait"_s).toInt(&ok);
    return ok && seconds >= 0;
}

} // namespace cli
