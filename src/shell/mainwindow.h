#pragma once

#include "commands.h"

#include "platform/progress.h"
#include "platform/progressbar.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;

// The main window: menus, toolbars, the screen strip with the navigation buttons, the five customer
// screens (one visible at a time), the progress bar and the status bar.
namespace shell {

enum class StatusMode { Normal = 1, Busy = 2, Working = 3 };

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // commands: the application's dispatcher, which outlives the window; the menus, toolbars and buttons
    // run its handlers.
    explicit MainWindow(CommandDispatcher &commands, QWidget *parent = nullptr);
    ~MainWindow() override;

    CommandDispatcher &commands() { return m_commands; }

    // Puts a customer screen in place of its empty page.
    void setScreen(Screen which, QWidget *screen);
    QWidget *screen(Screen which) const;
    Screen visibleScreen() const { return m_visible; }
    // Shows the screen and applies its enabling; no questions asked (see Workspace::showScreen for that).
    void raiseScreen(Screen screen);

    // Enables menu items and buttons for the screen that is visible.
    void setEnablingForScreen(Screen screen);

    // Moves the focus off the visible screen so that a cell edit is committed, runs the command with this
    // window as its origin and gives the focus back. Errors inside the command are swallowed.
    void runCommandFromMainWindow(const QString &code);

    // Moves the focus off the visible screen so that a cell edit in progress is committed; returns the
    // control that had the focus, for restoreFocus.
    QPointer<QWidget> commitEdits();
    void restoreFocus(QWidget *control);

    void setStatusText(StatusMode mode, const QString &text);
    void showWaitMessage(bool on, const QString &text = QString());
    // A notice on a pink ground at the right of the status bar while a long lookup runs; empty removes it.
    void showNotice(const QString &text);
    QString noticeText() const;
    QString statusText() const;
    // Drives the progress bar from a loop's reports; clearProgress empties it once the loop is done.
    void progress(platform::ProgressStep step, int value = 0);
    void clearProgress();
    platform::ProgressBar *progressBar() const { return m_progress; }

    void setPositionText(const QString &text);
    void setSortText(const QString &text);

    // The item with this code (menu or button); for tests and for the screens that offer the same command.
    QList<QAction *> actionsFor(const QString &code) const;

    // The close path run before the window closes: returns whether closing may go on.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

signals:
    // A screen became the visible one.
    void screenShown(shell::Screen screen);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *addCommandAction(QWidget *container, const CommandInfo &command, bool onToolbar);
    void buildMenus();
    void buildToolbars();
    // Puts the second part of the main toolbar on a line of its own when one line cannot hold both.
    void fitToolbars();
    QWidget *buildScreenStrip();
    void applyEdit(const QString &which);
    void updateStrip();

    CommandDispatcher &m_commands;
    QStackedWidget *m_stack = nullptr;
    QHash<Screen, QWidget *> m_screens;
    Screen m_visible = Screen::List;
    QWidget *m_strip = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_sort = nullptr;
    platform::ProgressBar *m_progress = nullptr;
    QLabel *m_notice = nullptr;
    QHash<Screen, QLabel *> m_stripLabels;
    QHash<Screen, QToolButton *> m_stripButtons;
    // Every menu item and toolbar button with the row it was built from.
    struct Item
    {
        QPointer<QAction> action;
        const CommandInfo *command;
        bool showsKeyOnly;
    };
    QList<Item> m_items;
    QMultiHash<QString, QAction *> m_byCode;
    QHash<MenuId, QMenu *> m_menus;
    QToolBar *m_mainToolbar = nullptr;
    QToolBar *m_secondMainToolbar = nullptr;
    bool m_toolbarsBroken = false;
    std::function<bool()> m_closeGuard;
};

} // namespace shell
