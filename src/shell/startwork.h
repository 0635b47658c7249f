#pragma once

#include <QString>

#include <functional>

class QWidget;

// Starting work from the initial menu: storage is loaded, the main window opens, or the program ends.
namespace shell {

enum class StartMode { Exit, Start, ConvertThenStart };

// The steps that later layers provide.
struct WorkSteps
{
    std::function<void()> resetConfiguration;
    std::function<bool()> loadStorage;                  // settings files, CommonDatabase, GroupDatabases
    std::function<bool(const QString &folder)> convert; // previous-version data
    std::function<bool()> openMainWindow;               // creates and shows the main window, dispatches "stt"
};
// Runs the start of work with the steps. Returns true when work goes on in the main window; false when the
// program ends (Exit asked for, or a load failed). Nothing is saved when the program ends here. A missing
// step counts as done, except openMainWindow, without which work cannot go on.
bool startWork(const WorkSteps &steps, StartMode mode, const QString &folder = QString());

} // namespace shell
