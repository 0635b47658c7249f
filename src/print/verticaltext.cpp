/*
 * Sets text as a vertical column on a print engine and rewrites digits as kanji numerals. Both the
 * measuring and the drawing function first split the text into cells, each holding the characters
 * of one place and the way they are drawn, and then walk them from top to bottom. They share the
 * splitting and the cell lengths, so with the same font and style the bottom that drawing returns
 * is the top plus the measured length. The numeral conversion is a separate string step that needs
 * no engine.
 */
#include "verticaltext.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace print {

namespace {

bool isDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
}

// Valid only for characters isDigit accepts. The full-width digits lie far above the half-width
// ones in Unicode, so one comparison tells the two ranges apart.
int digitValue(QChar c)
{
    return c >= u'０' ? c.unicode() - u'０' : c.unicode() - u'0';
}

// The set includes the long vowel mark ー, which is also an ordinary part of kana words, so
// kanjiNumerals asks for a digit on both sides before it replaces one.
bool isHyphen(QChar c)
{
    static const QString hyphens = u"-－‐‑−―ー─"_s;
    return hyphens.contains(c);
}

// Marks that lie along the line in horizontal type and stand up in a column: drawn turned.
bool turnsWithColumn(QChar c)
{
    static const QString marks = u"ー－‐‑−―─—–-~〜～…‥（）()「」『』【】［］[]〔〕〈〉《》｛｝{}＜＞<>＝=→←"_s;
    return marks.contains(c);
}

// The comma and the full stop sit in the upper right of their place in a column.
bool isStop(QChar c)
{
    static const QString stops = u"、。，．,."_s;
    return stops.contains(c);
}

bool isSmallKana(QChar c)
{
    static const QString small = u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"_s;
    return small.contains(c);
}

bool isLatin(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'Ａ' && c <= u'Ｚ')
           || (c >= u'ａ' && c <= u'ｚ');
}

bool isHalfDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One place of the column: what is drawn there and how.
struct Cell
{
    enum class Kind { Upright, Turned, Stop, Small, Across };
    Kind kind = Kind::Upright;
    QString text;
};

std::vector<Cell> cells(const QString &text, const VerticalStyle &style)
{
    std::vector<Cell> out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // A character outside the basic plane takes two QChars; splitting the pair would leave two
        // halves that cannot be drawn.
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            out.push_back({Cell::Kind::Upright, text.mid(i, 2)});
            i += 2;
            continue;
        }
        // A run of letters becomes one turned cell, so ABビル gives AB, ビ and ル. Any other character
        // ends the run: A-B gives three turned cells. With latinUpright the letters fall through
        // to the end of the loop and become upright cells one by one.
        if (!style.latinUpright && isLatin(c)) {
            qsizetype j = i;
            while (j < text.size() && isLatin(text.at(j)))
                ++j;
            out.push_back({Cell::Kind::Turned, text.mid(i, j - i)});
            i = j;
            continue;
        }
        if (isHalfDigit(c) || (c >= u'０' && c <= u'９')) {
            qsizetype j = i;
            while (j < text.size() && isDigit(text.at(j)))
                ++j;
            if (style.twoDigitsAcross && j - i == 2) {
                out.push_back({Cell::Kind::Across, text.mid(i, 2)});
                i = j;
                continue;
            }
        }
        Cell::Kind kind = Cell::Kind::Upright;
        if (turnsWithColumn(c))
            kind = Cell::Kind::Turned;
        else if (isStop(c))
            kind = Cell::Kind::Stop;
        else if (isSmallKana(c))
            kind = Cell::Kind::Small;
        out.push_back({kind, QString(c)});
        ++i;
    }
    return out;
}

// The side of one character place in mm, from the font size in points: 10 pt gives about 3.53 mm.
// A size of zero or less counts as 10 pt.
double emMm(const PrintEngine &engine)
{
    return (engine.font().size > 0 ? engine.font().size : 10) * 25.4 / 72;
}

