/*
 * Builds the program's main window from the command table and keeps its menus, toolbars and screen
 * strip in step with the visible screen. An ordinary command first takes the focus away from the
 * edited control so that its edit is committed, then goes to the dispatcher, and finally gives the
 * focus back. Edit commands and those marked keepsFocus skip that detour because they depend on
 * the focus staying put. raiseScreen is the one place that changes the visible screen, and
 * enabling, strip colours and page all follow from it. The status bar, notice, progress and label
 * setters are for callers outside.
 */
#include "mainwindow.h"

#include "commands.h"
#include "limits.h"
#include "versionwindow.h"

#include "platform/log.h"
#include "platform/twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace shell {

MainWindow::MainWindow(CommandDispatcher &commands, QWidget *parent) : QMainWindow(parent), m_commands(commands)
{
    setObjectName(u"mainWindow"_s);
    setWindowTitle(productTitle());
    setWindowIcon(programIcon());
    // Never smaller than 9000 × 6000 twips.
    setMinimumSize(platform::pixelsFromTwips(9000), platform::pixelsFromTwips(6000));

    buildMenus();
    // The thin progress bar sits on a line of its own between the file toolbar and the status bar (lines of
    // the bottom area stack upwards, so it is added first).
    m_progress = new platform::ProgressBar(this);
    m_progress->setObjectName(u"progress"_s);
    m_progress->setFixedHeight(6);
    auto *progressLine = new QToolBar(u"progress"_s, this);
    progressLine->setObjectName(u"progressLine"_s);
    progressLine->setMovable(false);
    progressLine->setFloatable(false);
    progressLine->addWidget(m_progress);
    addToolBar(Qt::BottomToolBarArea, progressLine);
    buildToolbars();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildScreenStrip());
    m_stack = new QStackedWidget(central);
    m_stack->setObjectName(u"screens"_s);
    // These empty pages hold the places of the screens, so that m_screens has a widget for each
    // entry of kScreens until setScreen exchanges it.
    for (Screen screen : kScreens) {
        auto *page = new QWidget(m_stack);
        page->setObjectName(screenCode(screen));
        m_screens.insert(screen, page);
        m_stack->addWidget(page);
    }
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(u"statusBar"_s);
    statusBar()->setSizeGripEnabled(true);

    // Must come last: it uses the menus, the strip labels and the page stack built above. Nobody
    // outside can be connected to screenShown yet, so this first signal reaches no outside
    // listener.
    raiseScreen(Screen::List);
}

MainWindow::~MainWindow() = default;

// Makes one action for a command, either for a menu or for a toolbar. A command that appears in
// both places gets two separate actions, which share the code but not the caption or the shortcut.
QAction *MainWindow::addCommandAction(QWidget *container, const CommandInfo &command, bool onToolbar)
{
    auto *action = new QAction(onToolbar ? command.shortCaption : command.menuCaption, container);
    container->addAction(action);
    action->setObjectName((onToolbar ? u"tool_"_s : u"menu_"_s) + command.code);
    // An edit-menu item only shows its key; the focused control handles it. It is never enabled.
    const bool showsKeyOnly = command.kind == CommandKind::Inert || (command.kind == CommandKind::Edit && !onToolbar);
    // Keeps the address of the table entry, not a copy, so the command table must stay in place as
    // long as the window lives. setEnablingForScreen reads it at each change of screen.
    m_items.append({action, &command, showsKeyOnly});
    if (onToolbar) {
        action->setToolTip(command.tooltip);
    } else {
        // Only the menu action carries the shortcut. With the same key on the toolbar action too,
        // Qt would find the key ambiguous and trigger neither.
        action->setShortcut(command.shortcut);
        if (command.kind != CommandKind::Command)
            action->setShortcutContext(Qt::WidgetShortcut); // never takes the key from the focused control
    }
    if (showsKeyOnly)
        return action;
    // Holds up to two actions under one code, menu and toolbar, so that actionsFor can reach both.
    // Actions that only show their key have returned above and are not found there.
    m_byCode.insert(command.code, action);
    const QString code = command.code;
    // Picks the route by what the command needs of the focus. An edit works on the focused control
    // itself, a keepsFocus command is dispatched without moving the focus, and the rest commit the
    // open edit first.
    if (command.kind == CommandKind::Edit)
        connect(action, &QAction::triggered, this, [this, code] { applyEdit(code); });
    else if (command.keepsFocus)
        connect(action, &QAction::triggered, this, [this, code] { m_commands.dispatch(code, {this}); });
    else
        connect(action, &QAction::triggered, this, [this, code] { runCommandFromMainWindow(code); });
    return action;
}

