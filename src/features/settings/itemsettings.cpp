/*
 * Opens the two settings windows and stores what they return. An editor function builds its window
 * from the current configuration and gives it a saver; the window calls the saver, and the result
 * tells it whether the data was stored. Both savers write to the data folder first, with retry,
 * and replace the configuration in memory only after that succeeded, so a save given up leaves the
 * session unchanged. The screens are refreshed last, from the new configuration.
 */
#include "itemsettings.h"

#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "screens/listscreen.h"
#include "storage/configstore.h"
#include "storage/datastore.h"
#include "storage/initialvaluesstore.h"

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// The current class's definitions and widths on every screen, the list rows drawn again with the active
// cell kept. The widths the user set stay with the class they were set for.
void applyToScreens(WorkSession &session)
{
    screens::ListScreen *list = session.list();
    // The cell is read first because applying the configuration may move it. The widths in turn
    // must be stored before the configuration lays out the columns again.
    const int col = list->grid()->activeCol();
    const int row = list->grid()->activeRow();
    session.storeColumnWidths();
    session.applyConfiguration();
    list->setListSizeAndPosition(col, row);
}

} // namespace

bool storeItemSettings(WorkSession &session, const ItemDefinitionsSet &items)
{
    // The whole set is written, not just the class that was shown. On failure the return comes
    // before the assignment, so memory and storage still agree.
    storage::DataFolder &data = session.dataFolder();
    if (!platform::withRetry(u"保存"_s, platform::askRetryNamingCause,
                             [&] { return storage::writeItemDefinitions(data.database(0), items); }))
        return false;
    data.config.items = items;
    applyToScreens(session);
    return true;
}

bool storeInitialValues(WorkSession &session, const InitialValues &values)
{
    storage::DataFolder &s = session.dataFolder();
    if (!platform::withRetry(u"保存"_s, platform::askRetryNamingCause, [&] {
            return storage::saveInitialValues(s.database(0), s.generalSettingsPath(), values.general, values.classes,
                                              values.groups);
        }))
        return false;
    platform::writeSwitch(platform::userkeys::kAddressWhileTyping, values.addressWhileTyping);
    // The class is derived from the configuration, so it has to be read before the groups are
    // replaced below; afterwards the old value could no longer be compared.
    const int oldClass = session.classNumber();
    s.general = values.general;
    s.config.classes = values.classes;
    s.config.groups = values.groups;
    if (session.classNumber() == oldClass) {
        applyToScreens(session);
        return true;
    }
    // Another class for the current group: as a group change, the list is read again in its order.
    screens::ListScreen *list = session.list();
    // The customer is remembered by id, since the new order can put the same file in another row:
    // row 5 may become row 12. If the id is not found, the loop leaves the cursor where loading
    // put it.
    const QString current = list->entry(list->cursorRow()).id;
    list->grid()->hide();
    session.storeColumnWidths();
    session.applyConfiguration();
    if (!session.loadList())
        return true; // the program is ending (forced exit); what was stored stays stored
    const QList<storage::CustomerListEntry> &entries = list->entries();
    for (int row = 1; row <= int(entries.size()); ++row) {
        if (entries[row - 1].id == current) {
            session.moveCursor(row);
            break;
        }
    }
    return true;
}

void editItemSettings(WorkSession &session)
{
    MainWindow *main = session.window();
    WaitMessage wait(main);
    const storage::Configuration &config = session.dataFolder().config;
    ItemSettingsWindow window(config.items, config.classes, session.classNumber(), main);
    wait.done();
    // The saver refers to the session, which must outlive the modal run.
    window.setSaver([&session](const ItemDefinitionsSet &items) { return storeItemSettings(session, items); });
    runModalWindow(window);
}

void editInitialValues(WorkSession &session)
{
    MainWindow *main = session.window();
    WaitMessage wait(main);
    const storage::DataFolder &s = session.dataFolder();
    // The switch for addresses is read from the user's settings, apart from the data folder's
    // values.
    InitialValuesWindow window(
        {s.general, s.config.classes, s.config.groups, platform::readSwitch(platform::userkeys::kAddressWhileTyping)},
        main);
    wait.done();
    window.setSaver([&session](const InitialValues &values) { return storeInitialValues(session, values); });
    runModalWindow(window);
}

void registerItemSettingsCommands(CommandDispatcher &commands, WorkSession &session)
{
    commands.setHandler(u"hed"_s, [&session](const CommandContext &) { editItemSettings(session); });
    commands.setHandler(u"ini"_s, [&session](const CommandContext &) { editInitialValues(session); });
}

} // namespace shell
