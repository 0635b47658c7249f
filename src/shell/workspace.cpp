/*
 * Moves between screens and customers, refreshes and quits, and asks about unsaved edits before a
 * move that would lose them. The handlers set in registerCommands lead to showScreen, navigate and
 * refreshAll. Going to the list, moving to another customer and quitting pass through
 * confirmUnsaved, and the screen or cursor changes only after it agrees. Storage work runs through
 * the callbacks in m_steps, and the edit flag shared with the input screens is cleared here once
 * edits are saved or dropped.
 */
#include "waitmessage.h"
#include "workspace.h"

#include "grid/editstate.h"
#include "search/conditionsearch.h"

#include "commands.h"
#include "dialogs.h"
#include "limits.h"
#include "mainwindow.h"

#include "platform/errors.h"
#include "platform/message.h"
#include "storage/datastore.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace shell {

QString moveFailedText()
{
    return u"ファイルエラーのため移動できません。\r安全のために「一覧選択」画面に移ります。\r\r"_s
           u"その後「最新の情報に更新」機能を実行するか、必要ならば一度"_s
           + productVersionTitle() + u"を終了して再起動してください。"_s;
}

// The general settings are kept by reference, not copied, so a changed jump step counts from the
// next move.
Workspace::Workspace(MainWindow *window, CustomerCursor *cursor, grid::EditState *editState, WorkspaceSteps steps,
                     search::ConditionSearch *conditionSearch, const storage::GeneralSettings &general)
    : m_window(window), m_cursor(cursor), m_editState(editState), m_steps(std::move(steps)),
      m_conditionSearch(conditionSearch), m_general(general)
{}

// Returns whether the caller may go on. No lets it go on in either case, but with discardOnNo
// false the record stays marked as changed, so the next call asks again.
bool Workspace::confirmUnsaved(bool discardOnNo)
{
    // Committing the edit in progress may itself mark the record as changed.
    const QPointer<QWidget> focused = m_window->commitEdits();
    bool proceed = true;
    if (m_editState->isModified()) {
        const platform::Answer answer =
            platform::ask(platform::MessageKind::Question, u"保存"_s, u"保存されていません。\r保存しますか？"_s,
                          platform::Buttons::YesNoCancel);
        switch (answer) {
        case platform::Answer::Yes:
            m_window->showWaitMessage(true, platform::waitText());
            // A failed save leaves the edit flag set and stops the move, so the edits stay on
            // screen.
            proceed = !m_steps.checkAndSaveCurrent || m_steps.checkAndSaveCurrent();
            if (proceed)
                m_editState->setModified(false);
            break;
        case platform::Answer::No:
            if (discardOnNo)
                m_editState->setModified(false);
            break;
        default:
            proceed = false;
            break;
        }
    }
    // The focus goes back even after a refusal. The QPointer turns null if the widget was
    // destroyed during the dialog or the save.
    m_window->restoreFocus(focused);
    m_window->showWaitMessage(false);
    return proceed;
}

void Workspace::showScreen(Screen screen)
{
    if (screen == m_window->visibleScreen())
        return;
    // Only the way to the list asks. The edits may be dropped here because leaving the list again
    // reads the customer anew.
    if (screen == Screen::List) {
        if (!confirmUnsaved(true))
            return;
        m_window->raiseScreen(screen);
        return;
    }
    // Coming from the list, the customer at the cursor is loaded before the screen is raised, so a
    // failed load stays on the list. Between two input screens nothing is loaded or asked, and
    // unsaved edits stay in place.
    if (m_window->visibleScreen() == Screen::List && !loadCurrentCustomer())
        return;
    m_window->raiseScreen(screen);
}

bool Workspace::loadCurrentCustomer()
{
    WaitMessage wait(m_window);
    const bool ok = !m_steps.loadCurrentCustomer || m_steps.loadCurrentCustomer();
    // The wait message must go before the error dialog opens.
    wait.done();
    if (!ok && m_window->visibleScreen() != Screen::List) {
        platform::ask(platform::MessageKind::Error, u"ファイルエラー"_s, moveFailedText());
        // The list is shown without a question: the record on screen could not be replaced.
        m_editState->setModified(false);
        // Raised directly, since showScreen would go through confirmUnsaved again.
        m_window->raiseScreen(Screen::List);
    }
    return ok;
}

