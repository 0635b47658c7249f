#pragma once

#include "platform/dialogkit.h"

#include <QString>

#include <functional>

class QWidget;

// The shell's standard dialogs: closing a settings dialog with unsaved edits, a write refused for changed
// item definitions and the forced exit.
namespace shell {

// The question before closing with changes belongs to the dialog kit of the platform.
using platform::confirmCloseText;
using platform::confirmCloseWithChanges;

QString forcedExitText();

// Says that a write was refused because another installation changed the item definitions since this one
// loaded them (storage::Result::DefinitionsChanged): the user refreshes and tries again. typingKept: the
// refused values are still on the screen or in the window.
void showItemDefinitionsChanged(bool typingKept);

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
