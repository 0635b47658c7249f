#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <span>

// Command codes: every menu item, toolbar button and screen button names its action by a three-letter
// code. One table row per code holds everything the menus, toolbars, buttons and their enabling need;
// the main window builds itself from the table, and the layer that carries a command out registers its
// handler against the row's code with the window's dispatcher.
namespace shell {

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
};

// Every row, menus in menu order; a toolbar takes its rows in table order.
std::span<const CommandInfo> commandTable();
const CommandInfo *findCommand(const QString &code);

// The dispatched codes (rows of kind Command).
const QStringList &commandCodes();
bool isCommandCode(const QString &code);

// Whether a row's items are enabled while the screen is visible.
bool isEnabledOn(const CommandInfo &command, Screen visible);

using CommandHandler = std::function<void()>;

// The handlers of the main window's commands. A known code without a registered handler does nothing;
// so does a code that is not in the table.
class CommandDispatcher
{
public:
    void setHandler(const QString &code, CommandHandler handler);
    bool hasHandler(const QString &code) const { return m_handlers.contains(code); }
    void clear() { m_handlers.clear(); }

    // Runs the handler of the code.
    void dispatch(const QString &code);

private:
    QHash<QString, CommandHandler> m_handlers;
};

} // namespace shell