void MainWindow::buildMenus()
{
    struct MenuEntry
    {
        MenuId id;
        const char16_t *caption;
        const char16_t *objectName;
    };
    const MenuEntry menus[] = {
        {MenuId::Screens, u"画面(&A)", u"menu_screens"},     {MenuId::File, u"ファイル(&F)", u"menu_file"},
        {MenuId::Edit, u"編集(&E)", u"menu_edit"},           {MenuId::View, u"表示(&V)", u"menu_view"},
        {MenuId::Function, u"機能(&U)", u"menu_function"},   {MenuId::Move, u"移動(&M)", u"menu_move"},
        {MenuId::HistoryMenu, u"履歴(&R)", u"menu_history"}, {MenuId::Settings, u"設定(&S)", u"menu_settings"},
        {MenuId::Help, u"ヘルプ(&H)", u"menu_help"},
    };
    for (const MenuEntry &entry : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf16(entry.caption));
        menu->setObjectName(QString::fromUtf16(entry.objectName));
        m_menus.insert(entry.id, menu);
        // Going through the whole table for each menu keeps the table's order within the menu.
        for (const CommandInfo &command : commandTable()) {
            if (command.menu != entry.id)
                continue;
            // A separator asked for by the first item of a menu is dropped, so no menu opens with
            // a line.
            if (command.menuSeparator && !menu->isEmpty())
                menu->addSeparator();
            addCommandAction(menu, command, false);
        }
    }
    QMenu *screens = m_menus.value(MenuId::Screens);
    screens->addSeparator();
    QAction *quit = screens->addAction(u"終了(&X)"_s);
    quit->setObjectName(u"menu_quit"_s);
    // Quitting goes through close(), so the close guard is asked here just as for the window's own
    // close button.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildToolbars()
{
    QToolBar *main = m_mainToolbar = addToolBar(u"main"_s);
    main->setObjectName(u"mainToolbar"_s);
    m_secondMainToolbar = addToolBar(u"main2"_s);
    m_secondMainToolbar->setObjectName(u"mainToolbar2"_s);
    QToolBar *files = new QToolBar(u"files"_s, this);
    files->setObjectName(u"fileToolbar"_s);
    // The break puts the file toolbar on a different line from the progress bar, which was added
    // to the bottom area before it.
    addToolBarBreak(Qt::BottomToolBarArea);
    addToolBar(Qt::BottomToolBarArea, files);
    const QHash<ToolbarId, QToolBar *> bars = {
        {ToolbarId::Main, main}, {ToolbarId::MainSecond, m_secondMainToolbar}, {ToolbarId::Files, files}};
    for (QToolBar *bar : bars) {
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    for (const CommandInfo &command : commandTable()) {
        // A command whose toolbar is not one of the three gives a null pointer here and gets no
        // button.
        QToolBar *bar = bars.value(command.toolbar);
        if (!bar)
            continue;
        if (command.toolSeparator && !bar->actions().isEmpty())
            bar->addSeparator();
        addCommandAction(bar, command, true);
    }
}

// Puts the two main toolbars on one line when both fit and breaks the line when they do not. With
// preferred widths of 500 and 400, a window 1000 wide shows one line and one 800 wide shows two.
void MainWindow::fitToolbars()
{
    if (!m_mainToolbar || !m_secondMainToolbar)
        return;
    const bool oneLine = m_mainToolbar->sizeHint().width() + m_secondMainToolbar->sizeHint().width() <= width();
    // m_toolbarsBroken remembers the present arrangement. Without this early return each resize
    // would change the toolbar layout again, even when nothing needs to move.
    if (oneLine == !m_toolbarsBroken)
        return;
    m_toolbarsBroken = !oneLine;
    if (oneLine)
        removeToolBarBreak(m_secondMainToolbar);
    else
        insertToolBarBreak(m_secondMainToolbar);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitToolbars();
}

QWidget *MainWindow::buildScreenStrip()
{
    m_strip = new QWidget(this);
    m_strip->setObjectName(u"screenStrip"_s);
    // The strip takes the focus while a command runs, so that the visible screen commits its edit. It is
    // never given the focus by a click: a click on a navigation button must leave the focus where it was.
    m_strip->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(m_strip);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    for (Screen screen : kScreens) {
        const QString code = screenCode(screen);
        // The result is used unchecked, so each screen's code must have an entry in the command
        // table; its tooltip and short caption supply the texts here.
        const CommandInfo *command = findCommand(code);
        auto *button = new QToolButton(m_strip);
        button->setObjectName(u"strip_"_s + code);
        button->setFixedSize(30, 32);
        button->setToolTip(command->tooltip);
        button->setIcon(style()->standardIcon(screen == Screen::List ? QStyle::SP_FileDialogListView
                                                                     : QStyle::SP_FileDialogDetailedView));
        // A clicked button must not take the focus, or commitEdits would find the button focused
        // instead of the edited control and restoreFocus would have the wrong target.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, code] { runCommandFromMainWindow(code); });
        // The label reads downwards, one character a line.
        auto *label = new QLabel(command->shortCaption.split(QString(), Qt::SkipEmptyParts).join(u'\n'), m_strip);
        label->setObjectName(u"stripLabel_"_s + code);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(16, 32);
        label->setAutoFillBackground(true);
        QFont f = label->font();
        f.setPointSize(8);
        f.setBold(true);
        label->setFont(f);
        m_stripLabels.insert(screen, label);
        m_stripButtons.insert(screen, button);
        row->addWidget(button);
        row->addWidget(label);
        row->addSpacing(2);
    }
    row->addSpacing(6);
    struct Nav
    {
        const char16_t *code, *tooltip;
        QStyle::StandardPixmap icon;
    };
    const Nav navs[] = {{u"m01", u"最初の顧客に移動", QStyle::SP_MediaSkipBackward},
                        {u"m02", u"前の顧客にジャンプ移動", QStyle::SP_MediaSeekBackward},
                        {u"m03", u"前の顧客に移動", QStyle::SP_ArrowLeft},
                        {u"m11", u"後の顧客に移動", QStyle::SP_ArrowRight},
                        {u"m12", u"後の顧客にジャンプ移動", QStyle::SP_MediaSeekForward},
                        {u"m13", u"最後の顧客に移動", QStyle::SP_MediaSkipForward},
                        {u"m21", u"前の条件検索に合致した顧客に移動", QStyle::SP_ArrowUp},
                        {u"m22", u"後の条件検索に合致した顧客に移動", QStyle::SP_ArrowDown}};
    // The bound and the positions 3 and 6 belong to the order of navs: the position label stands
    // between the three backward and the three forward buttons, and a gap sets off the two search
    // buttons. A change to the table must change these numbers too.
    for (int i = 0; i < 8; ++i) {
        const QString code = QString::fromUtf16(navs[i].code);
        if (i == 3) {
            m_position = new QLabel(m_strip);
            m_position->setObjectName(u"position"_s);
            // Room for the longest position there can be ("20,000/20,000"), whatever the window's width.
            const QString most = withThousands(kLimits.maxCustomersPerGroup);
            m_position->setMinimumWidth(m_position->fontMetrics().horizontalAdvance(most + u'/' + most) + 12);
            m_position->setAlignment(Qt::AlignCenter);
            m_position->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            row->addWidget(m_position);
        }
        if (i == 6)
            row->addSpacing(6);
        auto *button = new QToolButton(m_strip);
        button->setObjectName(u"nav_"_s + code);
        button->setToolTip(QString::fromUtf16(navs[i].tooltip));
        button->setIcon(style()->standardIcon(navs[i].icon));
        button->setFixedSize(24, 28);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, code] { runCommandFromMainWindow(code); });
        row->addWidget(button);
    }
    row->addStretch();
    outer->addLayout(row);
    m_sort = new QLabel(m_strip);
    m_sort->setObjectName(u"sortLabel"_s);
    m_sort->setAutoFillBackground(true);
    QPalette sp = m_sort->palette();
    // Text and band together: a dark desktop palette would otherwise write light text on the light grey.
    sp.setColor(QPalette::Window, QColor(192, 192, 192));
    sp.setColor(QPalette::WindowText, Qt::black);
    m_sort->setPalette(sp);
    m_sort->setIndent(6);
    outer->addWidget(m_sort);
    return m_strip;
}

