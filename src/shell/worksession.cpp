#include "worksession.h"

#include "commands.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "placement.h"
#include "shutdown.h"
#include "state.h"
#include "versionwindow.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "screens/basicscreen.h"
#include "screens/itemdefinitions.h"
#include "screens/listscreen.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace shell {

WorkSession::WorkSession() : m_window(std::make_unique<MainWindow>())
{
    m_list = new screens::ListScreen;
    m_basic = new screens::BasicScreen(&m_editState);
    m_window->setScreen(u"aas"_s, m_list);
    m_window->setScreen(u"aab"_s, m_basic);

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
    steps.reloadConfiguration = [] { return storage::load(u"dt1"_s) && storage::load(u"db1"_s); };
    steps.applyConfiguration = [this] {
        // The widths the user set in this session are kept under the class they belong to first.
        storeColumnWidths();
        applyConfiguration();
    };
    steps.shutDown = [this] { shutDown(m_window.get(), [this] { storeColumnWidths(); }); };
    m_workspace = std::make_unique<Workspace>(m_window.get(), this, &m_editState, std::move(steps));

    connect(m_list, &screens::ListScreen::positionChanged, m_window.get(), &MainWindow::setPositionText);
    connect(m_list, &screens::ListScreen::openInputScreen, this, [this] {
        static const QStringList starts = {u"aab"_s, u"aah"_s, u"aai"_s, u"aae"_s};
        const int screen = storage::state().general.startScreen;
        m_window->runCommandFromMainWindow(starts.value(screen - 1, u"aab"_s));
    });
    connect(m_list, &screens::ListScreen::groupChangeRequested, this, [this] {
        m_window->runCommandFromMainWindow(u"sl2"_s);
        m_list->focusGrid();
    });
    connect(m_basic, &screens::BasicScreen::commandRequested, this,
            [this](const QString &code, int) { m_window->runCommandFromMainWindow(code); });
    connect(m_window.get(), &MainWindow::screenShown, this, &WorkSession::updateSortLabel);
    // The screen that becomes visible takes the keyboard: the list its grid, basic input its page.
    connect(m_window.get(), &MainWindow::screenShown, this, [this](const QString &code) {
        if (code == u"aas")
            m_list->focusGrid();
        else if (code == u"aab")
            m_basic->activate();
    });

    m_window->setCloseGuard([this] { return m_workspace->requestQuit(); });
    setForcedClosePath([this] { m_window->close(); });
    registerCommands();
}

WorkSession::~WorkSession()
{
    setForcedClosePath({});
    clearCommandHandlers();
}

void WorkSession::registerCommands()
{
    m_workspace->registerCommands();
    setCommandHandler(u"stt"_s, [this] { start(); });
    setCommandHandler(u"sve"_s, [this] { saveCurrent(); });
    setCommandHandler(u"fnw"_s, [this] { createCustomerFile(); });
    setCommandHandler(u"ver"_s, [this] { showVersionWindow(m_window.get()); });
}

int WorkSession::classNumber() const
{
    return storage::state().config.group(app().currentGroup).classNumber;
}

QString WorkSession::groupName() const
{
    return storage::trimSpacesRight(storage::state().config.group(app().currentGroup).name);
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
    dispatchCommand(u"stt"_s);
    return !forcedExitRequested();
}

void WorkSession::applyConfiguration()
{
    const storage::StorageState &s = storage::state();
    const storage::ItemDefinitions &items = s.config.itemsOfClass(classNumber());
    m_list->applyItemDefinitions(items, s.general.frozenColumns);
    m_widthsClass = classNumber();
    screens::restoreColumnWidths(s.installation, m_widthsClass, m_list->grid(), nullptr, nullptr);
    m_basic->applyItemDefinitions(items);
    m_list->setGroupName(groupName());
    updateSortLabel(m_window->visibleScreen());
}

bool WorkSession::start()
{
    applyConfiguration();
    m_window->raiseScreen(u"aas"_s);
    if (!loadList())
        return false;
    ensureNonEmptyGroup();
    m_list->focusGrid();
    return true;
}

