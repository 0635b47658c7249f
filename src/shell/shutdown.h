#pragma once

#include <functional>

class QWidget;

namespace shell {

struct AppSession;

class MainWindow;

// The shut-down sequence, run when the main window may close: the grids' column widths go into the
// installation settings, the current group into "grp", the installation settings file is written and
// the window placement stored; the group and the settings are those of app. Failures are ignored: the program always
// ends. storeColumnWidths is the screens' part (may be empty).
void shutDown(const AppSession &app, MainWindow *window, const std::function<void()> &storeColumnWidths);

} // namespace shell
