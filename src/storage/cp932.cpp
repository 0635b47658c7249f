#include "cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace storage::cp932 {
namespace {

// ICU's "Shift_JIS" table is the Windows one (NEC and IBM extensions, U+FF5E at 0x8160).
constexpr const char *codecName = "Shift_JIS";

// ASCII and half-width katakana take one byte each.
bool isSingleByte(char16_t c)
{
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

// Bytes of one code point (given as its UTF-16 units); 0 when the code page has no place for it.
qsizetype encodedSize(QStringView unit)
{
    const char16_t c = unit.front().unicode();
    if (unit.size() == 1 && isSingleByte(c))
        return 1;
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(unit);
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

QByteArray encode(QStringView text)
{
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // Some character has no place in the code page: convert piece by piece and put "?" in its place.
    bytes.clear();
    forEachCodePoint(text, [&](QStringView cp) {
        QStringEncoder one(codecName, QStringEncoder::Flag::Stateless);
        const QByteArray b = one.encode(cp);
        bytes += one.hasError() ? QByteArray("?") : b;
        return true;
    });
    return bytes;
}

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(codecName, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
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
    QStringEncoder encoder(codecName, QStringEncoder::Flag::Stateless);
    encoder.encode(text);
    return !encoder.hasError();
}

} // namespace storage::cp932