bool WorkSession::loadList()
{
    m_list->setGroupName(groupName());
    updateSortLabel(u"aas"_s);
    m_list->grid()->hide();
    m_window->showWaitMessage(true, platform::waitText());
    QList<storage::CustomerListEntry> entries;
    storage::CustomerStoreTarget &target = storage::customerStoreTarget();
    target.group = app().currentGroup;
    target.list = &entries;
    target.progress = [this](storage::ListProgressStep step, int value) {
        switch (step) {
        case storage::ListProgressStep::Start:
            m_window->progress(u"stt"_s, value);
            break;
        case storage::ListProgressStep::Advance:
            m_window->progress(u"ing"_s, value);
            break;
        case storage::ListProgressStep::End:
            m_window->progress(u"max"_s);
            break;
        }
    };
    const bool ok = storage::load(u"aas"_s);
    target.list = nullptr;
    target.progress = {};
    m_window->progress(u"end"_s);
    m_window->showWaitMessage(false);
    if (!ok) {
        forcedExit();
        return false;
    }
    m_conditionSearchActive = false;
    m_list->setEntries(std::move(entries));
    m_list->grid()->show();
    m_window->setPositionText(m_list->positionText());
    return true;
}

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
    m_window->showWaitMessage(true, platform::waitText());
    storage::CustomerRecord created;
    const int group = app().currentGroup;
    const bool ok = platform::withRetry(u"処理"_s, [&] { return storage::createCustomerFile(group, created); });
    if (ok) {
        QList<storage::CustomerListEntry> entries = m_list->entries();
        entries.append({created.qIdu, storage::ConditionMark::Unmarked, created.qClpAas});
        m_list->setEntries(std::move(entries)); // the active cell goes to the new last row
        m_window->setPositionText(m_list->positionText());
        if (m_window->visibleScreen() != u"aas")
            m_workspace->loadCurrentCustomer();
    }
    m_window->showWaitMessage(false);
}

bool WorkSession::loadCurrentCustomer()
{
    const int row = cursorRow();
    if (row < 1)
        return false;
    storage::CustomerRecord loaded;
    storage::CustomerStoreTarget &target = storage::customerStoreTarget();
    target.group = app().currentGroup;
    target.id = m_list->entry(row).id;
    target.record = &loaded;
    const bool ok = storage::load(u"aax"_s);
    target.record = nullptr;
    if (!ok)
        return false;
    m_record = loaded;
    m_basic->fillFrom(m_record, m_list->mark(row));
    m_editState.setModified(false);
    updateSortLabel(m_window->visibleScreen());
    return true;
}

bool WorkSession::checkAndSaveCurrent()
{
    m_basic->writeTo(m_record);
    storage::CustomerSaveOptions options;
    options.renewUpdateDate = m_basic->renewUpdateDate();
    if (storage::saveCommand(app().currentGroup, m_record, options) != storage::SaveCommandResult::Saved)
        return false;
    m_editState.setModified(false);
    m_list->replaceEntryLine(cursorRow(), m_record.qClpAas);
    m_basic->showUpdateDate(m_record.lDteUpd);
    return true;
}

void WorkSession::saveCurrent()
{
    if (m_window->visibleScreen() == u"aas")
        return;
    m_window->showWaitMessage(true, platform::waitText());
    checkAndSaveCurrent();
    m_window->showWaitMessage(false);
}

void WorkSession::updateSortLabel(const QString &screen)
{
    if (screen == u"aas") {
        const storage::StorageState &s = storage::state();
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
        screens::storeColumnWidths(storage::state().installation, m_widthsClass, m_list->grid(), nullptr, nullptr);
}

int WorkSession::rowCount() const
{
    return m_list->rowCount();
}

int WorkSession::cursorRow() const
{
    return m_list->cursorRow();
}

void WorkSession::moveCursor(int row)
{
    m_list->setCursorRow(row);
    m_window->setPositionText(m_list->positionText());
}

storage::ConditionMark WorkSession::mark(int row) const
{
    return m_list->mark(row);
}

} // namespace shell
