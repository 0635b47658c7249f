#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace screens {
class MasterEditDialog;
} // namespace screens
namespace storage {
struct CustomerListEntry;
} // namespace storage

// Command codes: every menu item, toolbar button and screen button names its action by a three-letter
// code. One table row per code holds everything the menus, toolbars, buttons and their enabling need;
// the main window builds itself from the table, and the feature that carries a command out registers its
// handler against the row's code with the application's dispatcher.
namespace shell {

struct LayoutJob; // printcommands.h

// The five customer screens. Their codes ("aas", "aab", ...) are also the commands that show them.
enum class Screen { List, Basic, History, Image, Extended };
inline constexpr std::array<Screen, 5> kScreens = {Screen::List, Screen::Basic, Screen::History, Screen::Image,
                                                   Screen::Extended};
QString screenCode(Screen screen);
std::optional<Screen> screenOfCode(const QString &code);

enum class MenuId { NoMenu, Screens, File, Edit, View, Function, Move, HistoryMenu, Settings, Help };
// The main toolbar comes in two parts, which sit on one line when the window is wide enough and on two
// when it is not, so that no button is ever out of reach.
enum class ToolbarId { NoToolbar, Main, MainSecond, Files };

// When an item is enabled, by the visible screen.
enum class Enabling {
    Always,
    Never,
    OtherScreen, // a screen's own command: on every other screen
    NotList,
    OnList,
    OnHistory,
    OnListOrHistory,
    OnBasic,
    OnImage,
    OnInputNotImage, // basic, history and extended input
};

enum class CommandKind {
    Command, // dispatched by its code
    Edit,    // cut, copy, paste, delete: a toolbar button sends the key to the focused control; its menu
             // item only shows the key
    Inert,   // an edit-menu item that only shows its key (the focused control handles it)
};

struct CommandInfo
{
    QString code;
    CommandKind kind = CommandKind::Command;
    MenuId menu = MenuId::NoMenu;
    bool menuSeparator = false; // a separator before the item in its menu
    QString menuCaption;        // with its accelerator
    QKeyCombination shortcut;
    ToolbarId toolbar = ToolbarId::NoToolbar;
    bool toolSeparator = false; // a separator before the button on its toolbar
    QString shortCaption;       // the toolbar caption (for screens: the strip label)
    QString tooltip;            // toolbar, strip and navigation buttons
    Enabling enabling = Enabling::Always;
    bool keepsFocus = false; // runs without moving the focus off the visible screen (help)
    // Not dispatched: the window whose own operation the code names runs it itself, and this says why.
    // Every other command code has a handler once the program has registered its commands.
    QString inWindow;
};

// Every row, menus in menu order; a toolbar takes its rows in table order.
std::span<const CommandInfo> commandTable();
const CommandInfo *findCommand(const QString &code);

// The dispatched codes (rows of kind Command).
const QStringList &commandCodes();
bool isCommandCode(const QString &code);

// Whether a row's items are enabled while the screen is visible.
bool isEnabledOn(const CommandInfo &command, Screen visible);

// What a command is asked with: the window or dialog that asked, which owns whatever the command shows,
// and what that window hands over. A handler reads the parts its command needs; the others stay empty.
// The pointers are the caller's and live as long as the dispatch. Every member has an initialiser of its own, so
// that {window} leaves the rest empty without a missing-initializer warning.
struct CommandContext
{
    QWidget *origin = nullptr;
    // The customers an extraction window shows ("sfp", "sfv", "sfo", "sfa", "sfd").
    const QList<storage::CustomerListEntry> *entries = nullptr;
    // A layout dialog's job with its unsaved layout filled in ("prx").
    const LayoutJob *layoutJob = nullptr;
    // The master edit dialog whose entries are read or written ("mxi", "mxo").
    screens::MasterEditDialog *masterEditor = nullptr;
    // The class shown when the class chooser opens ("slc").
    int classNumber = 0;
    // The font shown when the font chooser opens, and whether the common fonts are offered ("slf").
    QString font{};
    bool allowCommonFonts = true;
    // Told what the user chose: the group ("sl1") or the class ("slc"); the font ("slf").
    std::function<void(int number)> numberChosen{};
    std::function<void(const QString &text)> textChosen{};
};

using CommandHandler = std::function<void(const CommandContext &context)>;

// The handlers of the program's commands, one dispatcher for the whole run: the application creates it at
// start-up and hands it to the initial menu, the main window and the windows that run commands. A known
// code without a registered handler does nothing; so does a code that is not in the table.
class CommandDispatcher
{
public:
    void setHandler(const QString &code, CommandHandler handler);
    bool hasHandler(const QString &code) const { return m_handlers.contains(code); }
    void clear() { m_handlers.clear(); }

    // Runs the handler of the code with the context.
    void dispatch(const QString &code, const CommandContext &context = {});

private:
    QHash<QString, CommandHandler> m_handlers;
};

} // namespace shell
