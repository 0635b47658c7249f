#pragma once

#include "storage/conditionmark.h"
#include "storage/config.h"
#include "storage/customer.h"

#include <QPlainTextEdit>
#include <QWidget>

class QLabel;
class QTabWidget;

namespace grid {
class EditState;
class Grid;
} // namespace grid

// The basic input screen ("aab"): the 36 string, 12 number, 12 date and 12 check items and the memo of
// the current customer file on five tabs, and beside them the side column (the basic image, its path,
// the update date, "更新日を更新" and the action buttons) and the user's scratch pad.
//
// The cells are the record's in-memory form: fillFrom() writes a loaded record into them without counting
// as an edit, writeTo() reads them back into the record's texts for the save. Buttons whose actions belong
// to other parts of the program (masters, calendar, image, postal conversions, mailer, browser) announce
// their command code through commandRequested; the owner dispatches it.
namespace screens {

// The memo and the scratch pad's base: a plain text box with the keyboard of the screens' text boxes
// (moving into it by Tab, click or mnemonic selects everything, F2 toggles between selecting everything and the caret at the
// end). With a byte limit, typing, input-method text and pastes beyond the limit in code page 932 are
// refused (a paste is cut to what fits); a line break counts 2 bytes, as it is stored as CR LF.
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr, int maxBytes = 0);
    int maxBytes() const { return m_maxBytes; }
    // Bytes a text takes when stored: CP932 with every line break as CR LF.
    static int storedBytes(QStringView text);

signals:
    // Up arrow with the caret on the first line.
    void upFromFirstLine();
    void inputRejected();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int roomFor(int selectedBytes) const;
    int m_maxBytes;
};

class BasicScreen : public QWidget
{
    Q_OBJECT
public:
    // Tabs, in order.
    enum Tab { StringTab, NumberTab, DateTab, CheckTab, MemoTab };
    // Rows of the side column.
    enum SideRow {
        PictureRow = 1,
        ImageSetRow,
        ImagePathRow,
        ImageClearRow,
        UpdateCaptionRow,
        UpdateDateRow,
        RenewUpdateRow,
        ZipToAddressRow,
        AddressToZipRow,
        MailerRow,
        BrowserRow,
        ScratchToggleRow,
        ScratchClearRow,
    };
    static constexpr int kSideRows = 13;
    static constexpr int kStringBytes = 40;
    static constexpr int kMemoBytes = 480;

    // editState: the customer file's edit state, which the screen's edits mark; its owner keeps it alive.
    explicit BasicScreen(grid::EditState *editState, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    grid::Grid *stringGrid() const { return m_strings; }
    grid::Grid *numberGrid() const { return m_numbers; }
    grid::Grid *dateGrid() const { return m_dates; }
    grid::Grid *checkGrid() const { return m_checks; }
    grid::Grid *sideGrid() const { return m_side; }
    MemoEdit *memo() const { return m_memo; }
    QPlainTextEdit *scratchPad() const { return m_scratch; }

    // Selecting a tab enables its page and disables the others.
    void selectTab(int index);

    // Row headings of the four item grids, kanji-input flags of the string rows, decimals and
    // separators of the number rows.
    void applyItemDefinitions(const storage::ItemDefinitions &items);

    // Writes every basic field of the record into its cell (a stored text that is empty leaves its block
    // empty), loads the picture from the stored path (an unreadable file leaves the picture empty, the path
    // stays) and colours the update-date cells with the mark. Runs under the edit state's guard: filling
    // never counts as an edit. The scratch pad is left alone.
    void fillFrom(const storage::CustomerRecord &record, storage::ConditionMark mark);

    // Reads the cells back into the record: the four basic column texts, the memo (line breaks as CR LF),
    // the image path and the update date of the side column. A cell still being edited is committed first
    // (a date cell keeps only a complete date). Other fields of the record are left as they are; typed
    // fields and the list line follow with storage::deriveCustomerFields / saveCustomer.
    void writeTo(storage::CustomerRecord &record);

    // "更新日を更新" (side column row 7): whether a save makes today the update date. Ticked at creation.
    bool renewUpdateDate() const;
    void setRenewUpdateDate(bool on);

    // The update date shown in side row 6 (after a save); 0 shows none.
    void showUpdateDate(int date);
    int shownUpdateDate() const;

    // Background of side rows 5 and 6: the current customer's condition mark.
    void setConditionMark(storage::ConditionMark mark);

    // The basic image: side row 3 holds the path, row 1 shows the picture loaded from it.
    QString imagePath() const;
    void setImagePath(const QString &path);

    // Puts the keyboard focus on the selected page: the active cell of its grid, or the memo. Used when the
    // screen becomes the visible one.
    void activate();

    // The scratch pad: shown or hidden by "表示切替", emptied by "クリア"; never stored.
    void toggleScratchPad();
    void clearScratchPad();

signals:
    // A button whose action lives elsewhere: "msc"/"msr" (row = string item), "cal" (row = date item),
    // "bi1", "bi2", "zp1", "zp2", "mil", "brw" (row 0). Before "msc", "msr" and "cal" the clicked row's
    // value cell has become the active cell of its grid, so a command reading the active cell finds it.
    void commandRequested(const QString &code, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSideColumn();
    void layoutChildren();
    void focusTabStrip();
    void focusPage();
    void onSideButton(int row);

    grid::EditState *m_editState;
    QTabWidget *m_tabs;
    grid::Grid *m_strings;
    grid::Grid *m_numbers;
    grid::Grid *m_dates;
    grid::Grid *m_checks;
    MemoEdit *m_memo;
    QLabel *m_memoCaption;
    grid::Grid *m_side;
    QPlainTextEdit *m_scratch;
};

} // namespace screens