double cellLength(PrintEngine &engine, const Cell &cell)
{
    const double em = emMm(engine);
    // Turned text runs down the column, so its width is the length it takes. The minimum of half
    // an em keeps a narrow mark from crowding its neighbours.
    if (cell.kind == Cell::Kind::Turned)
        return qMax(engine.textSize(cell.text).width(), em * 0.5);
    return em;
}

} // namespace

QString kanjiNumerals(const QString &text, bool withTen)
{
    static const QString numerals = u"〇一二三四五六七八九"_s;
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            qsizetype j = i;
            while (j < text.size() && isDigit(text.at(j)))
                ++j;
            // Only a run of exactly two digits without a leading zero is written with 十; 05
            // becomes 〇五 and 101 becomes 一〇一 even with withTen.
            if (withTen && j - i == 2 && digitValue(text.at(i)) > 0) {
                const int tens = digitValue(text.at(i));
                const int ones = digitValue(text.at(i + 1));
                if (tens > 1)
                    out += numerals.at(tens);
                out += u'十';
                if (ones > 0)
                    out += numerals.at(ones);
            } else {
                for (qsizetype k = i; k < j; ++k)
                    out += numerals.at(digitValue(text.at(k)));
            }
            i = j;
            continue;
        }
        // The neighbours are looked up in the source text, because the digits already copied to
        // the result are kanji and isDigit would not accept them.
        if (isHyphen(c) && i > 0 && i + 1 < text.size() && isDigit(text.at(i - 1)) && isDigit(text.at(i + 1)))
            out += u'－';
        else
            out += c;
        ++i;
    }
    return out;
}

double verticalLength(PrintEngine &engine, const QString &text, const VerticalStyle &style)
{
    double length = 0;
    for (const Cell &cell : cells(text, style))
        length += cellLength(engine, cell);
    return length;
}

double drawVertical(PrintEngine &engine, const QString &text, double centreX, double top, const QColor &colour,
                    const VerticalStyle &style)
{
    const double em = emMm(engine);
    double y = top;
    for (const Cell &cell : cells(text, style)) {
        const double length = cellLength(engine, cell);
        const QSizeF size = engine.textSize(cell.text);
        switch (cell.kind) {
        case Cell::Kind::Turned:
            // Turning swaps the sides: the text's height now lies across the column and is centred
            // on centreX. The offset along the column is zero unless the half-em minimum made the
            // cell longer than its text.
            engine.drawTurnedText(QPointF(centreX - size.height() / 2, y + (length - size.width()) / 2), cell.text,
                                  colour);
            break;
        case Cell::Kind::Stop:
            // Drawn upright the mark sits low on the left; in a column it belongs high on the right.
            engine.drawText(QPointF(centreX - size.width() / 2 + em * 0.55, y + (em - size.height()) / 2 - em * 0.55),
                            cell.text, colour);
            break;
        case Cell::Kind::Small:
            engine.drawText(QPointF(centreX - size.width() / 2 + em * 0.1, y + (em - size.height()) / 2 - em * 0.1),
                            cell.text, colour);
            break;
        case Cell::Kind::Across: {
            // Two digits side by side in the place of one character: narrower when they would not fit.
            PrintFont font = engine.font();
            const PrintFont kept = font;
            if (size.width() > em) {
                // Scales the size by the excess width: at 10 pt, digits 4.2 mm wide in a place of
                // 3.53 mm are drawn at about 8.4 pt. The text is then measured again, so that it
                // is centred by its reduced size.
                font.size = font.size * em / size.width();
                engine.setFont(font);
            }
            const QSizeF across = engine.textSize(cell.text);
            engine.drawText(QPointF(centreX - across.width() / 2, y + (em - across.height()) / 2), cell.text, colour);
            // The following cells are measured in the engine's current font, so a reduced size
            // left in place would shorten the rest of the column and reach the caller.
            engine.setFont(kept);
            break;
        }
        case Cell::Kind::Upright:
            engine.drawText(QPointF(centreX - size.width() / 2, y + (em - size.height()) / 2), cell.text, colour);
            break;
        }
        y += length;
    }
    return y;
}

} // namespace print
