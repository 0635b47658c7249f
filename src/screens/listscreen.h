#pragma once

#include "storage/config.h"
#include "storage/customer.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace grid {
class Grid;
struct GridKeyEvent;
} // namespace grid

// The customer list ("aas"): one row per customer file of the current group in the group's sort order,
// one column per item of the class. The screen holds the group's list entries and feeds the grid from
// them in virtual mode, so 20,000 rows cost only the rows in view. It never edits data and never reads
// storage: whoever loads the list hands the entries over, and after a save replaces one line.
//
// Rows count from 1 (row n is entries()[n - 1]).
namespace screens {

// The position text of the main window: active row, "/", row count, both with thousands separators
// ("1,234/20,000").
QString listPositionText(int row, int rows);

// The name of a list sort key (1 "新規作成順", 2..73 the item names, 74 "更新日", 75 "履歴行数",
// 76 "履歴数値合計"; any other code names creation order like 1).
QString listSortKeyName(const storage::ItemDefinitions &items, int key);

// The status text while the list is shown: " 並べ替え列： " + name of key 1 + " " + "〔昇順〕" or
// "〔降順〕" (order 2 is descending, anything else ascending).
QString listSortText(const storage::ItemDefinitions &items, int key, int order);

class ListScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 76;

    explicit ListScreen(QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }

    // The grey label beside the group-change button.
    void setGroupName(const QString &name);
    QString groupName() const;

    // Headings, hidden empty columns, number formats and the frozen bold columns (column 1 plus
    // frozenItemColumns item columns, the general setting 「一覧選択」固定列数).
    void applyItemDefinitions(const storage::ItemDefinitions &items, int frozenItemColumns);

    // A freshly loaded list: the rows become the entries and the active cell column 1 of the last row.
    void setEntries(QList<storage::CustomerListEntry> entries);
    const QList<storage::CustomerListEntry> &entries() const { return m_entries; }
    int rowCount() const { return int(m_entries.size()); }

    // The entry of a row (1..rowCount); an empty entry for any other row.
    storage::CustomerListEntry entry(int row) const;
    storage::ConditionMark mark(int row) const { return entry(row).mark; }

    // After a save: the row's list line, then the rows drawn again with the active cell kept.
    // Returns false (and changes nothing) for a row outside the list.
    bool replaceEntryLine(int row, const QString &line);
    // After a bulk write: the lines of many rows (row, line), then the rows drawn again once. Rows outside
    // the list are left out.
    void replaceEntryLines(const QList<std::pair<int, QString>> &lines);
    // The condition search's verdict on one row, or on every row (Unmarked when it is released).
    bool setEntryMark(int row, storage::ConditionMark mark);
    void setAllMarks(storage::ConditionMark mark);
    // One mark per entry in list order; an empty list (or one of another length) makes every entry
    // Unmarked. The list is drawn again keeping its position.
    void setMarks(const QList<storage::ConditionMark> &marks);

    // Copies of the entries at the given rows (list line and mark) appended at the end in that order,
    // each with its new identifier. Refuses (false, nothing appended) when the counts differ, a row is
    // outside the list or the list would exceed the group's capacity.
    bool appendCopies(const QList<int> &rows, const QStringList &newIds);
    // Removes the entries at the given strictly ascending rows; the others close up in their order.
    // Refuses (false, nothing removed) rows outside the list or out of order. The active row stays where
    // it was, or on the last row when that is gone.
    bool removeEntries(const QList<int> &rows);

    // Sets the grid's row count from the entries (the rows are asked for again) and, when col and row are
    // given, the active cell; the position text is refreshed. Redraw is off during the change.
    void setListSizeAndPosition(int col = 0, int row = 0);

    // The current customer: the active row, 0 for an empty list. setCursorRow moves the active cell to the
    // row in its column and scrolls it into view, without counting as an edit.
    int cursorRow() const;
    void setCursorRow(int row);
    QString positionText() const;

    // Activating the screen puts the focus on the grid.
    void focusGrid();

signals:
    // "グループ変更(&G)": the owner runs the group selection; the focus returns to the grid afterwards.
    void groupChangeRequested();
    // Enter or a double-click on a row: open the input start screen with the customer of the active row.
    void openInputScreen();
    // The active row changed (mouse, keys, navigation): the main window's position label.
    void positionChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int fillRows(int firstRow, int count);
    bool onKey(const grid::GridKeyEvent &key);
    int firstScrollableCol() const;

    QPushButton *m_groupButton;
    QLabel *m_groupLabel;
    grid::Grid *m_grid;
    QList<storage::CustomerListEntry> m_entries;
};

} // namespace screens
