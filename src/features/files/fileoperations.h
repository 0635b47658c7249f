#pragma once

#include "shell/state.h"

#include "storage/customerfiles.h"

#include <QString>

#include <functional>

class QWidget;

// Operations on whole customer files and on the choice of group, from the main window: copying, moving
// and deleting the customer file at the list cursor ("fcp", "fmv", "fdl") or those chosen in the
// multi-select window ("fcx", "fmx", "fdx"), copying the entries a condition extraction found ("sfc"),
// changing the group ("sl2", F2, the list's button) and the group information window ("grp").
namespace shell {

class CommandDispatcher;
class WorkSession;

// The group list of the single-select window: one row per group, class name and group name.
QString groupListHeadings();
QString groupListBody(const storage::Configuration &config);

// " 顧客ファイルをコピーするグループを選択してください。" or the move prompt ("fmv", "fmx").
QString targetGroupPrompt(const QString &code);

// The single-select window over the groups with the current group preselected; true and the group's
// number when one was chosen.
bool chooseTargetGroup(const AppSession &app, const QString &code, int &target, QWidget *owner);

// "sl1": the group choice of the initial menu. Reads classes and groups from the CommonDatabase first
// (with the retry dialog), then offers the groups; the chosen group becomes the current one. Returns
// whether a group was chosen.
bool chooseGroupFromInitialMenu(AppSession &app, QWidget *menu);

class FileOperations
{
public:
    explicit FileOperations(WorkSession *session);

    // Registers the handlers of fcp, fmv, fdl, fcx, fmx, fdx, sfc, sl2 and grp with the application's
    // dispatcher.
    void registerCommands(CommandDispatcher &commands);

    void copyMoveDeleteCurrent(const QString &code);
    void copyMoveDeleteSelected(const QString &code);
    // The extraction window's copy: every entry marked Match, in list order, to a chosen group.
    void copyExtracted();
    // "sl2": the group choice of the main window.
    void chooseGroup();

private:
    enum class Operation { Copy, Move, Delete };
    // The limit checks, the storage operation in its retry loop and the list update; the steps after the
    // questions, common to every path. Returns whether a storage operation was committed.
    bool run(Operation operation, int target, storage::CustomerSelection selection);
    // Asks the limit questions for adding `count` customer files to the target; false when nothing is to
    // be written. The selection may be cut.
    bool checkLimit(Operation operation, int target, qint64 filesInTarget, storage::CustomerSelection &selection);
    // The list after a committed operation: copies appended, moved, deleted and vanished rows removed.
    void updateList(Operation operation, int target, const storage::CustomerSelection &written,
                    const storage::CustomerSelection &gone);

    WorkSession *m_session;
    AppSession &m_app;
};

} // namespace shell