// Exchanges the page of a screen for the real one, keeping its place in the stack. A null widget
// or a screen without a page changes nothing.
void MainWindow::setScreen(Screen which, QWidget *screen)
{
    QWidget *old = m_screens.value(which);
    if (!old || !screen)
        return;
    screen->setObjectName(screenCode(which));
    // With the old page at index 2, the new one is inserted at 2 and pushes the old one to 3, from
    // where it is removed.
    const int index = m_stack->indexOf(old);
    m_stack->insertWidget(index, screen);
    m_stack->removeWidget(old);
    // removeWidget only takes the page out of the stack without deleting it. The deletion waits
    // for the event loop, so an event the old page is still handling can finish.
    old->deleteLater();
    m_screens.insert(which, screen);
    // Removing the current page makes the stack choose another by itself, so the new page has to
    // be made current explicitly.
    if (m_visible == which)
        m_stack->setCurrentWidget(screen);
}

QWidget *MainWindow::screen(Screen which) const
{
    return m_screens.value(which);
}

// The order matters: updateStrip, reached through setEnablingForScreen, reads m_visible, and
// listeners of screenShown should find the new page already in front.
void MainWindow::raiseScreen(Screen screen)
{
    m_visible = screen;
    setEnablingForScreen(screen);
    m_stack->setCurrentWidget(m_screens.value(screen));
    emit screenShown(screen);
}

