#pragma once

#include "cellvalue.h"
#include "editstate.h"
#include "gridmodel.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

// The spreadsheet grid on which every screen and most dialogs show their data.
//
// Cells are addressed by column and row from 1; row 0 holds the column headings and column 0 the row
// headings (setText(3, 0, …) names column 3); −1 addresses a whole row or column, and (−1, −1) the whole
// grid, wherever a format is set. Where a function has the same name as one of QTableView's
// (setRowHidden, isRowHidden, setRowHeight, rowHeight), Grid's version counts from 1 and hides the base.
//
// The active cell of an editing grid is always in edit mode: one line editor (objectName "cellEditor")
// lies over it, so typing goes straight into the cell. Check boxes, buttons and pictures are painted by
// delegates; no cell owns a widget, so 20,000 rows cost no more than the ones on screen.
//
// Writing cells from the program (setText, setClip, row operations, sorting) emits no editing signal;
// textChanged, buttonClicked and the key handlers come from the user's typing, clicking and pasting. What
// the program writes obeys the same cell rules as typing (see cellvalue.h).
namespace grid {

class CellEditor;
class ComboPopup;
class GridDelegate;
class FrozenView;

struct GridBlock
{
    int col = 0;
    int row = 0;
    int col2 = 0;
    int row2 = 0;
    bool operator==(const GridBlock &) const = default;
};

// A key pressed in the grid, as its key handlers see it.
struct GridKeyEvent
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool shift() const { return modifiers & Qt::ShiftModifier; }
    bool ctrl() const { return modifiers & Qt::ControlModifier; }
};

// Returns true to consume the key: the grid then does nothing more with it.
using KeyHandler = std::function<bool(const GridKeyEvent &key)>;

struct SortKey
{
    int col = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
};

class Grid : public QTableView
{
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    GridModel *gridModel() const { return m_model; }

    // Size. In virtual mode the grid holds no row data of its own: rows are asked of the row source as they
    // come into view, and setting the row count asks for them again.
    int maxCols() const { return m_model->maxCols(); }
    void setMaxCols(int cols);
    int maxRows() const { return m_model->maxRows(); }
    void setMaxRows(int rows);
    bool virtualMode() const { return m_model->isVirtual(); }
    void setVirtualMode(bool on);
    // The source fills rows first..first+count-1 (setText, setClip) and returns how many it filled; rows it
    // did not fill are asked for again when they are painted next.
    void setRowSource(GridModel::RowSource source);

    // Key handlers see every key pressed in the grid before the grid's own keys, in the order they were
    // added; the first that consumes the key ends its round. A handler goes with its context object.
    void addKeyHandler(QObject *context, KeyHandler handler);

    // The edit state of the document whose cells the grid shows, null (the default) for a grid whose edits
    // change nothing stored. The grid only keeps it: the conventions mark it on user edits, and changes the
    // program makes on its own behalf run under its guard. The owner of the state keeps it alive.
    EditState *editState() const { return m_editState; }
    void setEditState(EditState *state) { m_editState = state; }

    // Active cell (0, 0 when the grid has none). setActiveCell changes no cell; like a move by the user it
    // commits the cell being left and emits the editing and activeCellMoved signals, so a caller that moves
    // on the program's own behalf does it under the edit state's guard (see grid::setActiveCell).
    int activeCol() const { return m_activeCol; }
    int activeRow() const { return m_activeRow; }
    void setActiveCell(int col, int row);
    // Scrolls the cell into view (its row, when its column is frozen or hidden).
    void ensureCellVisible(int col, int row);

    // Cell kinds and formats, per cell, row, column or grid.
    void setCellFormat(int col, int row, const CellFormat &format);
    void setTextCell(int col, int row, int maxBytes = 0);
    void setNumberCell(int col, int row, int decimals, bool thousands, double minimum = kNumberMinimum,
                       double maximum = kNumberMaximum);
    void setDateCell(int col, int row, int minDate = kDateMinimum, int maxDate = kDateMaximum);
    void setCheckCell(int col, int row);
    void setButtonCell(int col, int row, const QString &caption);
    void setPictureCell(int col, int row);
    void setLabelCell(int col, int row);
    // A drop-down list of fixed entries. The cell holds the chosen entry's text (setText takes nothing
    // else); the user chooses with a click on the cell, F4 or Alt+Down (the list opens), Shift+Up and
    // Shift+Down (the entry before or after) or the first character of an entry.
    void setComboCell(int col, int row, const QStringList &entries);
    QStringList comboEntries(int col, int row) const { return cellStyle(col, row).entries; }
    // Position of the cell's text in its list, from 1; 0 when the cell holds no entry.
    int comboIndex(int col, int row) const;
    // Chooses entry `index` (from 1; 0 empties the cell) as the program: no editing signal.
    void setComboIndex(int col, int row, int index);
    // Chooses entry `index` as the user does: textChanged and comboChosen when the choice changes.
    void chooseComboEntry(int col, int row, int index);
    // Opens the list of the active combo cell under it; the list popup while it is open, else null.
    void openComboList();
    QWidget *comboList() const;
    void setImeOn(int col, int row, bool on);
    CellStyle cellStyle(int col, int row) const { return m_model->style(col, row); }
    CellKind cellKind(int col, int row) const { return cellStyle(col, row).kind; }

