#include "textcompare.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace storage::text {

namespace {

QString foldByNormalization(QStringView text)
{
    QString t = text.toString().normalized(QString::NormalizationForm_KC);
    for (QChar &c : t) {
        const char16_t u = c.unicode();
        if (u >= 0x30A1 && u <= 0x30F6) // ァ..ヶ to ぁ..ゖ
            c = QChar(u - 0x60);
    }
    return t.toCaseFolded();
}

// The fold of single characters whose fold is one character and which never take part in a composition
// with a neighbour: ASCII, the ideographic space, kana and CJK punctuation (without the voicing and tone marks),
// the unified ideographs and the full- and half-width forms up to ﾝ (without the half-width voicing
// marks). A text made of these alone folds character by character to what normalization gives, at a
// fraction of its cost; 0 marks every other character.
class CharacterFolds
{
public:
    CharacterFolds() : m_folds(0x10000, 0)
    {
        const auto take = [this](char16_t first, char16_t last) {
            for (char32_t u = first; u <= last; ++u) {
                const QChar c{char16_t(u)};
                const QString f = foldByNormalization(QStringView(&c, 1));
                if (f.size() == 1)
                    m_folds[u] = f.front().unicode();
            }
        };
        take(0x0009, 0x000A);
        take(0x000D, 0x000D);
        take(0x0020, 0x007E);
        take(0x3000, 0x3029); // 302A..302F are combining tone marks
        take(0x3030, 0x3098);
        take(0x309D, 0x30FF);
        take(0x4E00, 0x9FFF);
        take(0xFF01, 0xFF9D);
    }
    char16_t fold(char16_t u) const { return m_folds[u]; }

private:
    std::vector<char16_t> m_folds;
};

} // namespace

QString fold(QStringView text)
{
    static const CharacterFolds folds;
    QString t(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(t.data());
    for (const QChar c : text) {
        const char16_t f = folds.fold(c.unicode());
        if (f == 0)
            return foldByNormalization(text);
        *out++ = f;
    }
    return t;
}

namespace {

// One collator for the whole program: the engine runs on the user-interface thread only.
const QCollator &japaneseCollator()
{
    static const QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    return collator;
}

} // namespace

void sortJapanese(QStringList &texts, Qt::SortOrder order)
{
    const QCollator &collator = japaneseCollator();
    struct Keyed
    {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        keyed.push_back({collator.sortKey(texts.at(i)), i});
    const auto less = [&](const Keyed &a, const Keyed &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : texts.at(a.index).compare(texts.at(b.index), Qt::CaseSensitive) < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(), less);
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) { return less(b, a); });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const Keyed &k : keyed)
        sorted.append(texts.at(k.index));
    texts = std::move(sorted);
}

int compareJapanese(QStringView a, QStringView b)
{
    const int c = japaneseCollator().compare(a, b);
    if (c != 0)
        return c;
    return a.compare(b, Qt::CaseSensitive);
}

bool LikePattern::Token::accepts(QChar c) const
{
    switch (kind) {
    case Char:
        return c == ch;
    case AnyOne:
        return true;
    case Digit:
        return c >= u'0' && c <= u'9';
    case Set: {
        bool in = members.contains(c);
        for (const auto &r : ranges)
            in = in || (c >= r.first && c <= r.second);
        return in != negated;
    }
    case AnyRun:
        break;
    }
    return false;
}

namespace {
// A single pattern character folded like the values; a character that folds to several (rare
// compatibility forms) keeps its first.
QChar foldChar(QChar c)
{
    const QString f = fold(QStringView(&c, 1));
    return f.isEmpty() ? c : f.front();
}
} // namespace

LikePattern::LikePattern(QStringView pattern)
{
    QString literal; // a run of plain characters, folded as a whole so that "ｶﾞ" folds to "が"
    auto flush = [&] {
        for (const QChar c : fold(literal)) {
            Token t;
            t.ch = c;
            m_tokens.append(t);
        }
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        Token t;
        if (c == u'*') {
            t.kind = Token::AnyRun;
        } else if (c == u'?') {
            t.kind = Token::AnyOne;
        } else if (c == u'#') {
            t.kind = Token::Digit;
        } else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 2 <= pattern.size() ? i + 2 : i + 1);
            if (close < 0) { // an unclosed bracket stands for itself
                literal += c;
                continue;
            }
            QStringView body = pattern.mid(i + 1, close - i - 1);
            i = close;
            t.kind = Token::Set;
            if (body.size() > 1 && body.front() == u'!') {
                t.negated = true;
                body = body.mid(1);
            }
            for (qsizetype k = 0; k < body.size(); ++k) {
                if (k + 2 < body.size() && body[k + 1] == u'-') {
                    t.ranges.append({foldChar(body[k]), foldChar(body[k + 2])});
                    k += 2;
                } else {
                    t.members += foldChar(body[k]);
                }
            }
            if (!t.negated && t.ranges.isEmpty() && t.members.size() == 1) {
                literal += body; // "[*]" and the like: a plain character, folded with its neighbours
                continue;
            }
        } else {
            literal += c;
            continue;
        }
        flush();
        m_tokens.append(t);
    }
    flush();
}

bool LikePattern::matches(QStringView value) const
{
    const QString folded = fold(value);
    return matchFrom(0, folded);
}

bool LikePattern::matchFrom(qsizetype token, QStringView value) const
{
    for (; token < m_tokens.size(); ++token) {
        const Token &t = m_tokens[token];
        if (t.kind == Token::AnyRun) {
            while (token + 1 < m_tokens.size() && m_tokens[token + 1].kind == Token::AnyRun)
                ++token;
            if (token + 1 == m_tokens.size())
                return true;
            for (qsizetype start = 0; start <= value.size(); ++start) {
                if (matchFrom(token + 1, value.mid(start)))
                    return true;
            }
            return false;
        }
        if (value.isEmpty() || !t.accepts(value.front()))
            return false;
        value = value.mid(1);
    }
    return value.isEmpty();
}

} // namespace storage::text
