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
    std::function<bool()> loadStorage; // settings files, CommonDatabase, GroupDatabases
    // Converts previous-version data; whatever fails is reported by the step itself and work starts all
    // the same.
    std::function<void(const QString &folder)> convert;
    std::function<bool()> openMainWindow; // creates and shows the main window, dispatches "stt"
};
// Runs the start of work with the steps. Returns true when work goes on in the main window; false when the
// program ends (Exit asked for, or a load failed). Nothing is saved when the program ends here. A missing
// step counts as done, except openMainWindow, without which work cannot go on.
bool startWork(const WorkSteps &steps, StartMode mode, const QString &folder = QString());

} // namespace shell
