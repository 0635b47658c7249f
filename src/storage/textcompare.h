#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// How the engine compares texts.
//
// Order: the Japanese collation (QCollator, Japanese locale): digits, Latin letters, kana in
// gojūon order with hiragana, katakana and half-width katakana of one reading side by side, then
// kanji. Texts the collator calls equal (for example "ア" and "ｱ", "a" and "Ａ") are ordered by their
// UTF-16 code units, so that sorting is total and the same on every run.
//
// Equality in query conditions ("=", "<>", LIKE): a text equals another when both fold to the same
// text; folding ignores width (full-width and half-width forms, half-width voiced kana), kana type
// (hiragana and katakana) and letter case, as Jet's Japanese comparison does. Voicing marks do count:
// "か" and "が" differ. Range comparisons (">=", "<=", BETWEEN) follow the collation order above.
namespace storage::text {

// NFKC, katakana to hiragana, case folding.
QString fold(QStringView text);

// Negative, zero or positive; zero only for identical texts.
int compareJapanese(QStringView a, QStringView b);

// Sorts texts in the order of compareJapanese, ascending or descending; each text's collation key is made
// once, so long lists sort quickly.
void sortJapanese(QStringList &texts, Qt::SortOrder order = Qt::AscendingOrder);

// Jet LIKE pattern: "*" any run of characters, "?" one character, "#" one digit, "[abc]", "[a-z]",
// "[!abc]" one character of (not of) a set; "[*]", "[?]", "[#]", "[[]" match themselves. Compared
// after folding both sides.
class LikePattern
{
public:
    explicit LikePattern(QStringView pattern);
    bool matches(QStringView value) const;

private:
    struct Token
    {
        enum Kind { Char, AnyRun, AnyOne, Digit, Set } kind = Char;
        QChar ch;
        QString members;                   // Set: single characters
        QList<QPair<QChar, QChar>> ranges; // Set: inclusive ranges
        bool negated = false;
        bool accepts(QChar c) const;
    };
    QList<Token> m_tokens;
    bool matchFrom(qsizetype token, QStringView value) const;
};

} // namespace storage::text