// Returns the row of the nearest match, or the cursor row when there is none, which navigate takes
// as no move. The search does not wrap: from row 4 of 6, forward looks at rows 5 and 6 only.
int Workspace::conditionMatch(bool forward)
{
    const int c = m_cursor->cursorRow();
    if (!m_conditionSearch || !m_conditionSearch->isSet()) {
        platform::ask(platform::MessageKind::Warning, u"顧客移動"_s, u"条件検索が設定されていません。"_s);
        return c;
    }
    const int n = m_cursor->rowCount();
    for (int row = forward ? c + 1 : c - 1; forward ? row <= n : row >= 1; row += forward ? 1 : -1)
        if (m_cursor->mark(row) == storage::ConditionMark::Match)
            return row;
    platform::ask(platform::MessageKind::Warning, u"顧客移動"_s,
                  u"現在行より"_s + (forward ? u"後"_s : u"前"_s)
                      + u"に、条件検索に合致した顧客はありませんでした。"_s);
    return c;
}

void Workspace::navigate(const QString &code)
{
    const int c = m_cursor->cursorRow();
    const int n = m_cursor->rowCount();
    // At least 1, so that a step of zero or less still moves in the direction of the command.
    const int jump = std::max(1, int(m_general.jumpStep));
    // The target is known before asking: a move that goes nowhere neither asks nor drops edits.
    int target = c;
    if (code == u"m01")
        target = 1;
    else if (code == u"m02")
        target = c - jump;
    else if (code == u"m03")
        target = c - 1;
    else if (code == u"m11")
        target = c + 1;
    else if (code == u"m12")
        target = c + jump;
    else if (code == u"m13")
        target = n;
    else if (code == u"m21")
        target = conditionMatch(false);
    else if (code == u"m22")
        target = conditionMatch(true);
    // From row 3 with a jump of 10, "m02" gives -7, which becomes row 1. The upper bound is at
    // least 1 because std::clamp needs bounds in order, also for an empty list.
    target = std::clamp(target, 1, std::max(n, 1));
    if (target == c)
        return;
    // Asked while the cursor is still on the old row, so Cancel leaves both the cursor and the
    // record as they were.
    if (!confirmUnsaved(true))
        return;
    // The cursor moves first because the load reads the customer it stands on. On the list the
    // move alone is enough.
    m_cursor->moveCursor(target);
    if (m_window->visibleScreen() != Screen::List)
        loadCurrentCustomer();
}

void Workspace::refreshAll()
{
    // If the condition search is not released, the refresh ends before its own question.
    if (m_conditionSearch && !m_conditionSearch->release(search::refreshReleaseLead(), platform::askMessage))
        return;
    const platform::Answer answer = platform::ask(
        platform::MessageKind::Question, u"最新の情報に更新"_s,
        u"顧客ファイルに加えて、設定関係も最新の情報に更新します。\r\rよろしいですか？"_s, platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes)
        return;
    // The list comes before the configuration, and a failure of either forces the exit. The
    // configuration is applied to the screens only once both have been read.
    if (m_steps.reloadList && !m_steps.reloadList()) {
        forcedExit();
        return;
    }
    WaitMessage wait(m_window);
    const bool ok = !m_steps.reloadConfiguration || m_steps.reloadConfiguration();
    wait.done();
    if (!ok) {
        forcedExit();
        return;
    }
    if (m_steps.applyConfiguration)
        m_steps.applyConfiguration();
}

// Returns false when the program is to stay open; the shut-down step then does not run.
bool Workspace::requestQuit()
{
    // After a forced exit the edits are still offered for saving, but the program ends whatever the answer.
    if (!confirmUnsaved(true) && !forcedExitRequested())
        return false;
    if (m_steps.shutDown)
        m_steps.shutDown();
    return true;
}

void Workspace::registerCommands()
{
    CommandDispatcher &commands = m_window->commands();
    for (Screen screen : kScreens)
        commands.setHandler(screenCode(screen), [this, screen](const CommandContext &) { showScreen(screen); });
    // The handlers hold this workspace, so they must not be run after it is gone. A Move code that
    // navigate does not know leaves the target at the cursor and does nothing.
    for (const CommandInfo &command : commandTable())
        if (command.menu == MenuId::Move)
            commands.setHandler(command.code, [this, code = command.code](const CommandContext &) { navigate(code); });
    commands.setHandler(u"upd"_s, [this](const CommandContext &) { refreshAll(); });
}

} // namespace shell
