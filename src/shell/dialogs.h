#pragma once

#include <QString>

#include <functional>

class QWidget;

// The shell's standard dialogs: closing a settings dialog with unsaved edits and the forced exit.
namespace shell {

QString confirmCloseText(const QString &what);

// Commits the edit in progress in the dialog, then asks only when changed() reports an edit.
// Returns true when the dialog may close (nothing changed, or Yes: the edits are dropped).
// On No the focus goes back to the control that had it.
bool confirmCloseWithChanges(QWidget *dialog, const std::function<bool()> &changed, const QString &what,
                             const QString &title);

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