void MainWindow::setEnablingForScreen(Screen screen)
{
    for (const Item &item : std::as_const(m_items)) {
        if (!item.action)
            continue;
        // Sets each action afresh from the command's own rule, which also undoes what the menu
        // step below disabled for the previous screen.
        item.action->setEnabled(!item.showsKeyOnly && isEnabledOn(*item.command, screen));
    }
    // Whole menus follow the screen too; a disabled menu must also silence the shortcuts of its items.
    const bool image = screen == Screen::Image, history = screen == Screen::History;
    // Runs after the loop above, which would otherwise switch the items on again. Edit and
    // Function are off on the image screen, and the history menu is on only on the history screen.
    // Only menu actions are touched; the toolbar twins keep the state the loop gave them.
    for (auto [id, on] :
         {std::pair{MenuId::Edit, !image}, {MenuId::Function, !image}, {MenuId::HistoryMenu, history}}) {
        QMenu *menu = m_menus.value(id);
        menu->setEnabled(on);
        if (!on)
            for (QAction *a : menu->actions())
                a->setEnabled(false);
    }
    updateStrip();
}

void MainWindow::updateStrip()
{
    // The visible screen has a bright red label and a disabled button, so it cannot be chosen
    // again from the strip; the others are dark red and enabled.
    for (Screen screen : kScreens) {
        QLabel *label = m_stripLabels.value(screen);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, screen == m_visible ? QColor(255, 0, 0) : QColor(64, 0, 0));
        p.setColor(QPalette::WindowText, QColor(255, 255, 0));
        label->setPalette(p);
        m_stripButtons.value(screen)->setEnabled(screen != m_visible);
    }
}

QList<QAction *> MainWindow::actionsFor(const QString &code) const
{
    return m_byCode.values(code);
}

// Makes the focused editor finish its edit and returns the control that had the focus. The result
// is a QPointer because that control may be deleted before restoreFocus is called, and it then
// reads as null.
QPointer<QWidget> MainWindow::commitEdits()
{
    QPointer<QWidget> focused = QApplication::focusWidget();
    // The strip's NoFocus policy only keeps out clicks and the Tab key; an explicit setFocus still
    // works.
    m_strip->setFocus(Qt::OtherFocusReason);
    // Focus changes are delivered at once when the window is active; when it is not (a minimised window,
    // tests without a window manager) the focused editor is told directly to finish its edit.
    if (focused && focused != m_strip && QApplication::focusWidget() == focused) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focused, &out);
    }
    // Lets events queued by the commit run now, so that the command starts with the edit's
    // consequences in place. Other pending events run here as well.
    QCoreApplication::processEvents();
    return focused;
}

void MainWindow::restoreFocus(QWidget *control)
{
    // The control may have gone while the command ran (a grid's editor hides when the new customer's
    // active cell is a check box): the keyboard then goes to the nearest control around it that takes it.
    while (control && control != this
           && !(control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus))
        control = control->parentWidget();
    // The climb stops at the main window, which is never given the focus itself; a null control,
    // or one with no suitable parent, leaves the focus where it is.
    if (control && control != this)
        control->setFocus(Qt::OtherFocusReason);
}

