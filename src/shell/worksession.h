#pragma once

#include "state.h"
#include "workspace.h"

#include "grid/editstate.h"
#include "search/conditionsearch.h"
#include "storage/customer.h"
#include "storage/listtable.h"

#include <QObject>

#include <memory>

namespace screens {
class BasicScreen;
class ExtendedScreen;
class ImageScreen;
class HistoryScreen;
class ListScreen;
} // namespace screens

// Work in the main window: the screens, the current group's list and the current customer file, and the
// commands that tie them to storage (start, list load, new customer file, load and save of the current
// customer, shut-down). The features build on the session's public functions and register their commands
// with the application's dispatcher themselves; the session calls none of them.
namespace shell {

class CommandDispatcher;
class MainWindow;

class WorkSession : public QObject, public CustomerCursor
{
    Q_OBJECT
public:
    // commands: the application's dispatcher, which outlives the session; the session registers the
    // commands of its own screens there. The session works on app (its data folder, configuration and
    // current group), which outlives it too.
    WorkSession(CommandDispatcher &commands, AppSession &app);
    ~WorkSession() override;

    AppSession &appSession() const { return m_app; }
    storage::DataFolder &dataFolder() const { return m_app.data; }
    MainWindow *window() const { return m_window.get(); }
    screens::ListScreen *list() const { return m_list; }
    screens::BasicScreen *basic() const { return m_basic; }
    // The class of the current group.
    int classNumber() const;
    screens::HistoryScreen *history() const { return m_history; }
    screens::ExtendedScreen *extended() const { return m_extended; }
    screens::ImageScreen *image() const { return m_image; }
    Workspace &workspace() { return *m_workspace; }
    // Whether the current customer file has unsaved edits; the input screens mark it.
    grid::EditState &editState() { return m_editState; }
    const storage::CustomerRecord &currentRecord() const { return m_record; }
    // The current customer file as the input screens show it, unsaved edits included.
    storage::CustomerRecord shownRecord() const;

    // Shows the main window as the start of work does (placement from the settings store), runs
    // closeInitialMenu, and dispatches "stt". Returns false when the list could not be read (the program
    // then ends).
    bool open(const std::function<void()> &closeInitialMenu = {});

    // "stt": item definitions and widths to the screens, list enabling, the list of the current group
    // (a new customer file for an empty group), the list screen.
    bool start();
    // Reads the current group's list; a failure ends the program with the forced-exit message.
    bool loadList();
    // "fnw" and the automatic new customer file of an empty group.
    void createCustomerFile();
    // "cal": the calendar for the date cell whose button was pressed on the visible input screen.
    void pickDate();
    void ensureNonEmptyGroup();
    // Reads the customer at the list cursor into the input screens.
    bool loadCurrentCustomer();
    // The duplicate check and save of the current customer, written from what the input screens show
    // (what none of them shows stays as it was loaded); true when written.
    bool checkAndSaveCurrent();
    // "sve" from the menu, the toolbar and Ctrl+S.
    void saveCurrent();
    // The item definitions and the remembered widths of the current class on every screen.
    void applyConfiguration();
    // Keeps the grids' widths under the class they were shown for.
    void storeColumnWidths();
    // The condition search of the current group: the one place that knows whether one is set.
    search::ConditionSearch &conditionSearch() { return m_conditionSearch; }
    // Shows a mark computed for every entry (or Unmarked everywhere) on the list and on basic input.
    void showMarks(const QList<storage::ConditionMark> &marks);

    // CustomerCursor
    int rowCount() const override;
    int cursorRow() const override;
    void moveCursor(int row) override;
    storage::ConditionMark mark(int row) const override;

private:
    void registerCommands();
    void updateSortLabel(Screen screen);
    void showLoadedList(QList<storage::CustomerListEntry> entries);
    QString groupName() const;

    AppSession &m_app;
    grid::EditState m_editState; // first, so that it outlives the screens that mark it
    std::unique_ptr<MainWindow> m_window;
    screens::ListScreen *m_list = nullptr;
    screens::BasicScreen *m_basic = nullptr;
    screens::HistoryScreen *m_history = nullptr;
    screens::ExtendedScreen *m_extended = nullptr;
    screens::ImageScreen *m_image = nullptr;
    std::unique_ptr<Workspace> m_workspace;
    int m_widthsClass = 0; // the class whose remembered column widths the grids show
    storage::CustomerRecord m_record;
    search::ConditionSearch m_conditionSearch;
    storage::ListCache m_listCache; // the rows of the last list read, for the next sort or refresh
};

} // namespace shell
