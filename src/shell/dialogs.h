#pragma once

#include "platform/dialogkit.h"

#include <QString>

#include <functional>

class QWidget;

// The shell's standard dialogs: closing a settings dialog with unsaved edits and the forced exit.
namespace shell {

// The question before closing with changes belongs to the dialog kit of the platform.
using platform::confirmCloseText;
using platform::confirmCloseWithChanges;

QString forcedExitText();

// Shows the forced-exit message, then runs the main window's normal close path (the unsaved-changes
// prompt and the shut-down sequence) and ends the program whatever the answers were.
void forcedExit();

// The main window registers its close path here; forcedExit runs it before the program ends.
void setForcedClosePath(std::function<void()> closePath);

// True once forcedExit has run (the program is ending).
bool forcedExitRequested();

namespace testing {
void resetForcedExit();
}

} // namespace shell
