#pragma once

#include "shell/state.h"

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// The program's life from launch to the initial menu.
namespace shell {

struct StartOptions
{
    QString programFolder; // --program-folder DIR
    QString settingsFile;  // --settings-file FILE: the per-user store as a file of its own
};

enum class StartAction {
    Run,
    Help,       // --help: the help text on standard output, status 0
    Version,    // --version: the version on standard output, status 0
    UsageError, // an unknown option, a missing value, an argument: one line on standard error, status 2
};

struct ProgramCommandLine
{
    StartAction action = StartAction::Run;
    StartOptions options;
    QString error; // for UsageError: the line to show, with the pointer to --help
};

// Reads the program's arguments (without the program name), before any application object exists. The Qt
// platform's own options (-platform, -style, ...) are accepted and left to the application.
ProgramCommandLine readProgramCommandLine(const QStringList &arguments);
// The texts of --help and --version, in Japanese or English as the terminal's language says.
QString programHelpText();
QString programVersionText();

QString alreadyRunningText();
QString folderNotWritableText(const QString &folder);
QString passwordDoesNotFitText(const QString &file);

// Takes the single-instance lock of the ProgramFolder. When another copy holds it, shows the
// already-running message; when the lock file cannot be written, says that the folder cannot be
// written. Returns nothing then.
std::unique_ptr<QLockFile> acquireSingleInstance(const QString &programFolder);

// Start-up up to the initial menu: instance check, operating mode, folders, temporary files, current
// group, all filled into app. Returns the lock to hold for the whole run, or nothing when the program
// must end.
std::unique_ptr<QLockFile> startUp(const StartOptions &options, AppSession &app);

// Loads Qt's Japanese translation into the application; false when it is not installed.
bool loadQtTranslation();

// The Japanese look of the whole application, whatever the desktop's language: the windows in IPA P Gothic
// (under whichever name the desktop lists it; the desktop's font stays when it is not installed) and
// Japanese dates, numbers and sizes in what Qt itself writes.
void applyJapaneseLook();

class InitialMenu;
// The start of work's loading of storage into the data folder, with the status texts on the initial menu (when given)
// and the retry questions. A password that does not fit the data files is said in one message and ends the program
// through the forced exit.
bool loadStorageForWork(storage::DataFolder &data, InitialMenu *menu);

// Runs the program: start-up, the initial menu, work in the main window.
int runProgram(int argc, char **argv);

} // namespace shell
