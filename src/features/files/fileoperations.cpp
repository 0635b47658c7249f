/*
 * Copies, moves and deletes customer files of the current group, and switches between groups. A
 * command handler gathers the target group, the confirmation and the selected rows, then hands
 * them to run(), which checks the target's limit, calls the storage with a retry question and lets
 * updateList() bring the visible list in line with the files. The command code picks wording and
 * operation through isMove(), isDelete() and isCopy(). Every group choice goes through
 * chooseFromGroups(). m_app.currentGroup is the source group throughout, and it changes only after
 * a group has been chosen.
 */
#include "fileoperations.h"

#include "groupinfowindow.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/versionwindow.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "screens/listscreen.h"
#include "storage/dispatch.h"
#include "storage/values.h"

#include <QApplication>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// Trailing spaces are cut so that the closing bracket in the messages follows the name directly.
QString groupName(const AppSession &app, int group)
{
    return storage::trimSpacesRight(app.data.config.group(group).name);
}

int classOfGroup(const AppSession &app, int group)
{
    return app.data.config.group(group).classNumber;
}

// The busy pointer for the length of a scope.
class BusyPointer
{
public:
    // Qt keeps override cursors on a stack, so each one set must be restored exactly once. A copy
    // of this object would restore one too many, hence the deleted copy operations.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// The titles and words of the three operations, single and multiple.
QString titleOf(const QString &code)
{
    // Any code not tested here gets the title of the multiple delete. "sfc" would too, which is
    // why copyExtracted() brings its own title.
    if (code == u"fcp")
        return u"顧客ファイルコピー"_s;
    if (code == u"fmv")
        return u"顧客ファイル移動"_s;
    if (code == u"fdl")
        return u"顧客ファイル削除"_s;
    if (code == u"fcx")
        return u"顧客ファイル複数コピー"_s;
    if (code == u"fmx")
        return u"顧客ファイル複数移動"_s;
    return u"顧客ファイル複数削除"_s;
}

bool isMove(const QString &code)
{
    return code == u"fmv" || code == u"fmx";
}

bool isDelete(const QString &code)
{
    return code == u"fdl" || code == u"fdx";
}

// "fcp", "fcx" and the extraction copy "sfc".
bool isCopy(const QString &code)
{
    // Copy is whatever is neither move nor delete, so a new command code counts as a copy until it
    // is added to one of the two tests above.
    return !isMove(code) && !isDelete(code);
}

// Two line breaks and the warning, when the target group's class is not the current group's.
QString crossClassWarning(const AppSession &app, const QString &code, int target)
{
    // Compares class numbers, not names. The empty string means no warning, and callers use
    // isEmpty() on it to choose the default answer.
    if (classOfGroup(app, target) == classOfGroup(app, app.currentGroup))
        return QString();
    return u"\r\r◆警告： 違うクラスに"_s + (isCopy(code) ? u"コピー"_s : u"移動"_s) + u"しようとしています！◆"_s;
}

// The ending of a copy or move question: the target group and the verb, then the warning.
QString targetEnding(const AppSession &app, const QString &code, int target, const QString &warning)
{
    // Callers put the beginning of the sentence in front, such as the cursor row or the number of
    // files chosen.
    return u"「"_s + groupName(app, target)
           + (isCopy(code) ? u"」にコピーしてよろしいですか？"_s : u"」に移動してよろしいですか？"_s) + warning;
}

// With a warning in the text the default answer is No, so Enter alone doesn't carry out a copy or
// move into another class.
bool confirm(const QString &title, const QString &text, bool warned)
{
    return platform::ask(platform::MessageKind::Question, title, text, platform::Buttons::YesNo,
                         warned ? platform::Answer::No : platform::Answer::Yes)
           == platform::Answer::Yes;
}

} // namespace

QString groupListHeadings()
{
    return u"クラス名\tグループ名"_s;
}

