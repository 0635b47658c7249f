#pragma once

#include "storage/customer.h"

#include "platform/dialogkit.h"
#include <QList>

class QPushButton;

namespace grid {
class Grid;
} // namespace grid

// The condition search commands of the main window: "sch" (the condition window, then evaluate all or
// release) and "scf" (the extraction window over the customers marked as matching, with its print,
// preview, copy, text and address-book buttons).
namespace shell {

class CommandDispatcher;
class MainWindow;
class WorkSession;

// The extraction window ("■ 条件抽出 ■"): the matching customers' list lines in list order, read-only, in
// the customer list's columns. It keeps its own copy of the rows.
class ExtractionWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Close, Print, Preview, Copy, Output, Help, AddressBook, VCard };

    ExtractionWindow(const grid::Grid &listGrid, QList<storage::CustomerListEntry> matching, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QPushButton *button(Button which) const { return m_buttons[int(which)]; }
    const QList<storage::CustomerListEntry> &entries() const { return m_entries; }

signals:
    // A button that runs a command of the main window ("sfp", "sfv", "sfc", "sfo", the address book "sfa",
    // the vCard cards "sfd").
    void commandRequested(const QString &code, const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int fillRows(int firstRow, int count);
    int firstScrollableCol() const;
    bool onKey(int key, bool ctrl);

    grid::Grid *m_grid;
    QPushButton *m_buttons[8] = {};
    QList<storage::CustomerListEntry> m_entries;
};

class ConditionCommands
{
public:
    explicit ConditionCommands(WorkSession &session);

    // Registers "sch" and "scf" with the application's dispatcher.
    void registerCommands(CommandDispatcher &commands);

    // "sch": the condition window; a confirmed set is evaluated over every entry, a release unmarks them.
    void openConditionWindow();
    // "scf": asks about the matching entries and shows them.
    void extract();

private:
    void runExtractionCommand(ExtractionWindow &window, const QString &code, const QString &caption);

    WorkSession &m_session;
};

} // namespace shell
