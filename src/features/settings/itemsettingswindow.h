#pragma once

#include "grid/editstate.h"
#include "storage/capacity.h"
#include "storage/config.h"

#include "platform/dialogkit.h"

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace grid {
class Grid;
} // namespace grid

// The item settings window ("■ 項目設定 ■"): the headings, input-method and separator switches, decimal
// places and general assignments of the item definitions of every class, one class shown at a time.
//
// The window edits a copy of the definitions of all classes. 決定 hands the copy to the saver, which
// stores it and makes it current; a failed save keeps the window open with every edit, and 取消 drops the
// copy, so memory keeps the definitions as they were loaded.
namespace shell {

using ItemDefinitionsSet = std::array<storage::ItemDefinitions, storage::kClasses>;
using ClassInfoSet = std::array<storage::ClassInfo, storage::kClasses>;

class ItemSettingsWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum Tab { BasicTab, HistoryTab, ExtendedTab, GeneralTab };
    enum class Button { Decide, Cancel, Help, ChangeClass };
    // Rows of the general tab.
    enum GeneralRow {
        ShowNumbersRow = 1,
        ShowDatesRow,
        ShowChecksRow,
        UniqueRow,
        ZipRow,
        AddressRow,
        Honorific1Row,
        Honorific2Row,
        Honorific3Row,
        MailRow,
        UrlRow,
        ScheduleRow
    };
    static constexpr int kExtendedRows = storage::kLimits.maxExtendedRows;

    // Stores the definitions of every class and makes them current; false when the save failed (the user
    // gave up retrying).
    using Saver = std::function<bool(const ItemDefinitionsSet &items)>;

    // shownClass outside 1..3 shows class 1.
    ItemSettingsWindow(const ItemDefinitionsSet &items, const ClassInfoSet &classes, int shownClass,
                       QWidget *parent = nullptr);

    void setSaver(Saver saver) { m_saver = std::move(saver); }

    QTabWidget *tabs() const { return m_tabs; }
    grid::Grid *grid(Tab tab) const { return m_grids[tab]; }
    QPushButton *button(Button which) const { return m_buttons[int(which)]; }
    QLabel *classLabel() const { return m_classLabel; }
    QString statusText() const;

    int shownClass() const { return m_class; }
    bool changed() const { return m_changes.isModified(); }
    // The copy as last read back from the grids (before a class change and on 決定).
    const ItemDefinitionsSet &definitions() const { return m_items; }

    // Writes the definitions of class k (outside 1..3: 1) into the grids; counts as no edit.
    void fill(int classNumber);
    // Reads the grids back into the copy's definitions of the shown class.
    void readBack();
    // "クラス変更(&C)": the class list in the single-select window; a chosen class is shown after the
    // shown class's edits were read back.
    void changeClass();
    // "決定": reads back and saves; closes only when the save succeeded.
    void decide();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBasicGrid();
    void buildHistoryGrid();
    void buildExtendedGrid();
    void buildGeneralGrid();
    void finishGrid(grid::Grid *g, int firstCol, int lastCol);
    void focusGrid(Tab tab);
    void commitEdits();

    ItemDefinitionsSet m_items;
    ClassInfoSet m_classes;
    int m_class = 1;
    grid::EditState m_changes; // the change mark: user edits in any grid set it
    QTabWidget *m_tabs;
    std::array<grid::Grid *, 4> m_grids{};
    QPushButton *m_buttons[4] = {};
    QLabel *m_classLabel;
    QStatusBar *m_status;
    Saver m_saver;
};

// The decimal places list of the basic, history and extended tabs: "小数桁０".."小数桁４".
QStringList decimalPlacesEntries();

} // namespace shell
