/*
 * Runs find and sort on the customer list or the history rows, whichever screen is visible. A find
 * asks for the text when needed, searches from the current position and moves the active cell to
 * the hit. A sort first has the condition search released, then asks for the keys and stores them.
 * After that the two screens part: the list is loaded again by the session, while the history rows
 * are reordered inside their grid and count as an edit.
 */
#include "findsort.h"

#include "shell/help.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "finddialog.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "sortdialog.h"
#include "storage/datastore.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// The wait text shows while a dialog opens and goes once its modal loop runs.
void clearWaitTextOnceShown(MainWindow *window)
{
    // Call this before exec(): the zero timer needs a running event loop, and the dialog's modal
    // loop is the next one to run.
    QTimer::singleShot(0, window, [window] { window->showWaitMessage(false); });
}

} // namespace

FindSortCommands::FindSortCommands(WorkSession &session) : m_session(session) {}

void FindSortCommands::registerCommands(CommandDispatcher &commands)
{
    // The handlers capture this, so the object must live as long as the dispatcher can still call
    // them.
    commands.setHandler(u"fnd"_s, [this](const CommandContext &) { find(true); });
    commands.setHandler(u"fnx"_s, [this](const CommandContext &) { find(false); });
    commands.setHandler(u"srt"_s, [this](const CommandContext &) { sort(); });
}

int FindSortCommands::classNumber() const
{
    return m_session.classNumber();
}

// Replaces m_find only when the dialog is accepted, so a cancelled dialog leaves the earlier text
// in place for the next "fnx".
bool FindSortCommands::askFindText()
{
    MainWindow *window = m_session.window();
    WaitMessage wait(window);
    shell::FindDialog dialog(m_find, m_session.dataFolder().general.findImeOn != 0, window);
    QObject::connect(&dialog, &shell::FindDialog::helpRequested, window, &showHelp);
    clearWaitTextOnceShown(window);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    wait.done();
    if (confirmed)
        m_find = dialog.settings();
    return confirmed;
}

void FindSortCommands::find(bool askForText)
{
    // When "fnx" finds settings already set, both inner tests are false and the dialog is skipped.
    // In the other cases the dialog opens, and cancelling it ends the command without a search or
    // a message.
    if ((askForText || !m_find.isSet()) && !askFindText())
        return;
    MainWindow *window = m_session.window();
    WaitMessage wait(window);
    const search::TextFinder finder(m_find);
    search::CellHit hit;
    switch (window->visibleScreen()) {
    case Screen::List:
        hit = findOnList(finder);
        break;
    case Screen::History:
        hit = findOnHistory(finder);
        break;
    default:
        break; // nothing to search: reported as not found
    }
    // Ends the wait before the message box below can open and stop for the user.
    wait.done();
    if (!hit.found())
        platform::ask(platform::MessageKind::Warning, u"検索"_s, u"検索文字列が見つかりません。"_s);
}

// Searches the list's entries rather than its grid cells, from the cursor row, in the string items
// that searchableStringItems() picks for the current class. The hit's column and row serve
// directly as grid coordinates.
search::CellHit FindSortCommands::findOnList(const search::TextFinder &finder)
{
    screens::ListScreen *list = m_session.list();
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(classNumber());
    const search::CellHit hit =
        search::findInList(list->entries(), list->cursorRow(), finder, search::searchableStringItems(items));
    if (hit.found())
        grid::setActiveCell(*list->grid(), hit.col, hit.row); // the position label follows the active row
    return hit;
}

search::CellHit FindSortCommands::findOnHistory(const search::TextFinder &finder)
{
    grid::Grid *rows = m_session.history()->historyGrid();
    // Text still in an open cell editor has to reach the model first, because the search reads the
    // model through rawText().
    rows->commitEdit();
    const grid::GridModel *model = rows->gridModel();
    const search::CellHit hit = search::findInHistory(
        screens::HistoryScreen::kRows, rows->activeCol(), rows->activeRow(),
        [model](int col, int row) { return model->rawText(col, row); }, finder);
    if (hit.found())
        grid::setActiveCell(*rows, hit.col, hit.row);
    return hit;
}

void FindSortCommands::sort()
{
    MainWindow *window = m_session.window();
    const Screen screen = window->visibleScreen();
    // Leaves before the release below, so on other screens the command does not touch the
    // condition search.
    if (screen != Screen::List && screen != Screen::History)
        return;
    // When the release returns false, the sort ends before the dialog opens and the stored keys
    // stay as they were.
    if (!m_session.conditionSearch().release(search::sortReleaseLead(), platform::askMessage))
        return;
    // The same target and class select the key names, the stored keys shown and the place where
    // the new keys go; they must agree in all three.
    const search::SortTarget target = screen == Screen::List ? search::SortTarget::List : search::SortTarget::History;
    const int cls = classNumber();
    const storage::ItemDefinitions &items = m_session.dataFolder().config.itemsOfClass(cls);
    storage::InstallationSettings &settings = m_session.dataFolder().installation;

    WaitMessage wait(window);
    shell::SortDialog dialog(target == search::SortTarget::List ? shell::listSortKeyNames(items)
                                                                  : shell::historySortKeyNames(items),
                               search::storedSortKeys(settings, target, cls), window);
    QObject::connect(&dialog, &shell::SortDialog::helpRequested, window, &showHelp);
    clearWaitTextOnceShown(window);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    wait.done();
    if (!confirmed)
        return;
    const search::SortKeys keys = dialog.keys();
    // Must come before loadList(), which is passed no keys and so depends on the stored ones for
    // the new order.
    search::storeSortKeys(settings, target, cls, keys);
    if (target == search::SortTarget::List)
        m_session.loadList(); // in the new order, with the sort label of the new first key
    else
        sortHistoryRows(keys);
}

void FindSortCommands::sortHistoryRows(const search::SortKeys &keys)
{
    screens::HistoryScreen *history = m_session.history();
    grid::Grid *rows = history->historyGrid();
    // An open editor is committed before the last used row is taken, so that text just typed
    // counts and moves with its row.
    rows->commitEdit();
    const int last = history->lastUsedRow();
    // Only 2 means descending; 0, 1 or an unexpected stored value sorts ascending.
    const auto order = [](int stored) { return stored == 2 ? Qt::DescendingOrder : Qt::AscendingOrder; };
    // Both keys always apply, even when they are the same; the eight columns move with their row.
    rows->sortRows({1, 1, screens::HistoryScreen::kColumns, last},
                   {search::historySortColumn(keys.key1), order(keys.order1)},
                   grid::SortKey{search::historySortColumn(keys.key2), order(keys.order2)});
    // A sort is an edit of the customer file, even one that moves nothing.
    m_session.editState().markModified();
}

} // namespace shell
