#pragma once

#include "search/conditionset.h"
#include "storage/datastore.h"

#include "platform/dialogkit.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace grid {
class Grid;
} // namespace grid

// The condition search window ("■ 条件検索 ■") and its editor for one condition ("■ 条件検索設定 ■"). The
// window edits a copy of the confirmed set; its owner (ConditionCommands) stores what is confirmed and
// evaluates it.
namespace shell {

class MainWindow;

// The editor of one row: the tab of the item's kind with its cells, filled from the row's values.
class ConditionEditor : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Decide, Cancel, Clear, Help, Master, CalendarFrom, CalendarTo };
    enum class Outcome { Cancelled, Decided, Cleared };

    // main: the window the master call and the help run over (may be null in tests of the editor alone);
    // the master call reads and learns in data.
    ConditionEditor(const search::ConditionRow &row, const storage::ItemDefinitions &items, storage::DataFolder &data,
                    MainWindow *main, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *button(Button which) const;
    grid::Grid *textCell() const { return m_text; }
    grid::Grid *lowerCell() const { return m_lower; }
    grid::Grid *upperCell() const { return m_upper; }
    grid::Grid *fromCell() const { return m_from; }
    grid::Grid *toCell() const { return m_to; }
    QRadioButton *checkedOption() const { return m_checked; }
    QRadioButton *uncheckedOption() const { return m_unchecked; }

    Outcome outcome() const { return m_outcome; }
    // What "決定" wrote (description, value 1, value 2).
    search::ConditionValues values() const { return m_values; }

    void decide();
    void clearCondition();
    // "マスタ呼出": the master of kind 100 + item code into the text cell.
    void callMaster();
    // "カレンダ" beside the from (1) or to (2) cell.
    void pickDate(int which);

protected:
    void showEvent(QShowEvent *event) override;

private:
    search::ConditionRow m_row;
    search::ConditionKind m_kind;
    storage::DataFolder &m_data;
    MainWindow *m_main;
    QTabWidget *m_tabs;
    grid::Grid *m_text = nullptr;
    grid::Grid *m_lower = nullptr;
    grid::Grid *m_upper = nullptr;
    grid::Grid *m_from = nullptr;
    grid::Grid *m_to = nullptr;
    QRadioButton *m_checked = nullptr;
    QRadioButton *m_unchecked = nullptr;
    QPushButton *m_buttons[7] = {};
    bool m_kanji = false;
    Outcome m_outcome = Outcome::Cancelled;
    search::ConditionValues m_values;
};

class ConditionWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    // Grid columns.
    enum Column { ClearCol = 1, NameCol, ChooseCol, CodeCol, DescriptionCol, EditCol, Value1Col, Value2Col };
    enum class Button { Decide, Cancel, Release, ClearAll, Help };
    enum class Outcome { Cancelled, Confirmed, Released };

    // The master calls of the rows read and learn in data.
    ConditionWindow(const search::ConditionSet &set, const storage::ItemDefinitions &items, storage::DataFolder &data,
                    MainWindow *main, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QComboBox *combineList() const { return m_combine; }
    QPushButton *button(Button which) const { return m_buttons[int(which)]; }
    bool changed() const { return m_changed; }

    Outcome outcome() const { return m_outcome; }
    // The set as the window holds it (what "決定" confirms): mode, rows, the count of set rows, snapshot.
    search::ConditionSet currentSet() const;

    // The row buttons and the window's buttons, as the user presses them.
    void chooseItem(int row);
    void editRow(int row);
    void clearRow(int row);
    void clearAll();
    void decide();
    void releaseSearch();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setItem(int row, int code, const QString &name);
    void emptyRow(int row);
    void restore(const QString &snapshot);

    storage::ItemDefinitions m_items;
    storage::DataFolder &m_data;
    MainWindow *m_main;
    grid::Grid *m_grid;
    QComboBox *m_combine;
    QPushButton *m_buttons[5] = {};
    bool m_changed = false;
    Outcome m_outcome = Outcome::Cancelled;
};

} // namespace shell