    // Content. text() is what the cell shows (numbers with their separators and decimals, a check box
    // "1" or "0"/""). setText writes a value under the cell's rules (fitCellValue) and reports how it
    // fared: a value the cell rejects leaves the cell as it was; a number keeps its decimals and shows
    // them rounded. Headings (row 0, column 0) take any text.
    QString text(int col, int row) const;
    CellFit setText(int col, int row, const QString &text);
    // The stored value of a date cell (yyyymmdd), 0 when it holds no valid date.
    int dateValue(int col, int row) const;
    // A block as clip text: cells left to right separated by TAB, every row ended by CR LF. setClip
    // replaces every cell of the block under the cells' rules, so a cell whose value is rejected is left
    // empty rather than keeping what the block replaced; it returns the worst fit of the block's cells.
    QString clip(int col, int row, int col2, int row2) const;
    CellFit setClip(int col, int row, int col2, int row2, const QString &clipText);

    // State
    void setLocked(int col, int row, bool locked);
    bool isLocked(int col, int row) const { return cellStyle(col, row).locked; }
    void setRowHidden(int row, bool hidden);
    bool isRowHidden(int row) const;
    void setColHidden(int col, bool hidden);
    bool isColHidden(int col) const;
    int frozenCols() const { return m_frozenCols; }
    void setFrozenCols(int cols);
    // Whether the grid edits at all; a read-only grid (the customer list) never opens its editor.
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);

    // Look
    void setBackground(int col, int row, const QColor &color);
    void setRowColors(const QColor &odd, const QColor &even);
    void setButtonColor(int col, int row, const QColor &color);
    void setOutsideColor(const QColor &color);
    QColor outsideColor() const;
    void setColBold(int col, bool bold);
    // Column widths in character widths (the advance of "0" in the grid's font, plus a padding of 5
    // pixels per column); row heights in points, 20 twips each. Row 0 is the heading row, column 0 the heading column.
    // A column is never narrower than its button captions need, whatever its width says.
    void setColWidth(int col, double chars);
    double colWidth(int col) const;
    // The columns that share the room the grid has beyond its columns' widths (none by default). Their
    // widths stay the least they show and what colWidth reports.
    void setStretchCols(const QList<int> &cols);
    // The columns that are never narrower than their headings need, whatever their widths say (none by
    // default), asked column by column as the widths change. The widths stay what colWidth reports.
    void setHeadingFit(std::function<bool(int col)> fits);
    void setRowHeight(int row, double points);
    double rowHeight(int row) const;
    double charWidthPixels() const;
    int charsToPixels(double chars) const;
    double pixelsToChars(int pixels) const;
    static constexpr int kColumnPadding = 5;
    static constexpr int kTwipsPerPoint = 20;
    static int pointsToTwips(double points) { return qRound(points * kTwipsPerPoint); }
    static int pointsToPixels(double points);
    // Height of the area inside the frame (headings included), in twips.
    int innerHeightTwips() const;
    void setColHeadersShown(bool shown);
    void setRowHeadersShown(bool shown);

    // Editing. Caret and selection count CP932 bytes (a full-width character is 2).
    bool isEditing() const;
    QLineEdit *editor() const;
    int selStart() const;
    void setSelStart(int bytes);
    int selLength() const;
    void selectAllText();
    // Applies the cell's rules to the text being edited (number range, complete dates) and, when it
    // changed since the cell was entered, emits changedCellLeft; the cell stays in edit mode. Invokable so
    // that a modal window can end the edit on Enter without knowing the grid.
    Q_INVOKABLE void commitEdit();
    // Whether Escape has something to take back in the active cell: its text changed since the cell was
    // entered or last committed. Invokable so that in a modal window an Escape with nothing to take back
    // runs 取消.
    Q_INVOKABLE bool hasEditToRevert() const
    {
        return m_editing && m_model->rawText(m_activeCol, m_activeRow) != m_textAtEntry;
    }
    // Whether Tab (forward) or Shift+Tab has a visible column to move to in the active cell's row.
    // Invokable so that a modal window lets Tab leave the grid at the row's end.
    Q_INVOKABLE bool hasCellBeyond(bool forward) const;
    // Empties the active cell as the user's edit (Delete in a number or date cell).
    void clearActiveCellText();

    // Pictures: loads the file into the cell; an unreadable file leaves the cell empty, silently. A picture
    // larger than `largest` (device pixels; empty: the cell's present size) is decoded scaled down to fit
    // it, keeping its proportions, so a camera's photo costs no more than the cell can show. Returns
    // whether a picture was loaded.
    bool setPicture(int col, int row, const QString &path, QSize largest = QSize());
    void clearPicture(int col, int row);

    // Rows. With a fixed row count (the default) inserting drops the last row; deleting moves the rows
    // below up and leaves the last row blank.
    bool fixedRowCount() const { return m_fixedRowCount; }
    void setFixedRowCount(bool fixed) { m_fixedRowCount = fixed; }
    void insertRow(int before);
    void deleteRow(int row);
    // Sorts rows row..row2 of the block by one or two keys: texts in Japanese order, numbers by value,
    // dates by date, checks by value; empty cells come first ascending. Rows with equal keys keep their
    // order. The columns col..col2 move with their row.
    void sortRows(const GridBlock &block, const SortKey &key1, std::optional<SortKey> key2 = {});

    // Redraw off while many cells change; switching it on repaints once.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);
    void repaintNow();

    // The selected block (the active cell alone when nothing else is selected).
    GridBlock selectedBlock() const;
    void setSelectedBlock(const GridBlock &block);

    // Clipboard: the selected block as clip text, or the editor's selection inside one cell. A paste
    // follows the cells' rules: a text longer than its cell holds is cut after the last whole character
    // that fits, a value of the wrong kind is refused; either way the paste beeps once.
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();

    // Called by the delegates for a click on a check or button cell; the user's click.
    void clickCell(int col, int row);

    // Whether the cell at (col, row) is the active one (the delegates frame it).
    bool isActive(int col, int row) const { return col == m_activeCol && row == m_activeRow; }
    // Whether keyboard movement may land on the cell: an input kind (text, number, date, check, button),
    // not locked, its row and column shown.
    bool isNavigable(int col, int row) const;

