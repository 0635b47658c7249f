#pragma once

#include "engine.h"

#include <QString>

// Japanese vertical type (縦書き) on a print engine: characters top to bottom in a column, the marks that
// lie along the line (the long vowel mark, dashes, the wave dash, the ellipsis, brackets) turned a quarter
// so that they run with the column, the comma and full stop in the upper right of their place, small kana
// moved up and right as vertical type sets them, Latin letters turned with the column or upright, and a
// number of two digits optionally side by side in one place (縦中横). The installed fonts have no vertical
// presentation forms, and Qt cannot switch a font's vertical feature, so the turned marks are the glyphs
// themselves drawn turned.
namespace print {

struct VerticalStyle
{
    bool latinUpright = false;    // Latin letters one by one, upright (false: a word turned as a whole)
    bool twoDigitsAcross = false; // a number of exactly two digits side by side (縦中横)
};

// The numbers of an address as kanji numerals: every digit (half- or full-width) becomes 〇一二三四五六七八九,
// or, withTen, a number from 10 to 99 is written with 十 (十, 十二, 二十, 二十三); a hyphen between two
// numbers becomes "－", which vertical type turns into a vertical bar.
QString kanjiNumerals(const QString &text, bool withTen);

// The length of `text` as a column in the engine's current font, mm.
double verticalLength(PrintEngine &engine, const QString &text, const VerticalStyle &style);

// Draws `text` as a column whose centre line is at x = centreX, from y = top downwards, in the engine's
// current font. Returns the column's bottom.
double drawVertical(PrintEngine &engine, const QString &text, double centreX, double top, const QColor &colour,
                    const VerticalStyle &style);

} // namespace print
