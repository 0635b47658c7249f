/*
 * Finds the master list that belongs to the cell under the cursor and lets the user pick from it,
 * add to it or edit it as a whole. masterTarget turns the visible screen and its active cell into
 * a kind number, a field description and a cell to write to; the three commands start from that
 * and stop with a warning when the kind is 0. Reading and writing go through two helpers that put
 * the retry question around the storage calls. No list is kept between commands: each one reads it
 * afresh.
 */
#include "mastercommands.h"

#include "shell/commands.h"
#include "shell/dialogs.h"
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
#include "screens/basicscreen.h"
#include "screens/extendedscreen.h"
#include "screens/historyscreen.h"
#include "storage/datastore.h"
#include "storage/masters.h"

#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

const storage::ItemDefinitions &items(WorkSession &session)
{
    return session.dataFolder().config.itemsOfClass(session.classNumber());
}

// Reads the master with the wait text and the retry question; false when the user gave up.
bool readMaster(const storage::DataFolder &data, MainWindow *window, int kind, QStringList &entries)
{
    // The message object lives until the function returns, so it spans repeated attempts as well.
    WaitMessage wait(window);
    return platform::withRetry(u"読込"_s, platform::askRetryOnFileError,
                               [&] { return storage::loadMaster(data.database(0), kind, entries); });
}

// Takes the whole list, not a single entry. False means the user gave up; the edit window gets
// this result through its saver, while the other two commands carry on without it.
bool writeMaster(const storage::DataFolder &data, int kind, const QStringList &entries)
{
    return platform::withRetry(u"保存"_s, platform::askRetryNamingCause,
                               [&] { return storage::saveMaster(data.database(0), kind, entries); });
}

// Puts the cursor back after a dialog or message has taken the focus. It goes to the cell an entry
// is written into, which can be another column of the row than the one the user started from.
void returnToCell(const MasterTarget &target)
{
    if (!target.grid)
        return;
    grid::setActiveCell(*target.grid, target.col, target.row);
    target.grid->setFocus(Qt::OtherFocusReason);
}

} // namespace

// The kind number carries the screen in its hundreds: 100 + row for string items, 201 upwards for
// the history texts, 300 + row for extended items. Any position that fits no case leaves the
// default target, with kind 0 and no grid.
MasterTarget masterTarget(WorkSession &session)
{
    MasterTarget t;
    const storage::ItemDefinitions &defs = items(session);
    switch (session.window()->visibleScreen()) {
    case Screen::Basic: {
        // The string page only; any column of a row means that row's item.
        if (session.basic()->tabs()->currentIndex() != 0)
            break;
        grid::Grid *strings = session.basic()->stringGrid();
        const int row = strings->activeRow();
        // Row 0 holds the headings, and the upper bound also keeps the index into stringIme within
        // the items. Row 3 gives kind 103 and index 2.
        if (row < 1 || row > storage::kStringItems)
            break;
        t = {100 + row, {strings->text(0, row), defs.stringIme[size_t(row - 1)]}, strings, 1, row};
        break;
    }
    case Screen::History: {
        grid::Grid *history = session.history()->historyGrid();
        const int col = history->activeCol(), row = history->activeRow();
        if (col < screens::HistoryScreen::String1Col || col > screens::HistoryScreen::String4Col || row < 1)
            break;
        // Column 4 gives kind 201 and switch index 0, column 7 gives kind 204 and index 3. The row
        // plays no part in the kind, so all history rows share one master per column.
        t = {197 + col, {history->text(col, 0), defs.historyIme[size_t(col - 4)]}, history, col, row};
        break;
    }
    case Screen::Extended: {
        grid::Grid *extended = session.extended()->grid();
        const int col = extended->activeCol(), row = extended->activeRow();
        // Any column from the string to the master register button stands for the row's string
        // item, and the target below is the string column in each case.
        if (col < screens::ExtendedScreen::StringCol || col > screens::ExtendedScreen::MasterRegisterCol || row < 1)
            break;
        const bool kanji = storage::ItemDefinitions::clipLine(defs.extendedIme, row) == u"1"_s;
        t = {300 + row,
             {extended->text(screens::ExtendedScreen::StringHeadingCol, row), kanji},
             extended,
             screens::ExtendedScreen::StringCol,
             row};
        break;
    }
    case Screen::List:
    case Screen::Image:
        break;
    }
    return t;
}