signals:
    void editModeChanged(int col, int row, bool entering);
    void textChanged(int col, int row);
    void changedCellLeft(int col, int row);
    void activeCellMoved(int oldCol, int oldRow, int newCol, int newRow);
    void buttonClicked(int col, int row);
    void comboChosen(int col, int row, int index);
    void cellDoubleClicked(int col, int row);
    void characterTyped(const QString &text);
    void colWidthChanged(int col);
    void focusGained();
    // A value the cell refuses: a keystroke the cell cannot take, a number out of range or of another kind
    // (the old text stays), a date that is no date when the cell is left (the cell is emptied). The grid
    // beeps.
    void inputRejected(int col, int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FrozenView;
    bool processKey(QKeyEvent *event);
    bool defaultKey(const GridKeyEvent &key);
    bool comboKey(const GridKeyEvent &key, const QString &typed);
    void enterCell(bool userMove);
    void leaveCell(bool userMove);
    void placeEditor();
    void onEditorTextEdited(const QString &text);
    QString editTextFor(int col, int row) const;
    void syncFrozenView();
    void applyColWidth(int col);
    void applyColWidths();
    void showColWidth(int col, int px);
    std::vector<int> shownColumnPixels() const;
    void applyStretchCols();
    int buttonCaptionPixels(int col) const;
    int leastColumnPixels(int col) const;
    void onSectionResized(int logicalIndex, int oldSize, int newSize);
    void fillVisibleRows();
    int pageRows() const;
    bool canEditCell(int col, int row) const;
    QModelIndex cellIndex(int col, int row) const { return m_model->index(row - 1, col - 1); }
    CellFit writeUserText(int col, int row, const QString &text);
    void pasteIntoEditor(const QString &text);
    bool finishEdit();
    void refreshEditor();

    GridModel *m_model;
    QPointer<EditState> m_editState;
    GridDelegate *m_delegate;
    CellEditor *m_editor;
    ComboPopup *m_comboPopup = nullptr;
    FrozenView *m_frozen = nullptr;
    int m_activeCol = 0;
    int m_activeRow = 0;
    bool m_editing = false;    // the editor holds the active cell
    QString m_textAtEntry;     // raw text when the active cell was entered or last committed
    bool m_userMove = false;   // the current move comes from the user
    bool m_forwarding = false; // a key is being passed on to the editor
    bool m_settingWidth = false;
    bool m_redraw = true;
    bool m_editable = true;
    bool m_fixedRowCount = true;
    bool m_rowHeadersShown = true;
    bool m_internalFocus = false;
    int m_frozenCols = 0;
    QList<int> m_stretchCols;
    std::function<bool(int col)> m_headingFits;
    bool m_headingWidthsDue = false;
    struct KeyHandlerEntry
    {
        QPointer<QObject> context;
        KeyHandler handler;
    };
    std::vector<KeyHandlerEntry> m_keyHandlers;
    std::vector<double> m_colChars; // widths in character widths, kept also for hidden columns
    std::vector<char> m_hiddenCols;
    std::vector<char> m_hiddenRows;
};

} // namespace grid
