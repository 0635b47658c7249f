#pragma once

#include <array>
#include <string_view>

// The one list of what the program keeps for the whole process rather than in an object that is passed
// along. Everything else that outlives a call belongs to its owner: the data folder and the configuration
// loaded from it to storage::DataFolder, the installation configuration and the current group to
// shell::AppSession (held by the Workbench and handed to the initial menu, the work session and the
// commands), the open bulk change window to the commands that share it.
//
// Each entry names the source file, the function that holds the function-static value and why it is
// process-wide. The definitions stay where they are; a test (processwide_check) fails when a source file
// holds a function-static value that is not listed here.
namespace platform {

struct ProcessWide
{
    std::string_view file;     // under src/
    std::string_view function; // the function whose static it is
    std::string_view reason;
};

inline constexpr std::array kProcessWide{
    // Seams and services of the platform layer: one desktop, one user, one log per process.
    ProcessWide{"platform/settingsstore.cpp", "settingsFile",
                "the per-user store is the user's, like QSettings itself; --settings-file points it at a file once"},
    ProcessWide{"platform/message.cpp", "script",
                "the message seam: answers given in advance and the messages shown, for tests and benchmarks"},
    ProcessWide{"platform/message.cpp", "presenter", "the one way messages are shown (widgets or none)"},
    ProcessWide{"platform/filedialogs.cpp", "script", "the file dialog seam: paths given in advance"},
    ProcessWide{"platform/filedialogs.cpp", "presenter", "the one way file and folder dialogs are shown"},
    ProcessWide{"platform/launch.cpp", "launchSeams", "the URL opener seam and the URLs it recorded"},
    ProcessWide{"platform/beep.cpp", "beepSeams", "the beeper seam and its count"},
    ProcessWide{"platform/clock.cpp", "fixedNow", "the clock: a time set by tests, else the system's"},
    ProcessWide{"platform/inputmethod.cpp", "switchState",
                "the desktop's one input method framework, found once, and the switch recorder of tests"},
    ProcessWide{"platform/log.cpp", "logState", "the log folder; every part of the program writes the one log"},
    // Storage: derived keys are costly and the same for every operation on a file with one password.
    ProcessWide{"storage/keyderivation.cpp", "cache",
                "the derived file keys and their worker threads, shared by every connection of the process"},
    // Print: the installed fonts are the system's.
    ProcessWide{"print/fonts.cpp", "mappedFamily", "which font families are installed, asked once per name"},
    // Shell.
    ProcessWide{"shell/dialogs.cpp", "exitState", "the forced exit: the program ends once, from any window"},
    ProcessWide{"shell/selectionwindows.cpp", "windowHook", "the modal window seam of tests and tools"},
    ProcessWide{"app/maintenance.cpp", "cancelAfter", "the copy window's cancel seam of tests"},
    ProcessWide{"features/printing/printsettingscommands.cpp", "seams",
                "the print settings seams of tests and tools: fonts, colour chooser, layout preview"},
    ProcessWide{"shell/help.cpp", "helpFolderOverride", "the help folder of tests"},
    ProcessWide{"shell/help.cpp", "helpProgramFolder",
                "the ProgramFolder whose help folder is used, set once at start-up; help opens from every window"},
    ProcessWide{"shell/help.cpp", "currentWindow", "the one help window of the program"},
};

} // namespace platform
