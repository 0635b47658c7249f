#pragma once

#include "cellvalue.h"
#include "gridmodel.h"
#include "platform/inputmethod.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

// The one editor of a grid: a line editor laid over the active cell and set up for the cell's kind.
namespace grid {

// How a cell is typed: a text cell of an item with kanji input through the Japanese input method, a text
// cell of an item without it and every number and date cell straight from the keyboard, with the hints of
// its kind. A text cell that is no item's (a heading in the item settings, say: setImeOn never called for
// it) leaves the input method as the user has it.
platform::InputMode cellInputMode(const CellStyle &style);
Qt::InputMethodHints cellInputHints(const CellStyle &style);

// What may be typed into the active cell. Text cells: no TAB, CR or LF, and at most maxBytes CP932 bytes
// (a full-width character counts 2). Number cells: digits, one leading minus, one point with at most four
// decimals (leaving the cell rounds to the cell's own), at most the integer digits that the cell's range
// allows. Date cells: the characters of the date forms the cell takes (digits, "/", "-", ".", era letters
// and names, 年月日元), sixteen at most; whether the text is a date is judged when the cell is left. A
// keystroke that would break the rule is refused and the text stays as it was. Full-width digits and signs
// are taken as their half-width forms in number and date cells, full-width letters, digits and signs in
// text cells without kanji input (typedCellText).
class CellValidator : public QValidator
{
    Q_OBJECT
public:
    explicit CellValidator(QObject *parent = nullptr);
    void setStyle(const CellStyle &style);
    State validate(QString &input, int &pos) const override;

private:
    CellStyle m_style;
    int m_integerDigits = 10;
};

// Whether a text control keeps the key from the window's shortcuts: typing and the caret keys without
// Ctrl or Alt, and with Ctrl the clipboard, undo, select-all, word and caret keys. Qt's line and text
// editors also claim the bindings of the desktop's editors (Ctrl+E end of line, Ctrl+U delete the line,
// ...), which would hide the window's commands on those keys while a cell or a text box has the focus;
// those combinations go to the window's shortcuts first, and to the control when no shortcut takes them.
bool keepsKeyFromShortcuts(const QKeyEvent &key);

// The cell's line editor. A key that it does not keep (keepsKeyFromShortcuts) is left to the window's
// shortcuts first.
class CellEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit CellEditor(QWidget *parent = nullptr);
    // Sets the rules, alignment, font weight and input method for a cell of this style.
    void configure(const CellStyle &style, const QFont &font);
    // Replaces the text without the textEdited signal and without a step in the undo history.
    void setCellText(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    CellValidator *m_validator;
};

} // namespace grid