// Writes one line for each group from 1 to kGroups, including groups without a name. Line number
// and group number are therefore the same, and chooseFromGroups() relies on that; leaving out a
// line would shift every group after it.
QString groupListBody(const storage::Configuration &config)
{
    QString body;
    for (int group = 1; group <= storage::kGroups; ++group) {
        const storage::GroupInfo &g = config.group(group);
        body += storage::trimSpacesRight(config.classInfo(g.classNumber).name) + u'\t'
                + storage::trimSpacesRight(g.name) + u"\r\n"_s;
    }
    return body;
}

QString targetGroupPrompt(const QString &code)
{
    return isMove(code) ? u" 顧客ファイルを移動するグループを選択してください。"_s
                        : u" 顧客ファイルをコピーするグループを選択してください。"_s;
}

namespace {

// The row in the request goes both ways: it opens on the current group and comes back as the
// chosen one. On false, group is left untouched, so callers may keep a default in it.
bool chooseFromGroups(const AppSession &app, const QString &prompt, int &group, QWidget *owner)
{
    SingleSelectRequest request;
    request.columns = 2;
    request.rows = storage::kGroups;
    request.headings = groupListHeadings();
    request.body = groupListBody(app.data.config);
    request.row = app.currentGroup;
    request.prompt = prompt;
    selectOne(request, owner);
    if (!request.chosen || request.row < 1 || request.row > storage::kGroups)
        return false;
    group = request.row;
    return true;
}

} // namespace

bool chooseTargetGroup(const AppSession &app, const QString &code, int &target, QWidget *owner)
{
    return chooseFromGroups(app, targetGroupPrompt(code), target, owner);
}

// Returns false when a file can't be read or no group is chosen, and the current group then stays
// as it was.
bool chooseGroupFromInitialMenu(AppSession &app, QWidget *menu)
{
    {
        // The busy pointer while the file is read, not while the user chooses.
        BusyPointer busy;
        // Both are needed before the list can be built, since a group holds only the number of its
        // class and the name comes from the class data. A failure of the first load skips the
        // second.
        if (!storage::load(app.data, u"cla"_s, platform::askRetryOnFileError)
            || !storage::load(app.data, u"grp"_s, platform::askRetryOnFileError))
            return false;
    }
    int group = 0;
    if (!chooseFromGroups(app, u" グループを選択してください。"_s, group, menu))
        return false;
    app.currentGroup = group;
    return true;
}

// The session is dereferenced here already, so it must not be null.
FileOperations::FileOperations(WorkSession *session) : m_session(session), m_app(session->appSession()) {}

// The handlers capture this, so the object must live as long as the dispatcher may call them. Each
// handler holds its own copy of its code, as one method serves three commands.
void FileOperations::registerCommands(CommandDispatcher &commands)
{
    for (const char16_t *code : {u"fcp", u"fmv", u"fdl"})
        commands.setHandler(QString::fromUtf16(code),
                            [this, c = QString::fromUtf16(code)](const CommandContext &) { copyMoveDeleteCurrent(c); });
    for (const char16_t *code : {u"fcx", u"fmx", u"fdx"})
        commands.setHandler(QString::fromUtf16(code), [this, c = QString::fromUtf16(code)](const CommandContext &) {
            copyMoveDeleteSelected(c);
        });
    commands.setHandler(u"sfc"_s, [this](const CommandContext &) { copyExtracted(); });
    commands.setHandler(u"sl2"_s, [this](const CommandContext &) { chooseGroup(); });
    commands.setHandler(u"grp"_s, [this](const CommandContext &) { showGroupInfo(m_app.data, m_session->window()); });
}

