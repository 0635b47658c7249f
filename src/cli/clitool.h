#pragma once

#include "platform/commandline.h"
#include "platform/progress.h"
#include "storage/datastore.h"
#include "usecases/folderaccess.h"

#include <QList>
#include <QString>

#include <optional>

// What every command of kuramasu-cli shares: the exit status, the table row of a command, the one line on
// standard error, the options of a data folder and its opening, the progress line on a terminal.
namespace cli {

enum Status { Success = 0, Failure = 1, UsageError = 2 };

struct Command
{
    QString name;
    QString synopsis; // the arguments after the command's name
    int arguments;    // how many it takes: FOLDER, or FOLDER FILE
    QString summary;
    QString details; // more lines of its help, may be empty
    QList<platform::CommandOption> options;
    Status (*run)(const platform::ParsedCommandLine &);
    // The line for fewer arguments than it takes (empty: the data folder's, or the data folder's and the
    // imported file's).
    QString missingArguments = {};
};

// One line on standard error: "kuramasu-cli: " and the reason; returns status.
Status fail(Status status, const QString &reason);
// A wrong command line: the reason and where the help is (the command's, when given); UsageError.
Status usage(const QString &reason, const QString &command = {});
// A line on standard error unless --quiet.
void note(const platform::ParsedCommandLine &args, const QString &text);

// --program-folder, --password-file, --quiet and --help.
QList<platform::CommandOption> folderOptions();
// Where the password comes from, for the help texts.
QString passwordHelp();
// The password the options or the environment give; none: kuramasu.ini's or the default. False with the
// reason when the password file cannot be read.
bool givenPassword(const platform::ParsedCommandLine &args, std::optional<QString> &password, QString &reason);
// The line for a data folder that did not open.
QString folderProblemText(const usecases::FolderOpening &opening, const QString &folder);
// The data folder of the command: FOLDER (the first argument), loaded as the start of work loads it, or
// pointed at only (the command reads the files itself). Failure with its line when it does not open.
Status openFolder(const platform::ParsedCommandLine &args, storage::DataFolder &data, bool load, int group = 0);

// A count with thousands separators.
QString withThousands(qint64 value);

// Progress of long work as one line rewritten in place on standard error, only when it is a terminal and
// without --quiet (an empty callback otherwise).
platform::ProgressCallback terminalProgress(const platform::ParsedCommandLine &args, const QString &label);

// The seconds of --wait (0 without the option); false when its value is no number of seconds.
bool waitSeconds(const platform::ParsedCommandLine &args, int &seconds);

} // namespace cli