// The path of ordinary menu, toolbar and strip commands: commit, dispatch, restore.
void MainWindow::runCommandFromMainWindow(const QString &code)
{
    const QPointer<QWidget> focused = commitEdits();
    try {
        m_commands.dispatch(code, {this});
    } catch (const std::exception &e) {
        // Every operation reports its own failures; nothing may escape into the event loop. What still
        // escaped is a fault of the program: it goes to the log for support.
        platform::logFailure(u"command "_s + code, QString(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        platform::logFailure(u"command "_s + code, QString(), u"an exception that is no std::exception"_s);
    }
    // Stands after the catch blocks so that the keyboard returns to the user's control even when
    // the command threw. If the control was deleted meanwhile, the pointer is null and nothing
    // happens.
    restoreFocus(focused);
}

// Carries out cut, copy, paste or delete on whatever control has the focus, which is why its
// actions must not go through commitEdits. A control of a kind not handled below is left alone.
void MainWindow::applyEdit(const QString &which)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    // An item view has no common cut or paste method, so it is sent the key press a user would
    // make and its own key handling does the work. While a cell is being edited, the focus is
    // normally on the cell's editor, which falls under the text cases below.
    if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        static const QHash<QString, QKeyCombination> keys = {{u"cut"_s, Qt::CTRL | Qt::Key_X},
                                                             {u"cpy"_s, Qt::CTRL | Qt::Key_C},
                                                             {u"pst"_s, Qt::CTRL | Qt::Key_V},
                                                             {u"del"_s, QKeyCombination(Qt::Key_Delete)}};
        const QKeyCombination k = keys.value(which);
        QKeyEvent press(QEvent::KeyPress, k.key(), k.keyboardModifiers());
        QCoreApplication::sendEvent(view, &press);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        // Without a selection, del() would remove the character to the right of the cursor, so
        // delete acts on selected text only, as it does in the larger text fields below.
        if (which == u"cut")
            line->cut();
        else if (which == u"cpy")
            line->copy();
        else if (which == u"pst")
            line->paste();
        else if (line->hasSelectedText())
            line->del();
        return;
    }
    // QPlainTextEdit and QTextEdit offer the same methods but share no base class that declares
    // them, hence a generic lambda. Any code other than the first three counts as delete.
    const auto textEdit = [&](auto *edit) {
        if (which == u"cut")
            edit->cut();
        else if (which == u"cpy")
            edit->copy();
        else if (which == u"pst")
            edit->paste();
        else
            edit->textCursor().removeSelectedText();
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        textEdit(plain);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        textEdit(rich);
}

// Qt stacks override cursors, so the stack is emptied first and at most one cursor is put back.
// Two Busy calls in a row therefore need only one Normal call to end the wait cursor. Override
// cursors set elsewhere are removed as well.
void MainWindow::setStatusText(StatusMode mode, const QString &text)
{
    QApplication::restoreOverrideCursor();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (mode == StatusMode::Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (mode == StatusMode::Working)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    statusBar()->showMessage(text);
    // Paints at once, because the work being announced may keep the event loop from running until
    // it is over.
    statusBar()->repaint();
}

// Switching off ignores the text given and clears both the message and the cursor.
void MainWindow::showWaitMessage(bool on, const QString &text)
{
    if (on)
        setStatusText(StatusMode::Busy, text);
    else
        setStatusText(StatusMode::Normal, QString());
}

// Shows a coloured note beside the status message, and hides it for an empty text. The label is
// made on first use and added as a permanent widget, so messages from setStatusText do not cover
// it.
void MainWindow::showNotice(const QString &text)
{
    if (!m_notice) {
        m_notice = new QLabel(this);
        m_notice->setObjectName(u"notice"_s);
        m_notice->setStyleSheet(u"QLabel { background: rgb(255, 192, 203); color: black; padding: 0 4px; }"_s);
        statusBar()->addPermanentWidget(m_notice);
    }
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    // Shown before the lookup holds the event loop.
    if (!text.isEmpty())
        m_notice->repaint();
}

QString MainWindow::noticeText() const
{
    // isVisible is also false while the window itself is hidden, so the notice then reads as empty
    // even if a text was set.
    return m_notice && m_notice->isVisible() ? m_notice->text() : QString();
}

QString MainWindow::statusText() const
{
    return statusBar()->currentMessage();
}

void MainWindow::progress(platform::ProgressStep step, int value)
{
    m_progress->report(step, value);
}

void MainWindow::clearProgress()
{
    m_progress->clear();
}

void MainWindow::setPositionText(const QString &text)
{
    m_position->setText(text);
}

void MainWindow::setSortText(const QString &text)
{
    m_sort->setText(text);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Without a guard the window simply closes; a guard that returns false keeps it open. It is
    // asked at each attempt to close, so it may run more than once.
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace shell
