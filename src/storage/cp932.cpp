#include "cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>

namespace storage::cp932 {
namespace {

// ICU's "Shift_JIS" table is the Windows one (NEC and IBM extensions, U+FF5E at 0x8160).
constexpr const char *codecName = "Shift_JIS";

// The characters ICU's table has no place for, and the character of the table that Windows writes for
// each (the same bytes Python's cp932 writes).
constexpr std::pair<char16_t, char16_t> kLookAlikes[] = {
    {0x00A2, 0xFFE0}, // ¢ → ￠ 0x8191
    {0x00A3, 0xFFE1}, // £ → ￡ 0x8192
    {0x00AC, 0xFFE2}, // ¬ → ￢ 0x81CA
    {0x2016, 0x2225}, // ‖ → ∥ 0x8161
    {0x2212, 0xFF0D}, // − → － 0x817C
    {0x301C, 0xFF5E}, // 〜 → ～ 0x8160
};

char16_t windowsForm(char16_t c)
{
    for (const auto &[from, to] : kLookAlikes)
        if (c == from)
            return to;
    return c;
}

bool hasLookAlike(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return windowsForm(c.unicode()) != c.unicode(); });
}

QString withWindowsForms(QStringView text)
{
    QString mapped = text.toString();
    for (QChar &c : mapped)
        c = QChar(windowsForm(c.unicode()));
    return mapped;
}

// ASCII and half-width katakana take one byte each.
bool isSingleByte(char16_t c)
{
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

bool isOneCodePoint(QStringView text)
{
    return text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
}

// Appends the bytes of text; a code point without a place becomes "?" and is counted. ICU tells only that
// something failed, not where, so a failing piece is halved until the failing code points stand alone:
// a text with a few such characters is converted about three times over, not character by character.
void encodeInto(QStringView text, QByteArray &out, qsizetype &unmappable)
{
    if (text.isEmpty())
        return;
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError()) {
        out += bytes;
        return;
    }
    if (isOneCodePoint(text)) {
        out += '?';
        ++unmappable;
        return;
    }
    qsizetype half = text.size() / 2;
    if (text[half].isLowSurrogate() && text[half - 1].isHighSurrogate())
        ++half;
    encodeInto(text.first(half), out, unmappable);
    encodeInto(text.sliced(half), out, unmappable);
}

// Bytes of one code point (given as its UTF-16 units); 0 when the code page has no place for it.
qsizetype encodedSize(QStringView unit)
{
    const char16_t c = unit.front().unicode();
    if (unit.size() == 1 && isSingleByte(c))
        return 1;
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(unit.size() == 1 ? QString(QChar(windowsForm(c))) : unit.toString());
    return encoder.hasError() ? 0 : bytes.size();
}

// Calls f(codePoint as UTF-16 view) for every code point of text.
template<typename F>
void forEachCodePoint(QStringView text, F &&f)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        if (!f(text.mid(i, n)))
            return;
        i += n;
    }
}

} // namespace

QByteArray encode(QStringView text, qsizetype *unmappable)
{
    if (unmappable)
        *unmappable = 0;
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // A look-alike or a character without a place: only such a text takes the longer way.
    const QString mapped = hasLookAlike(text) ? withWindowsForms(text) : text.toString();
    qsizetype missing = 0;
    bytes.clear();
    bytes.reserve(mapped.size() * 2);
    encodeInto(mapped, bytes, missing);
    if (unmappable)
        *unmappable = missing;
    return bytes;
}

QString decode(QByteArrayView bytes, bool *invalid)
{
    QStringDecoder decoder(codecName, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (invalid)
        *invalid = decoder.hasError();
    return text;
}

qsizetype byteLength(QStringView text)
{
    return encode(text).size();
}

QString truncateToBytes(QStringView text, qsizetype maxBytes)
{
    // No character takes more than two bytes, a pair of surrogates included.
    if (text.size() * 2 <= maxBytes)
        return text.toString();
    // When the whole text converts, every character other than ASCII and half-width katakana takes two
    // bytes; only a text with unconvertible characters needs asking character by character.
    const bool whole = canEncode(text);
    qsizetype used = 0;
    qsizetype end = 0;
    forEachCodePoint(text, [&](QStringView cp) {
        const char16_t c = cp.front().unicode();
        const bool single = cp.size() == 1 && isSingleByte(c);
        const qsizetype n = single ? 1 : whole ? 2 : qMax<qsizetype>(encodedSize(cp), 1);
        if (used + n > maxBytes)
            return false;
        used += n;
        end += cp.size();
        return true;
    });
    return text.first(end).toString();
}

bool canEncode(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return isSingleByte(c.unicode()); }))
        return true;
    // encode() converts only when its result is taken.
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return true;
    if (!hasLookAlike(text))
        return false;
    QStringEncoder mapped(codecName, QStringEncoder::Flag::Stateless);
    const QByteArray mappedBytes = mapped.encode(withWindowsForms(text));
    return !mapped.hasError();
}

} // namespace storage::cp932
