#include "worksession.h"

#include "commands.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "placement.h"
#include "shutdown.h"
#include "state.h"
#include "waitmessage.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/message.h"
#include "screens/basicscreen.h"
#include "screens/calendardialog.h"
#include "screens/extendedscreen.h"
#include "screens/historyscreen.h"
#include "screens/imagescreen.h"
#include "screens/itemdefinitions.h"
#include "screens/listscreen.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/dispatch.h"
#include "storage/values.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// The list is read without returning to the event loop; the window is painted first, with its frame, its
// toolbars, the wait text and the empty progress bar (the grid is hidden meanwhile), so that the user sees
// what is going on. Input stays queued until the work is done.
void paintBeforeWork(QWidget *window)
{
    // windowHandle is null until the native window exists, so both conditions are tested. Once the
    // window is exposed, or after 500 ms, a last pass handles the pending paint events. User input
    // is excluded throughout, otherwise a key press could start a command in the middle of the
    // list load that follows.
    QElapsedTimer waited;
    waited.start();
    constexpr int kMaxWaitMs = 500; // a window manager that never maps the window must not hold us up
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < kMaxWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

WorkSession::WorkSession(CommandDispatcher &commands, AppSession &app)
    : m_app(app), m_window(std::make_unique<MainWindow>(commands))
{
    m_list = new screens::ListScreen;
    m_basic = new screens::BasicScreen(&m_editState);
    m_history = new screens::HistoryScreen(&m_editState);
    m_extended = new screens::ExtendedScreen(&m_editState);
    m_image = new screens::ImageScreen(&m_editState);
    m_window->setScreen(Screen::List, m_list);
    m_window->setScreen(Screen::Basic, m_basic);
    m_window->setScreen(Screen::History, m_history);
    m_window->setScreen(Screen::Extended, m_extended);
    m_window->setScreen(Screen::Image, m_image);
    // The size step is an installation setting: written when the program ends, restored at the start.
    connect(m_image, &screens::ImageScreen::sizeStepChanged, this,
            [this](int step) { m_app.data.installation.imageSizeStep = step; });

    WorkspaceSteps steps;
    steps.loadCurrentCustomer = [this] { return loadCurrentCustomer(); };
    steps.checkAndSaveCurrent = [this] { return checkAndSaveCurrent(); };
    steps.reloadList = [this] {
        const int row = cursorRow();
        const int col = m_list->grid()->activeCol();
        if (!loadList())
            return false;
        grid::setActiveCell(*m_list->grid(), std::max(col, 1), std::clamp(row, 1, std::max(rowCount(), 1)));
        m_window->setPositionText(m_list->positionText());
        return true;
    };
    steps.reloadConfiguration = [this] {
        return storage::load(m_app.data, u"dt1"_s, platform::askRetryOnFileError)
               && storage::load(m_app.data, u"db1"_s, platform::askRetryOnFileError);
    };
    steps.applyConfiguration = [this] {
        // The widths the user set in this session are kept under the class they belong to first.
        storeColumnWidths();
        applyConfiguration();
    };
    steps.shutDown = [this] { shutDown(m_app, m_window.get(), [this] { storeColumnWidths(); }); };
    m_workspace = std::make_unique<Workspace>(m_window.get(), this, &m_editState, std::move(steps), &m_conditionSearch,
                                              m_app.data.general);
    // A released search leaves every customer unmarked.
    m_conditionSearch.setReleaseHandler([this] { showMarks({}); });

    connect(m_list, &screens::ListScreen::positionChanged, m_window.get(), &MainWindow::setPositionText);
    connect(m_list, &screens::ListScreen::openInputScreen, this, [this] {
        // The general settings name the input screen the list opens: 1 basic, 2 history, 3 image, 4 extended.
        const int start = m_app.data.general.startScreen;
        const Screen screen = start >= 1 && start <= 4 ? kScreens[size_t(start)] : Screen::Basic;
        m_window->runCommandFromMainWindow(screenCode(screen));
    });
    connect(m_list, &screens::ListScreen::groupChangeRequested, this, [this] {
        m_window->runCommandFromMainWindow(u"sl2"_s);
        m_list->focusGrid();
    });
    // Buttons of the input screens whose actions live elsewhere run their commands as the menu does.
    const auto runCommand = [this](const QString &code, int) { m_window->runCommandFromMainWindow(code); };
    connect(m_basic, &screens::BasicScreen::commandRequested, this, runCommand);
    connect(m_history, &screens::HistoryScreen::commandRequested, this, runCommand);
    connect(m_extended, &screens::ExtendedScreen::commandRequested, this, runCommand);
    connect(m_window.get(), &MainWindow::screenShown, this, &WorkSession::updateSortLabel);
    // The screen that becomes visible takes the keyboard: the list its grid, basic input its page, history
    // and extended input their grids.
    connect(m_window.get(), &MainWindow::screenShown, this, [this](Screen screen) {
        switch (screen) {
        case Screen::List:
            m_list->focusGrid();
            // The cursor row in full view, once the screen has its size again (the window may have changed
            // while another screen was shown).
            QMetaObject::invokeMethod(
                m_list,
                [this] {
                    grid::Grid *g = m_list->grid();
                    if (g->activeRow() > 0)
                        g->ensureCellVisible(g->activeCol(), g->activeRow());
                },
                Qt::QueuedConnection);
            break;
        case Screen::Basic:
            m_basic->activate();
            break;
        case Screen::History:
            m_history->activate();
            break;
        case Screen::Extended:
            m_extended->activate();
            break;
        case Screen::Image:
            m_image->activate();
            break;
        }
    });

    m_window->setCloseGuard([this] { return m_workspace->requestQuit(); });
    setForcedClosePath([this] { m_window->close(); });
    registerCommands();
}

WorkSession::~WorkSession()
{
    // The stored function captures this session; emptying it keeps a later forced close from
    // calling into a destroyed object.
    setForcedClosePath({});
}

void WorkSession::registerCommands()
{
    m_workspace->registerCommands();
    CommandDispatcher &commands = m_window->commands();
    commands.setHandler(u"stt"_s, [this](const CommandContext &) { start(); });
    commands.setHandler(u"sve"_s, [this](const CommandContext &) { saveCurrent(); });
    commands.setHandler(u"fnw"_s, [this](const CommandContext &) { createCustomerFile(); });
    commands.setHandler(u"rin"_s, [this](const CommandContext &) { m_history->insertRowBeforeActive(); });
    commands.setHandler(u"rdl"_s, [this](const CommandContext &) { m_history->deleteActiveRow(); });
    commands.setHandler(u"rup"_s, [this](const CommandContext &) { m_history->moveActiveRowUp(); });
    commands.setHandler(u"rdn"_s, [this](const CommandContext &) { m_history->moveActiveRowDown(); });
    commands.setHandler(u"rls"_s, [this](const CommandContext &) { m_history->goBelowLastUsedRow(); });
    for (int step = 1; step <= screens::ImageScreen::kSizeSteps; ++step)
        commands.setHandler(u"is"_s + QString::number(step),
                            [this, step](const CommandContext &) { m_image->setSizeStep(step); });
    commands.setHandler(u"bi1"_s, [this](const CommandContext &) {
        screens::chooseImage(*m_basic->sideGrid(), 1, screens::BasicScreen::PictureRow, &m_editState);
    });
    commands.setHandler(u"bi2"_s, [this](const CommandContext &) {
        screens::clearImage(*m_basic->sideGrid(), 1, screens::BasicScreen::PictureRow, &m_editState);
        m_basic->sideGrid()->setFocus(Qt::OtherFocusReason);
    });
    commands.setHandler(u"cal"_s, [this](const CommandContext &) { pickDate(); });
}

int WorkSession::classNumber() const
{
    return m_app.data.config.group(m_app.currentGroup).classNumber;
}

QString WorkSession::groupName() const
{
    return storage::trimSpacesRight(m_app.data.config.group(m_app.currentGroup).name);
}

bool WorkSession::open(const std::function<void()> &closeInitialMenu)
{
    MainWindow *w = m_window.get();
    const WindowPlacement placement = loadWindowPlacement();
    const Qt::WindowStates state = applyWindowPlacement(w, placement);
    w->setWindowState(state);
    w->show();
    w->activateWindow();
    if (closeInitialMenu)
        closeInitialMenu();
    m_window->commands().dispatch(u"stt"_s, {w});
    return !forcedExitRequested();
}

void WorkSession::applyConfiguration()
{
    const storage::DataFolder &s = m_app.data;
    const storage::ItemDefinitions &items = s.config.itemsOfClass(classNumber());
    m_list->applyItemDefinitions(items, s.general.frozenColumns);
    m_widthsClass = classNumber();
    screens::restoreColumnWidths(s.installation, m_widthsClass, m_list->grid(), m_history->historyGrid(),
                                 m_extended->grid());
    m_basic->applyItemDefinitions(items);
    m_history->applyItemDefinitions(items);
    m_extended->applyItemDefinitions(items);
    m_list->setGroupName(groupName());
    updateSortLabel(m_window->visibleScreen());
}

bool WorkSession::start()
{
    applyConfiguration();
    m_image->setSizeStep(m_app.data.installation.imageSizeStep);
    m_window->raiseScreen(Screen::List);
    if (!loadList())
        return false;
    ensureNonEmptyGroup();
    m_list->focusGrid();
    return true;
}

bool WorkSession::loadList()
{
    m_list->setGroupName(groupName());
    updateSortLabel(Screen::List);
    // Unwritten since the list was read, the group's rows kept by the session are sorted in a few
    // milliseconds: the list changes in place, without the wait text.
    const int group = m_app.currentGroup;
    if (QList<storage::CustomerListEntry> sorted;
        storage::sortCachedCustomerList(m_app.data, group, m_listCache, sorted)) {
        showLoadedList(std::move(sorted));
        return true;
    }
    m_list->grid()->hide();
    WaitMessage wait(m_window.get());
    paintBeforeWork(m_window.get());
    QList<storage::CustomerListEntry> entries;
    const auto progress = [this](platform::ProgressStep step, int value) { m_window->progress(step, value); };
    const bool ok = platform::withRetry(u"読込"_s, platform::askRetryOnFileError, [&] {
        return storage::loadCustomerList(m_app.data, group, progress, entries, nullptr, &m_listCache);
    });
    m_window->clearProgress();
    wait.done();
    if (!ok) {
        forcedExit();
        return false;
    }
    showLoadedList(std::move(entries));
    m_list->grid()->show();
    return true;
}

void WorkSession::showLoadedList(QList<storage::CustomerListEntry> entries)
{
    m_conditionSearch.forget(); // the marks of a new list are all Unmarked
    m_list->setEntries(std::move(entries));
    m_window->setPositionText(m_list->positionText());
}

void WorkSession::pickDate()
{
    // The calendar buttons have made their row's date cell the active cell of the visible screen's grid.
    grid::Grid *dates = nullptr;
    // The list and image screens have no date grid and return here, so dates is set whenever the
    // switch is left by a break.
    switch (m_window->visibleScreen()) {
    case Screen::Basic:
        dates = m_basic->dateGrid();
        break;
    case Screen::History:
        dates = m_history->historyGrid();
        break;
    case Screen::Extended:
        dates = m_extended->grid();
        break;
    case Screen::List:
    case Screen::Image:
        return;
    }
    screens::pickDateForActiveCell(*dates, &m_editState, m_window.get());
}

// Does nothing when the group has customers. Otherwise the grid is hidden during the message and
// the creation, and shown again afterwards. The group can still be empty on return, when
// createCustomerFile could not write the file.
void WorkSession::ensureNonEmptyGroup()
{
    if (m_list->rowCount() > 0)
        return;
    m_list->grid()->hide();
    platform::ask(platform::MessageKind::Information, u"顧客ファイル新規作成"_s,
                  u"現在のグループ（「"_s + groupName()
                      + u"」）に顧客ファイルが登録されていませんので、顧客ファイルを一つ新規作成します。"_s);
    createCustomerFile();
    m_list->grid()->show();
}

void WorkSession::createCustomerFile()
{
    if (m_list->rowCount() >= storage::kMaxCustomersPerGroup) {
        platform::ask(platform::MessageKind::Warning, u"最大１グループ保存数オーバー"_s,
                      u"これ以上新規作成できません。"_s);
        return;
    }
    if (!m_workspace->confirmUnsaved(true))
        return;
    WaitMessage wait(m_window.get());
    storage::CustomerRecord created;
    const int group = m_app.currentGroup;
    bool full = false;
    // The question names the cause of the failed attempt where the system said it (a full disk, ...).
    const bool ok = platform::withRetry(u"処理"_s, platform::askRetryNamingCause,
                                        [&] {
                                            const storage::Result made =
                                                storage::createCustomerFile(m_app.data, group, created, &full);
                                            return full ? storage::Result::done() : made;
                                        })
                    && !full;
    if (full) // another installation filled the group meanwhile
        platform::ask(platform::MessageKind::Warning, u"最大１グループ保存数オーバー"_s,
                      u"これ以上新規作成できません。"_s);
    if (ok) {
        QList<storage::CustomerListEntry> entries = m_list->entries();
        entries.append({created.qIdu, storage::ConditionMark::Unmarked, created.qClpAas});
        m_list->setEntries(std::move(entries)); // the active cell goes to the new last row
        m_window->setPositionText(m_list->positionText());
        if (m_window->visibleScreen() != Screen::List)
            m_workspace->loadCurrentCustomer();
    }
}

bool WorkSession::loadCurrentCustomer()
{
    const int row = cursorRow();
    if (row < 1)
        return false;
    storage::CustomerRecord loaded;
    const int group = m_app.currentGroup;
    const QString id = m_list->entry(row).id;
    storage::CustomerLoad result;
    const bool ok = platform::withRetry(u"読込"_s, platform::askRetryOnFileError, [&] {
        result = storage::loadCustomer(m_app.data, group, id, loaded);
        return result != storage::CustomerLoad::Failed;
    });
    if (!ok)
        return false;
    if (result == storage::CustomerLoad::NotFound) {
        // Another installation deleted it: no retry can help.
        platform::ask(platform::MessageKind::Error, u"顧客データ非存在"_s, storage::customerNotFoundText());
        return false;
    }
    m_record = loaded;
    m_basic->fillFrom(m_record, m_list->mark(row));
    m_history->fillFrom(m_record);
    m_extended->fillFrom(m_record);
    m_image->fillFrom(m_record);
    m_editState.setModified(false);
    updateSortLabel(m_window->visibleScreen());
    return true;
}

storage::CustomerRecord WorkSession::shownRecord() const
{
    // Works on a copy, so m_record and the edit flag stay untouched. The screens write in the same
    // order as in checkAndSaveCurrent, which keeps the two results alike.
    storage::CustomerRecord record = m_record;
    m_basic->writeTo(record);
    m_image->writeTo(record);
    m_history->writeTo(record);
    m_extended->writeTo(record);
    return record;
}

bool WorkSession::checkAndSaveCurrent()
{
    m_basic->writeTo(m_record);
    m_image->writeTo(m_record);
    m_history->writeTo(m_record);
    m_extended->writeTo(m_record);
    storage::CustomerSaveOptions options;
    options.renewUpdateDate = m_basic->renewUpdateDate();
    const int group = m_app.currentGroup;
    // The unique item first: a value another customer file holds is not written.
    storage::UniqueCheck check = storage::UniqueCheck::NotChecked;
    QString duplicate;
    if (!platform::withRetry(u"処理"_s, platform::askRetryOnFileError, [&] {
            check = storage::checkUniqueValue(m_app.data, group, m_record, &duplicate);
            return check != storage::UniqueCheck::NotChecked;
        }))
        return false;
    if (check == storage::UniqueCheck::Duplicate) {
        platform::ask(platform::MessageKind::Error, u"重複禁止"_s, duplicate);
        return false;
    }
    storage::Result saved;
    // The question names the cause of the failed attempt where the system said it (a full disk, ...).
    const auto retry = [&saved](const QString &verb) { return platform::askRetryNamingCause(verb, saved.cause()); };
    if (!platform::withRetry(u"保存"_s, retry, [&] {
            saved = storage::saveCustomer(m_app.data, group, m_record, options);
            if (!saved && !saved.definitionsHaveChanged())
                platform::logFailure(u"save"_s, m_app.data.databasePath(group), saved.error());
            return saved;
        })) {
        // Written into the slots of changed definitions the values would land under other items; the
        // screens keep the typing (the record stays unsaved) for the user to note before the refresh.
        if (saved.definitionsHaveChanged())
            showItemDefinitionsChanged(true);
        return false;
    }
    m_editState.setModified(false);
    m_list->replaceEntryLine(cursorRow(), m_record.qClpAas);
    m_basic->showUpdateDate(m_record.lDteUpd);
    if (m_conditionSearch.isSet()) {
        // The saved record alone is tested again, on the values just written, so its mark follows at once.
        const storage::ConditionMark mark = m_conditionSearch.evaluateRecord(m_record);
        m_list->setEntryMark(cursorRow(), mark);
        m_basic->setConditionMark(mark);
    }
    return true;
}

void WorkSession::saveCurrent()
{
    if (m_window->visibleScreen() == Screen::List)
        return;
    WaitMessage wait(m_window.get());
    checkAndSaveCurrent();
}

void WorkSession::updateSortLabel(Screen screen)
{
    if (screen == Screen::List) {
        const storage::DataFolder &s = m_app.data;
        const int cls = classNumber();
        m_window->setSortText(screens::listSortText(s.config.itemsOfClass(cls), s.installation.listSortKeys[cls - 1][0],
                                                    s.installation.listSortOrders[cls - 1][0]));
    } else {
        m_window->setSortText(groupName());
    }
}

void WorkSession::storeColumnWidths()
{
    if (m_widthsClass >= 1)
        screens::storeColumnWidths(m_app.data.installation, m_widthsClass, m_list->grid(), m_history->historyGrid(),
                                   m_extended->grid());
}

int WorkSession::rowCount() const
{
    return m_list->rowCount();
}

int WorkSession::cursorRow() const
{
    // Rows count from 1; a value below 1 means no customer, which loadCurrentCustomer tests before
    // it uses the row.
    return m_list->cursorRow();
}

void WorkSession::moveCursor(int row)
{
    // Moves the cursor without loading the customer; callers that show an input screen must load
    // it themselves. The position text is read after the move, so it names the new row.
    m_list->setCursorRow(row);
    m_window->setPositionText(m_list->positionText());
}

void WorkSession::showMarks(const QList<storage::ConditionMark> &marks)
{
    // The list takes the marks first, because basic input then gets its mark from the list at the
    // cursor row. The release handler passes an empty list to unmark every customer.
    m_list->setMarks(marks);
    m_basic->setConditionMark(m_list->mark(cursorRow()));
}

storage::ConditionMark WorkSession::mark(int row) const
{
    return m_list->mark(row);
}

} // namespace shell
