#include "celleditor.h"

#include "storage/cp932.h"

#include "platform/inputmethod.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

// The decimals a number keeps: what the customer file stores, whatever a cell shows.
constexpr int kKeptDecimals = 4;
// Room for the longest date form with spaces ("平成 16年 12月 31日").
constexpr int kDateTextLength = 16;

// Characters of the date forms a cell takes (cellvalue.h): digits, separators, era letters and names,
// 年月日, 元 and spaces. Full-width letters count as their half-width forms.
bool isDateCharacter(QChar c)
{
    static const QString others = u"/-. \u3000RHSTMrhstm年月日元令和平成昭大正明治"_s;
    if (c.isDigit() && c.unicode() < 128)
        return true;
    const QString plain = QString(c).normalized(QString::NormalizationForm_KC);
    return plain.size() == 1 && others.contains(plain.at(0));
}

} // namespace

platform::InputMode cellInputMode(const CellStyle &style)
{
    if (style.kind != CellKind::Text)
        return platform::InputMode::Direct;
    if (!style.imeSet)
        return platform::InputMode::Free;
    return style.imeOn ? platform::InputMode::Japanese : platform::InputMode::Direct;
}

Qt::InputMethodHints cellInputHints(const CellStyle &style)
{
    switch (style.kind) {
    case CellKind::Number:
        return Qt::ImhFormattedNumbersOnly;
    case CellKind::Date:
        return Qt::ImhPreferNumbers;
    default:
        return Qt::ImhNone;
    }
}

CellValidator::CellValidator(QObject *parent) : QValidator(parent) {}

void CellValidator::setStyle(const CellStyle &style)
{
    m_style = style;
    const double largest = qMax(std::fabs(style.minimum), std::fabs(style.maximum));
    m_integerDigits = largest < 1 ? 1 : qMin(14, int(std::floor(std::log10(largest))) + 1);
}

QValidator::State CellValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    switch (m_style.kind) {
    case CellKind::Number: {
        input = toHalfWidthNumberText(input);
        int points = 0;
        int integerDigits = 0;
        int fractionDigits = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isDigit() && c.unicode() < 128) {
                (points ? fractionDigits : integerDigits) += 1;
            } else if (c == u'-') {
                if (i != 0 || m_style.minimum >= 0)
                    return Invalid;
            } else if (c == u'.') {
                if (++points > 1)
                    return Invalid;
            } else if (c != u',') {
                return Invalid;
            }
        }
        // A point is a point in every number cell: the value is rounded to the cell's decimals when the
        // cell is left, as it is shown. Refusing it would join the fraction to the integer (12.5 → 125).
        if (fractionDigits > kKeptDecimals || integerDigits > m_integerDigits)
            return Invalid;
        return Acceptable;
    }
    case CellKind::Date: {
        input = toHalfWidthNumberText(input);
        if (input.size() > kDateTextLength)
            return Invalid;
        for (QChar c : std::as_const(input))
            if (!isDateCharacter(c))
                return Invalid;
        return Acceptable;
    }
    default:
        input = typedCellText(m_style, input);
        for (QChar c : std::as_const(input))
            if (c == u'\t' || c == u'\r' || c == u'\n')
                return Invalid;
        if (m_style.maxBytes > 0 && storage::cp932::byteLength(input) > m_style.maxBytes)
            return Invalid;
        return Acceptable;
    }
}

bool keepsKeyFromShortcuts(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return true;
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Z: // undo; with Shift, redo
    case Qt::Key_Y: // redo
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_A:
    case Qt::Key_Insert: // copy
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

CellEditor::CellEditor(QWidget *parent) : QLineEdit(parent), m_validator(new CellValidator(this))
{
    setObjectName(u"cellEditor"_s);
    setFrame(false);
    setValidator(m_validator);
    setTextMargins(0, 0, 0, 0);
}

void CellEditor::configure(const CellStyle &style, const QFont &font)
{
    m_validator->setStyle(style);
    QFont f = font;
    f.setBold(style.bold);
    setFont(f);
    setAlignment(style.kind == CellKind::Number ? (Qt::AlignRight | Qt::AlignVCenter)
                                                : (Qt::AlignLeft | Qt::AlignVCenter));
    platform::setInputMode(this, cellInputMode(style), cellInputHints(style));
}

bool CellEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && !keepsKeyFromShortcuts(*static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void CellEditor::setCellText(const QString &text)
{
    // setText bypasses the validator on purpose: it judges keystrokes, and the text comes from the cell,
    // which holds only what the cell's rules let in (a number may carry more decimals than can be typed).
    setText(text);
}

} // namespace grid
