#pragma once

#include "grid/editstate.h"
#include "storage/config.h"
#include "storage/settingsfiles.h"

#include "platform/dialogkit.h"

#include <array>
#include <functional>

class QPushButton;
class QStatusBar;
class QTabWidget;

namespace grid {
class Grid;
} // namespace grid

// The initial values window ("■ 初期値設定 ■"): the general settings shared by every installation of the
// data folder, the class and name of every group and the class names, and the user's own switch for the
// address while typing.
//
// The window edits copies. 決定 hands them to the saver, which stores them and makes them current; a failed
// save keeps the window open with every edit, and 取消 drops the copies.
namespace shell {

struct InitialValues
{
    storage::GeneralSettings general;
    std::array<storage::ClassInfo, storage::kClasses> classes;
    std::array<storage::GroupInfo, storage::kGroups> groups;
    // "住所を自動入力": the address filled while the postal code is typed. The user's own, kept in the per-user
    // store (platform::userkeys::kAddressWhileTyping), not with the shared general settings.
    bool addressWhileTyping = false;
    bool operator==(const InitialValues &) const = default;
};

class InitialValuesWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum Tab { GeneralTab, GroupTab, ClassTab };
    enum class Button { Decide, Cancel, Help };
    // The address-while-typing row comes after the hidden notice row, so that it shows right below
    // "住所→郵便番号" and every earlier row keeps its number.
    enum GeneralRow {
        FrozenRow = 1,
        JumpRow,
        StartScreenRow,
        FindImeRow,
        PrefectureRow,
        FullWidthZipRow,
        NoticeRow,
        AddressWhileTypingRow,
    };
    static constexpr int kNameBytes = 40; // 20 full-width characters

    // Stores the values and makes them current; false when the save failed (the user gave up retrying).
    using Saver = std::function<bool(const InitialValues &values)>;

    explicit InitialValuesWindow(const InitialValues &values, QWidget *parent = nullptr);

    void setSaver(Saver saver) { m_saver = std::move(saver); }

    QTabWidget *tabs() const { return m_tabs; }
    grid::Grid *grid(Tab tab) const { return m_grids[tab]; }
    QPushButton *button(Button which) const { return m_buttons[int(which)]; }
    QString statusText() const;
    bool changed() const { return m_changes.isModified(); }

    // The values as the grids hold them.
    InitialValues readBack() const;
    // "決定": reads back and saves; closes only when the save succeeded.
    void decide();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill(const InitialValues &values);
    void commitEdits();

    InitialValues m_values; // as the window was opened; what readBack does not show is kept from it
    grid::EditState m_changes;
    QTabWidget *m_tabs;
    std::array<grid::Grid *, 3> m_grids{};
    QPushButton *m_buttons[3] = {};
    QStatusBar *m_status;
    Saver m_saver;
};

} // namespace shell
