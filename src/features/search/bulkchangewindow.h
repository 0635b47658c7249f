#pragma once

#include "platform/progress.h"
#include "storage/bulkchange.h"
#include "storage/config.h"
#include "storage/customer.h"

#include "platform/dialogkit.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;

namespace grid {
class Grid;
} // namespace grid

// Bulk change ("一覧変更", commands "chg" and "chx"): the range dialog that limits the rows, and the window
// that shows the basic items of those customer files in the layout of the customer list for editing side
// by side. Edited rows carry a change marker in the hidden column 1; only they are written.
namespace shell {

class CommandDispatcher;
class WorkSession;

// The range as the range dialog hands it on: an empty or non-positive number becomes 1, an end beyond the
// list its last row, and a start after the end is exchanged with it.
std::pair<int, int> normalizedRange(const QString &start, const QString &end, int entries);

// "■ 一覧変更範囲指定 ■": start and end row of the list, each with its hint "（1～n）".
class BulkRangeDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    BulkRangeDialog(int entries, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QPushButton *decideButton() const { return m_decide; }
    QLabel *caption() const { return m_caption; }
    // The range after 決定.
    std::pair<int, int> range() const { return m_range; }
    void decide();

protected:
    void showEvent(QShowEvent *event) override;

private:
    grid::Grid *m_grid;
    QPushButton *m_decide;
    QLabel *m_caption;
    int m_entries;
    std::pair<int, int> m_range{1, 1};
};

// "■ 一覧変更 ■".
class BulkChangeWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Decide, Cancel, Assist, Help };
    static constexpr int kMarkerCol = 1;
    static constexpr int kFirstItemCol = 2;
    static constexpr int kLastItemCol = 73;
    static constexpr int kTextBytes = 60;

    // Writes the changed rows; true when they were written (the window closes), false to stay open.
    using Write = std::function<bool(const QList<storage::BulkChangeRow> &rows, bool renewUpdateDate)>;
    // The master call of a string item (1..36): the chosen entry, nothing when none was chosen.
    using MasterCall = std::function<std::optional<QString>(int item)>;

    // entries: the list entries of rows first..first+entries.size()-1, shown in the list's columns.
    BulkChangeWindow(const grid::Grid &listGrid, const storage::ItemDefinitions &items, int first,
                     QList<storage::CustomerListEntry> entries, Write write, MasterCall masterCall,
                     QWidget *parent = nullptr);

    // Puts the list lines into the rows, with progress over the rows.
    void fill(const platform::ProgressCallback &progress = {});

    grid::Grid *grid() const { return m_grid; }
    grid::Grid *rangeGrid() const { return m_range; }
    QPushButton *button(Button which) const { return m_buttons[int(which)]; }
    QCheckBox *renewUpdateDate() const { return m_renew; }
    bool isChanged() const { return m_changed; }
    bool isRowMarked(int row) const;
    // The rows marked as changed, in row order, with their list position, identifier and basic cells.
    QList<storage::BulkChangeRow> changedRows() const;

    // 補助 / F4: the master call in a string column, the calendar in a date column, nothing elsewhere.
    void assist();
    void decide();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void markRow(int row);

    grid::Grid *m_grid;
    grid::Grid *m_range;
    QPushButton *m_buttons[4] = {};
    QCheckBox *m_renew;
    int m_first;
    QList<storage::CustomerListEntry> m_entries;
    Write m_write;
    MasterCall m_masterCall;
    bool m_changed = false;
};

// "chg": releases a set condition search (asking first), asks for the range, fills the window from the
// list and, when it is decided, writes the changed rows and puts their new lines into the list. open
// points at the window while it runs.
void runBulkChange(WorkSession &session, QPointer<BulkChangeWindow> &open);

// Registers "chg" and "chx" with the application's dispatcher; "chx" is the master call for the string cell
// at the cursor of the bulk change window that "chg" opened.
void registerBulkChangeCommands(CommandDispatcher &commands, WorkSession &session);

} // namespace shell