// Acts on the cursor row alone and does nothing while another screen is shown or the list is
// empty.
void FileOperations::copyMoveDeleteCurrent(const QString &code)
{
    MainWindow *window = m_session->window();
    screens::ListScreen *list = m_session->list();
    if (window->visibleScreen() != Screen::List || list->rowCount() < 1)
        return;
    // A delete keeps the current group as its target and has no warning, so its question defaults
    // to Yes.
    int target = m_app.currentGroup;
    QString warning;
    if (code != u"fdl") {
        if (!chooseTargetGroup(m_app, code, target, window))
            return;
        warning = crossClassWarning(m_app, code, target);
    }
    const int row = list->cursorRow();
    QString text = u"カーソル行（"_s + storage::fullWidthDigits(row) + u"行目）の顧客ファイルを、"_s;
    text += code == u"fdl" ? u"削除してよろしいですか？"_s : targetEnding(m_app, code, target, warning);
    if (!confirm(titleOf(code), text, !warning.isEmpty()))
        return;
    const Operation operation = isCopy(code) ? Operation::Copy : isMove(code) ? Operation::Move : Operation::Delete;
    // Row and id travel together: updateList() needs the row to find the line in the list, and the
    // id for entries it appends.
    run(operation, target, {{row, list->entry(row).id}});
}

// Asks up to three times: before the selection window is prepared, which can take long with many
// files, then for the target group unless deleting, and last with the number of files. Stopping at
// any of these leaves the files unchanged.
void FileOperations::copyMoveDeleteSelected(const QString &code)
{
    MainWindow *window = m_session->window();
    screens::ListScreen *list = m_session->list();
    if (window->visibleScreen() != Screen::List)
        return;
    const QString title = titleOf(code);
    const QString what = isCopy(code) ? u"コピー"_s : isMove(code) ? u"移動"_s : u"削除"_s;
    if (!confirm(title,
                 u"顧客ファイル複数"_s + what + u"の準備をします。\r"_s
                     + u"（多くの顧客ファイルがある場合、ウインドウ表示と消去に時間がかかる場合があります）\r\r"_s
                     + u"よろしいですか？"_s,
                 false))
        return;
    WaitMessage wait(window);
    MultiSelectRequest request;
    request.mode = code;
    selectMany(request, window, *list->grid(), list->entries());
    wait.done();
    if (!request.chosen)
        return;
    int target = m_app.currentGroup;
    QString warning;
    if (code != u"fdx") {
        if (!chooseTargetGroup(m_app, code, target, window))
            return;
        warning = crossClassWarning(m_app, code, target);
    }
    // The count is what the user selected; three files read as （３ファイル）. The limit check in run()
    // may still shorten it.
    QString text =
        u"選択した顧客ファイル（"_s + storage::fullWidthDigits(int(request.selection.size())) + u"ファイル）を、"_s;
    text += code == u"fdx" ? u"削除してよろしいですか？"_s : targetEnding(m_app, code, target, warning);
    if (!confirm(title, text, !warning.isEmpty()))
        return;
    const Operation operation = isCopy(code) ? Operation::Copy : isMove(code) ? Operation::Move : Operation::Delete;
    run(operation, target, request.selection);
}

// Takes its files from the marks in the list, not from a selection window.
void FileOperations::copyExtracted()
{
    MainWindow *window = m_session->window();
    screens::ListScreen *list = m_session->list();
    int target = 0;
    if (!chooseTargetGroup(m_app, u"sfc"_s, target, window))
        return;
    const QString title = u"条件抽出コピー"_s;
    if (!confirm(title, u"条件抽出した顧客ファイルを、"_s + targetEnding(m_app, u"sfc"_s, target, QString()), false))
        return;
    storage::CustomerSelection selection;
    const QList<storage::CustomerListEntry> &entries = list->entries();
    // Rows count from 1 while the entries count from 0: the entry at index 4 is row 5. Only
    // entries marked as a match are taken, in list order.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).mark == storage::ConditionMark::Match)
            selection.append({int(i + 1), entries.at(i).id});
    // Only a copy that was committed is reported as done: not after No to the limit question, the limit
    // warning or giving up on a file error.
    if (run(Operation::Copy, target, selection))
        platform::ask(platform::MessageKind::Information, title, u"条件抽出コピーを完了しました。"_s);
}

