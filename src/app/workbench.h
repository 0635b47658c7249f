#pragma once

#include "shell/commands.h"

#include <memory>

// The composition root of the program: the one command dispatcher of the run, the work session once work
// starts, and the feature objects that carry out the commands. The features register their own commands
// here, where they are created; the session knows none of them.
namespace shell {

struct AppSession;
class ConditionCommands;
class FileOperations;
class FindSortCommands;
class PrintCommands;
class TextExchangeCommands;
class WorkSession;

class Workbench
{
public:
    // Registers the commands that run without a session, from the initial menu as from the main window:
    // "sl1" (the group choice), "slc" (the class chooser), "wef" (the maker's web site), "ver" (the
    // version window).
    // app: the run's data folder, installation configuration and current group, which outlives the
    // workbench; the session and the commands work on it.
    explicit Workbench(AppSession &app);
    ~Workbench();
    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    CommandDispatcher &commands() { return m_commands; }

    // Creates the work session with its main window and the features, and registers their commands. Once
    // per run; returns the session.
    WorkSession &startSession();
    // The session after startSession.
    WorkSession &session() { return *m_session; }

    FindSortCommands &findSort() { return *m_findSort; }
    FileOperations &fileOperations() { return *m_fileOperations; }
    ConditionCommands &conditionCommands() { return *m_conditionCommands; }
    PrintCommands &printCommands() { return *m_printCommands; }

private:
    // The dispatcher first: the windows that hold it go before it. The features after the session, whose
    // windows they use, so that they go first.
    AppSession &m_app;
    CommandDispatcher m_commands;
    std::unique_ptr<WorkSession> m_session;
    std::unique_ptr<FindSortCommands> m_findSort;
    std::unique_ptr<FileOperations> m_fileOperations;
    std::unique_ptr<ConditionCommands> m_conditionCommands;
    std::unique_ptr<PrintCommands> m_printCommands;
    std::unique_ptr<TextExchangeCommands> m_textExchange;
};

} // namespace shell