// Nothing is returned when reading is given up, when the master is empty and when the window
// closes without a decision; in these cases the learning switch and the stored order stay as they
// were.
std::optional<QString> chooseMasterEntry(storage::DataFolder &data, MainWindow *window, int kind,
                                         const screens::MasterField &field)
{
    QStringList entries;
    if (!readMaster(data, window, kind, entries))
        return std::nullopt;
    if (entries.isEmpty()) {
        platform::ask(platform::MessageKind::Error, u"マスタ呼出"_s,
                      u"マスタ呼出する「"_s + field.itemName + u"」のデータがありません。"_s);
        return std::nullopt;
    }
    storage::InstallationSettings &installation = data.installation;
    // The entries are moved into the dialog, so the local list must not be read after this line.
    screens::MasterCallDialog dialog(std::move(entries), field, installation.masterLearning != 0, window);
    QObject::connect(&dialog, &screens::MasterCallDialog::helpRequested, window, &showHelp);
    dialog.exec();
    if (!dialog.decided())
        return std::nullopt;
    // The reference leads into the data folder, so this changes the settings the next call starts
    // from.
    installation.masterLearning = dialog.learningChecked() ? 1 : 0;
    // Without a learned order there is no write. If the write is given up, the chosen entry is
    // still returned.
    if (const auto learned = dialog.learnedRows())
        writeMaster(data, kind, *learned);
    return dialog.chosen();
}

void callMaster(WorkSession &session)
{
    const MasterTarget target = masterTarget(session);
    if (!target.kind) {
        platform::ask(platform::MessageKind::Warning, u"マスタ呼出"_s, u"ここではマスタ呼出機能を使用できません。"_s);
        return;
    }
    if (const auto chosen = chooseMasterEntry(session.dataFolder(), session.window(), target.kind, target.field)) {
        {
            // The guard keeps the grid's own change from being counted; the record is marked
            // modified once, by hand, after the guard has ended. Choosing the text already in the
            // cell marks it as well.
            grid::EditState::Guard guard(target.grid->editState());
            // The cell's own rules apply: an entry longer than the cell holds is cut at a whole character.
            target.grid->setText(target.col, target.row, *chosen);
        }
        session.editState().markModified();
    }
    returnToCell(target);
}

void registerMaster(WorkSession &session)
{
    const MasterTarget target = masterTarget(session);
    const QString title = u"マスタ登録"_s;
    if (!target.kind) {
        platform::ask(platform::MessageKind::Warning, title, u"ここではマスタ登録機能を使用できません。"_s);
        return;
    }
    // Text still being typed is taken into the cell first, otherwise the old content would be
    // registered.
    target.grid->commitEdit();
    const QString text = target.grid->text(target.col, target.row);
    if (text.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, title, u"マスタ登録するデータがありません。"_s);
        returnToCell(target);
        return;
    }
    QStringList entries;
    if (readMaster(session.dataFolder(), session.window(), target.kind, entries)) {
        // The list just read decides: with one entry fewer than the maximum there is still room
        // for this one.
        if (entries.size() >= storage::kMaxMasterEntries) {
            platform::ask(platform::MessageKind::Warning, title, screens::masterLimitText());
        } else {
            // New entries go to the front. No search for an equal entry is made here, so
            // registering a text twice puts it in the list twice.
            entries.prepend(text);
            writeMaster(session.dataFolder(), target.kind, entries);
        }
    }
    returnToCell(target);
}

void editMaster(WorkSession &session)
{
    const MasterTarget target = masterTarget(session);
    if (!target.kind) {
        platform::ask(platform::MessageKind::Warning, u"マスタ編集"_s, u"ここではマスタ編集機能を使用できません。"_s);
        return;
    }
    QStringList entries;
    if (!readMaster(session.dataFolder(), session.window(), target.kind, entries)) {
        returnToCell(target);
        return;
    }
    screens::MasterEditDialog dialog(entries, target.field, session.window());
    // The data folder is captured by reference and the kind by value; both outlive the dialog,
    // which ends with this function. The saver's false tells the dialog that the rows were not
    // stored.
    dialog.setSaver([&data = session.dataFolder(), kind = target.kind](const QStringList &rows) {
        return writeMaster(data, kind, rows);
    });
    dialog.setCloseGuard([&dialog] {
        return confirmCloseWithChanges(
            &dialog, [&dialog] { return dialog.isChanged(); }, u"マスタ"_s, u"マスタ編集"_s);
    });
    QObject::connect(&dialog, &screens::MasterEditDialog::helpRequested, session.window(), &showHelp);
    QObject::connect(&dialog, &screens::MasterEditDialog::textExchangeRequested, session.window(),
                     [&session, &dialog](const QString &code, int) {
                         CommandContext context;
                         // The context names this dialog, so that the dispatched command works on
                         // its rows and not on the main window's cell.
                         context.origin = &dialog;
                         context.masterEditor = &dialog;
                         session.window()->commands().dispatch(code, context);
                     });
    dialog.exec();
    returnToCell(target);
}

// The handlers hold the session by reference, so it must live as long as they can be called. They
// ignore the context and take the target from the visible screen.
void registerMasterCommands(CommandDispatcher &commands, WorkSession &session)
{
    commands.setHandler(u"msc"_s, [&session](const CommandContext &) { callMaster(session); });
    commands.setHandler(u"msr"_s, [&session](const CommandContext &) { registerMaster(session); });
    commands.setHandler(u"mse"_s, [&session](const CommandContext &) { editMaster(session); });
}

} // namespace shell
