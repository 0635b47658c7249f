#pragma once

#include "printsettingsdialog.h"

#include "print/printjob.h"
#include "storage/config.h"
#include "storage/printlayout.h"

#include "platform/dialogkit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QTabWidget;

// The detailed layout dialogs of the three layout kinds: "■ 印刷値一覧設定 ■" (slot 1), "■ 印刷値情報設定 ■"
// (slot 2) and "■ 印刷値書式設定 ■" (slots 3..14). The general tab holds the header values of the slot, one
// per row; the item tab one row per element with its fifteen fields in columns 1..15 and the class's
// heading of the element's item in column 16. Saving goes through the seams, so the settings in force
// change only when the save succeeded.
namespace shell {

// Where a layout dialog is opened from: the class whose headings the item tab shows, and the customer
// list (its length and current row) for the preview rows.
struct LayoutDialogContext
{
    int slot = 1;
    storage::ItemDefinitions items;
    int customers = 1;
    int currentRow = 1;
};

class LayoutDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    // Columns of the item tab: the fifteen element fields, then the item's heading.
    enum ElementCol {
        PrintCol = 1,
        FirstPageCol,
        LeftCol,
        TopCol,
        RightCol,
        BottomCol,
        SampleCol,
        ColourButtonCol,
        ColourCol,
        FontCol,
        FontButtonCol,
        SizeCol,
        BoldCol,
        ItalicCol,
        UnderlineCol,
        HeadingCol
    };
    static constexpr int kFields = 15;

    LayoutDialog(const LayoutDialogContext &context, PrintDialogSeams seams, QWidget *parent = nullptr);

    storage::LayoutKind kind() const { return m_kind; }
    int slot() const { return m_context.slot; }
    grid::Grid *generalGrid() const { return m_general; }
    // Label layouts: the tab of the sheets sold for printers and the postcard's switches (null otherwise).
    QComboBox *sheetChoice() const { return m_sheets; }
    QPushButton *sheetButton() const { return m_sheetButton; }
    // 縦書き, 漢数字, 十, upright Latin letters, 縦中横, in this order.
    const std::vector<QCheckBox *> &postcardSwitches() const { return m_switches; }
    QSpinBox *honorificItemChoice() const { return m_honorificItem; }
    // Joint names: the items of the three further given names, and of their honorifics.
    const std::vector<QSpinBox *> &jointNameChoices() const { return m_jointNames; }
    const std::vector<QSpinBox *> &jointHonorificChoices() const { return m_jointHonorifics; }
    // The sender kept in the user's settings for every layout: postal code, address, name, phone.
    const std::vector<QLineEdit *> &senderFields() const { return m_sender; }
    // Puts the geometry of the chosen sheet into the general tab's values.
    void applySheet();
    grid::Grid *elementGrid() const { return m_elements; }
    // The "プレビュ表示行" grid (from, to); null in the information dialog.
    grid::Grid *previewGrid() const { return m_preview; }
    QString previewHint() const;
    QString nameText() const;
    QString statusText() const;
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *decideButton() const { return m_decide; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *helpButton() const { return m_help; }

    bool isChanged() const;
    // The texts of the grids: the header values joined by line ends, the element fields joined by TAB and
    // the rows by line ends.
    QString headerText() const;
    QString elementText() const;
    // The job of "プレビュ(&V)": the unsaved texts of the grids, as they stand.
    print::PrintJob previewJob() const;

    void chooseColour(int row);
    void chooseFont(int row);
    // "決定": the counts that must be at least 1 corrected in the grid, then saved; closes when saved.
    void decide();
    // "プレビュ(&V)": previewRequested with previewJob().
    void preview();

signals:
    void previewRequested(const print::PrintJob &job);

private:
    void buildGeneral();
    void buildElements();
    void fill();
    void paintSample(int row);
    QList<int> countRows() const; // the general rows whose value must be at least 1

    LayoutDialogContext m_context;
    PrintDialogSeams m_seams;
    storage::LayoutKind m_kind;
    QString m_title;
    grid::EditState *m_edits;
    grid::Grid *m_general;
    QComboBox *m_sheets = nullptr;
    QPushButton *m_sheetButton = nullptr;
    std::vector<QCheckBox *> m_switches;
    QSpinBox *m_honorificItem = nullptr;
    std::vector<QSpinBox *> m_jointNames;
    std::vector<QSpinBox *> m_jointHonorifics;
    std::vector<QLineEdit *> m_sender;
    void buildPostcard();
    grid::Grid *m_elements;
    grid::Grid *m_preview = nullptr;
    QLabel *m_name;
    QLabel *m_hint = nullptr;
    QLabel *m_status;
    QTabWidget *m_tabs;
    QPushButton *m_decide;
    QPushButton *m_cancel;
    QPushButton *m_previewButton;
    QPushButton *m_help;
};

// The row captions of the item tab of a layout kind, one per element.
QStringList elementCaptions(storage::LayoutKind kind);

} // namespace shell
