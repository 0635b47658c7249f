#pragma once

#include "storage/itemmove.h"

#include "platform/dialogkit.h"

#include <functional>

class QLabel;
class QPushButton;

namespace grid {
class Grid;
} // namespace grid

// The item move window ("■ 項目移動 ■", command "hdm"): the basic items of one class in their slots, one
// grid row per slot in four sections, with buttons that exchange an item with its neighbour in the same
// section. The moves stay in the grid until they are carried out, all at once, by the store operation the
// owner passes in.
namespace shell {

class CommandDispatcher;
class WorkSession;

class ItemMoveWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Decide, Cancel, Help, ClassChange };
    enum Column { SlotCol = 1, HeadingCol, FormerCol, FormerTextCol, UpCol, DownCol };
    static constexpr int kRows = 76;

    // Carries out the moves of a class; false when they were not stored (the window keeps them).
    using CarryOut = std::function<bool(int classNumber, const storage::ItemMove &move, QLabel *classLabel)>;

    // The headings and class names shown are config's, which outlives the window.
    ItemMoveWindow(const storage::Configuration &config, int classNumber, CarryOut carryOut, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QPushButton *button(Button which) const { return m_buttons[int(which)]; }
    QLabel *classLabel() const { return m_label; }
    int shownClass() const { return m_class; }
    bool isChanged() const { return m_changed; }
    // Whether the item in this row has moved since the grid was filled (its former-slot text is red).
    bool isMovedRow(int row) const { return m_moved.value(row); }

    // The grid rows of the sections: the heading row and the first and last item rows.
    static int headingRow(storage::ItemKind kind);
    static int slotRow(storage::ItemKind kind, int slot);

    // Fills the grid with the items of a class (1..3; any other number as 1) in their own slots.
    void fill(int classNumber);
    // The moves the grid holds: the former slot of every slot.
    storage::ItemMove pendingMove() const;
    // Exchanges the item of a row with the one above / below in its section; false at a section's end.
    bool moveUp(int row);
    bool moveDown(int row);

    void decide();
    void changeClass();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool exchange(int row, int other);
    bool carryOutPending();

    const storage::Configuration &m_config;
    grid::Grid *m_grid;
    QPushButton *m_buttons[4] = {};
    QLabel *m_label;
    CarryOut m_carryOut;
    int m_class = 1;
    bool m_changed = false;
    QList<bool> m_moved; // by row (index 0 unused)
};

// "hdm": releases a set condition search (asking first), then shows the window for the current group's
// class. Confirmed moves are stored, applied to the definitions in memory and, for the current class, to
// the screens and the list.
void runItemMove(WorkSession &session);

// Registers "hdm" with the application's dispatcher.
void registerItemMoveCommands(CommandDispatcher &commands, WorkSession &session);

} // namespace shell
