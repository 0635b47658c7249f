#pragma once

#include "commands.h"

#include "storage/conditionmark.h"
#include "storage/settingsfiles.h"

#include <QString>

#include <functional>

// Moving between the five screens and through the customer files of the current group, with the
// unsaved-changes prompt on the way; refreshing; quitting.
namespace grid {
class EditState;
} // namespace grid

namespace search {
class ConditionSearch;
} // namespace search

namespace shell {

class MainWindow;

// The current group's list as navigation sees it (the list screen provides it).
class CustomerCursor
{
public:
    virtual ~CustomerCursor() = default;
    virtual int rowCount() const = 0;
    virtual int cursorRow() const = 0;    // 1..rowCount
    virtual void moveCursor(int row) = 0; // moves and scrolls the row into view
    virtual storage::ConditionMark mark(int row) const = 0;
};

// The work that other layers carry out for the workspace. A missing step counts as success.
struct WorkspaceSteps
{
    std::function<bool()> loadCurrentCustomer; // reads the customer at the cursor into the input screens
    std::function<bool()> checkAndSaveCurrent; // duplicate check and save (with their own dialogs)
    std::function<bool()> reloadList;          // the current group's list
    std::function<bool()> reloadConfiguration; // dt1 and the CommonDatabase contents
    std::function<void()> applyConfiguration;  // item definitions, sort label, redraw keeping the cursor
    std::function<void()> shutDown;            // the shut-down sequence
};

class Workspace
{
public:
    // editState: whether the current customer file has unsaved edits; conditionSearch: the current group's
    // condition search; general: the general settings in force (all kept alive by the caller).
    Workspace(MainWindow *window, CustomerCursor *cursor, grid::EditState *editState, WorkspaceSteps steps,
              search::ConditionSearch *conditionSearch, const storage::GeneralSettings &general);

    // Asks about unsaved edits. Yes saves (no save: do not proceed); No drops the edits when discard is
    // asked for; Cancel does not proceed.
    bool confirmUnsaved(bool discardOnNo);
    void showScreen(Screen screen);
    bool loadCurrentCustomer();
    void navigate(const QString &code);
    void refreshAll();
    bool requestQuit();

    // Registers the screen, navigation and refresh commands with the application's dispatcher, which the
    // window holds.
    void registerCommands();

private:
    int conditionMatch(bool forward);

    MainWindow *m_window;
    CustomerCursor *m_cursor;
    grid::EditState *m_editState;
    WorkspaceSteps m_steps;
    search::ConditionSearch *m_conditionSearch;
    const storage::GeneralSettings &m_general;
};

QString moveFailedText();

} // namespace shell