// False means that nothing is to be written, either because the target is full or because the user
// declined. On true the selection may have been shortened to fit, so the caller must go on with
// the changed one.
bool FileOperations::checkLimit(Operation operation, int target, qint64 filesInTarget,
                                storage::CustomerSelection &selection)
{
    const bool copy = operation == Operation::Copy;
    const QString title = copy ? u"顧客ファイルコピー"_s : u"顧客ファイル移動"_s;
    const qint64 max = storage::kMaxCustomersPerGroup;
    // Tested first, so that the question below comes up only when there is room for at least one
    // more file.
    if (filesInTarget >= max) {
        platform::ask(platform::MessageKind::Warning, title,
                      u"「"_s + groupName(m_app, target) + u"」の顧客ファイル数が最大数（"_s + withThousands(max)
                          + (copy ? u"）に達していますので、顧客ファイルをコピーできません。"_s
                                  : u"）に達していますので、顧客ファイルを移動できません。"_s));
        return false;
    }
    if (filesInTarget + selection.size() > max) {
        const QString text =
            u"「"_s + groupName(m_app, target) + u"」の顧客ファイル数（"_s + withThousands(filesInTarget) + u"）に"_s
            + (copy ? u"コピー顧客ファイル数（"_s : u"移動顧客ファイル数（"_s) + withThousands(selection.size())
            + u"）を追加すると、"_s + u"最大顧客ファイル数（"_s + withThousands(max) + u"）をこえます。\r\r"_s
            + (copy ? u"最大数に達するまでコピーしますか？"_s : u"最大数に達するまで移動しますか？"_s);
        if (platform::ask(platform::MessageKind::Question, title, text, platform::Buttons::YesNo)
            != platform::Answer::Yes)
            return false;
        // Keeps the front of the selection. Were the maximum 100, with 90 files in the target and
        // 25 selected, the first 10 would remain.
        selection = selection.mid(0, qsizetype(max - filesInTarget));
    }
    return true;
}

// Common end of all the commands. Returns true only when the storage reported success; a declined
// limit or giving up on a file error gives false, and the list is then redrawn without
// updateList().
bool FileOperations::run(Operation operation, int target, storage::CustomerSelection selection)
{
    MainWindow *window = m_session->window();
    screens::ListScreen *list = m_session->list();
    grid::Grid *grid = list->grid();
    const int current = m_app.currentGroup;
    WaitMessage wait(window);
    // Taken before anything changes the list, and put back after its size has been set again.
    const int topValue = grid->verticalScrollBar()->value();

    // A move within the current group changes no count; every other copy or move is checked against the
    // target's limit, and a retry starts again from that check.
    const bool limited = operation == Operation::Copy || (operation == Operation::Move && target != current);
    const auto progress = [window](platform::ProgressStep step, int value) { window->progress(step, value); };
    storage::CustomerSelection written;
    storage::CustomerSelection gone;
    bool committed = false;
    // The question names the cause of the failed attempt where the system said it (a full disk, ...).
    storage::Result result;
    // Holds result by reference, so the question names the cause of the latest attempt and not
    // that of the first.
    const auto retry = [&result](const QString &verb) { return platform::askRetryNamingCause(verb, result.cause()); };
    platform::withRetry(u"処理"_s, retry, [&] {
        bool declined = false;
        // Each attempt starts from the full selection. checkLimit() may shorten its copy, and a
        // retry may find more or less room in the target than before.
        storage::CustomerSelection attempt = selection;
        result = storage::Result::done();
        if (limited) {
            qint64 count = 0;
            // Counted again on each attempt. If the count itself fails, the operation is skipped
            // and the retry question follows.
            result = storage::countCustomerFiles(m_app.data, target, count);
            if (result)
                declined = !checkLimit(operation, target, count, attempt);
        }
        if (result && !declined) {
            result = operation == Operation::Delete
                         ? storage::deleteCustomerFiles(m_app.data, current, attempt, written, progress, &gone)
                         : storage::transferCustomerFiles(m_app.data,
                                                          operation == Operation::Copy ? storage::Transfer::Copy
                                                                                       : storage::Transfer::Move,
                                                          current, target, attempt, written, progress, &gone);
            // Cleared after failure as well, so that no old progress stands behind the retry
            // question.
            window->clearProgress();
            committed = result.ok();
        }
        // A declined limit is the user's answer already: no retry question.
        return declined ? platform::Attempt::Final : platform::attemptOf(result.ok());
    });
    if (committed)
        updateList(operation, target, written, gone);
    // The list is redrawn whatever happened: the cursor keeps its row (lowered to the last row), the top
    // row stays where it was.
    m_session->ensureNonEmptyGroup();
    list->setListSizeAndPosition();
    // Must follow the new list size, as a scroll bar limits its value to the range it has at that
    // moment. If the list became too short, the nearest possible position is used.
    grid->verticalScrollBar()->setValue(topValue);
    window->setPositionText(list->positionText());
    return committed;
}

