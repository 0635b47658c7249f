#pragma once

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

StartOptions parseArguments(const QStringList &arguments);

QString alreadyRunningText();

// Takes the single-instance lock of the ProgramFolder. When another copy holds it, shows the
// already-running message and returns nothing.
std::unique_ptr<QLockFile> acquireSingleInstance(const QString &programFolder);

// Start-up up to the initial menu: instance check, operating mode, folders, temporary files, current
// group. Returns the lock to hold for the whole run, or nothing when the program must end.
std::unique_ptr<QLockFile> startUp(const StartOptions &options);

// Runs the program: start-up, the initial menu, work in the main window.
int runProgram(int argc, char **argv);

} // namespace shell
