#pragma once

#include "storage/printsettings.h"

#include <QColor>
#include "platform/dialogkit.h"
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace grid {
class EditState;
class Grid;
} // namespace grid

// The print settings dialog ("■ 印刷値設定 ■"): the common font, the preview and postcard switches and the
// honorifics on one tab, the registered names of the layouts with their detailed settings on the other.
// The dialog edits its grids only; the print settings in force change when a save through the seams has
// succeeded, so a failed save leaves them as they were stored.
namespace shell {

// What the print settings dialogs ask of the program around them.
struct PrintDialogSeams
{
    // The font selection: the chosen name, "" for the common font, nothing when cancelled.
    std::function<std::optional<QString>(const QString &current, bool allowCommon)> chooseFont;
    // The colour dialog starting at `current`: the chosen colour, nothing when cancelled.
    std::function<std::optional<QColor>(const QColor &current)> chooseColour;
    // Saves these settings (with the retry of the storage layer) and makes them the ones in force when the
    // save succeeded; false leaves the settings in force and the stored row as they were.
    std::function<bool(const storage::PrintSettings &settings)> save;
    // The print settings in force (read again whenever the dialog collects its grids).
    std::function<const storage::PrintSettings &()> current;
    // Opens the detailed layout dialog of the slot.
    std::function<void(int slot)> openLayout;
};

// The longest texts the stored fields hold, in characters.
inline constexpr int kCommonFontChars = 12;
inline constexpr int kNameChars = 40;

class PrintSettingsDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum CommonRow { FontRow = 1, TackRow, ZipFrameRow, ZipDigitsRow, Honorific1Row, Honorific2Row, Honorific3Row };
    static constexpr int kCommonRows = 7;

    // slotCount: the layouts offered (1..slots, at most the 14 of the settings).
    PrintSettingsDialog(int slotCount, PrintDialogSeams seams, QWidget *parent = nullptr);

    grid::Grid *commonGrid() const { return m_common; }
    grid::Grid *layoutGrid() const { return m_layouts; }
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *decideButton() const { return m_decide; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }

    bool isChanged() const;
    // The settings in force with the values of the grids in place of theirs.
    storage::PrintSettings collect() const;

    // "選択" of the font row.
    void chooseCommonFont();
    // "詳細設定" of registration row `row` (the slot of the same number).
    void openDetails(int row);
    // "決定": collect and save; closes only when the save succeeded.
    void decide();

private:
    void fill();
    void setChanged(bool changed);
    void checkFontCell();

    PrintDialogSeams m_seams;
    int m_slots;
    grid::EditState *m_edits;
    grid::Grid *m_common;
    grid::Grid *m_layouts;
    QTabWidget *m_tabs;
    QPushButton *m_decide;
    QPushButton *m_cancel;
    QPushButton *m_help;
    QString m_fontBefore; // the common font cell as it was last accepted
};

// The caption of registration row `slot`: "＜一覧＞", "＜情報＞", "書式１" ...
QString layoutRowCaption(int slot);

// Keeps the cells of `grid` at most limit(col, row) characters (0: no limit of this kind): the editor takes
// no more while the cell is edited, and a longer text put there otherwise (a paste) is cut, with the warning
// sound. Call once per grid.
void limitCellChars(grid::Grid *grid, std::function<int(int col, int row)> limit);

} // namespace shell
