#pragma once

#include <QByteArray>
#include <QString>

// Code page 932 (Japanese Windows "Shift_JIS") for text files and for the byte limits of grid cells.
//
// Text typed on macOS or Linux, or read from UTF-8, holds a few characters where Windows has their
// full-width look-alikes: 〜 U+301C, − U+2212, ‖ U+2016, ¢ U+00A2, £ U+00A3, ¬ U+00AC. They are written
// as the code page's wave dash, minus, double vertical line, cent, pound and not sign (0x8160, 0x817C,
// 0x8161, 0x8191, 0x8192, 0x81CA), as Windows and Python's cp932 write them. A character that the code
// page really cannot hold (an emoji, 𠮷) becomes "?" and is counted, so every character of a text is one
// or two bytes: ASCII and half-width katakana one, everything else two.
namespace storage::cp932 {

// unmappable (when given) is set to the number of characters written as "?".
QByteArray encode(QStringView text, qsizetype *unmappable = nullptr);
// invalid (when given) is set when some bytes stand for no character of the code page (a lead byte
// without its second byte, a code without a character); those bytes are decoded as replacements.
QString decode(QByteArrayView bytes, bool *invalid = nullptr);

// Bytes the text takes in code page 932.
qsizetype byteLength(QStringView text);

// The longest leading part of text that fits in maxBytes, never splitting a character.
QString truncateToBytes(QStringView text, qsizetype maxBytes);

// Whether every character of text has a place in code page 932 (the look-alikes above have one).
bool canEncode(QStringView text);

} // namespace storage::cp932