// Runs only after a committed operation. written holds the files that were handled, gone those
// whose records were no longer there; both carry the row numbers from before the change.
void FileOperations::updateList(Operation operation, int target, const storage::CustomerSelection &written,
                                const storage::CustomerSelection &gone)
{
    screens::ListScreen *list = m_session->list();
    const int current = m_app.currentGroup;
    QList<int> rows;
    QStringList ids;
    for (const storage::SelectedCustomer &pair : written) {
        rows.append(pair.row);
        ids.append(pair.id);
    }
    // The list follows the files: what was moved or deleted leaves it, and so does every row whose record
    // another installation deleted or moved before this operation came to it.
    QList<int> ascending = operation == Operation::Copy ? QList<int>() : rows;
    for (const storage::SelectedCustomer &pair : gone)
        ascending.append(pair.row);
    // Rows from both sources are merged into ascending order without repeats: 5 and 2 written with
    // 7 gone give 2, 5, 7.
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    // Read before entries are added or removed, because the cursor is to keep this row number.
    const int cursor = list->cursorRow();
    // A copy or move within the group shows up as new entries. They are appended before the
    // removal so that the old row numbers are still right; a move within the group then loses its
    // old rows and stays at the end.
    if (target == current && operation != Operation::Delete)
        list->appendCopies(rows, ids);
    list->removeEntries(ascending);
    // std::clamp needs an upper bound of at least 1, so an empty list is left out. With the cursor
    // on row 9 and 6 rows left it goes to row 6.
    if (list->rowCount() > 0)
        list->setCursorRow(std::clamp(cursor, 1, list->rowCount()));
}

void FileOperations::chooseGroup()
{
    MainWindow *window = m_session->window();
    // The condition search has to be released before the group may change. If that is refused, the
    // group list isn't even shown.
    if (!m_session->conditionSearch().release(search::groupChangeReleaseLead(), platform::askMessage))
        return;
    int group = 0;
    if (!chooseFromGroups(m_app, u" グループを選択してください。"_s, group, window))
        return;
    BusyPointer busy;
    screens::ListScreen *list = m_session->list();
    list->grid()->hide();
    // The widths the user set belong to the old class; the new group's class brings its own.
    m_session->storeColumnWidths();
    m_app.currentGroup = group;
    // Follows the change of currentGroup, so that the configuration applied is that of the new
    // group; the list is loaded after it.
    m_session->applyConfiguration();
    window->raise();
    window->activateWindow();
    // The follow-up is for a loaded list only; after a failed load it is skipped.
    if (m_session->loadList())
        m_session->ensureNonEmptyGroup();
}

} // namespace shell
