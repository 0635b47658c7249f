#pragma once

#include <QByteArray>
#include <QString>

// Code page 932 (Japanese Windows "Shift_JIS") for text files and for the byte limits of grid cells.
// A character that the code page cannot hold becomes "?", as the Windows conversion does, so every
// character of a text is one or two bytes: ASCII and half-width katakana one, everything else two.
namespace storage::cp932 {

QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// Bytes the text takes in code page 932.
qsizetype byteLength(QStringView text);

// The longest leading part of text that fits in maxBytes, never splitting a character.
QString truncateToBytes(QStringView text, qsizetype maxBytes);

// Whether every character of text has a place in code page 932.
bool canEncode(QStringView text);

} // namespace storage::cp932
