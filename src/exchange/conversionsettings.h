#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The previous version's local settings file "mlx20.pub": one fixed record, little-endian, no padding.
// Texts are 16 bytes of code page 932, padded with spaces (or NUL); yes/no values are Integers, −1 yes and
// 0 no (any value but 0 reads as yes); decimal places are Longs holding the number of places 0..4 (any
// other value reads as 0). The values follow each other in this order:
//
//   offset  size  value
//        0     4  Long     list frozen columns
//        4     4  Long     jump step
//        8     2  Integer  add the prefecture name (postal code to address)
//       10   384  16 × 24  headings of text items 1..24
//      394   192  16 × 12  headings of number items 1..12
//      586   192  16 × 12  headings of date items 1..12
//      778   192  16 × 12  headings of check items 1..12
//      970   128  16 × 8   headings of the history columns 1..8
//     1098    48  Int × 24 input mode (kanji input on) of text items 1..24
//     1146     8  Int × 4  input mode of history strings 1..4 (history columns 4..7)
//     1154    40  Int × 20 input mode of the extended strings, rows 1..20
//     1194    24  Int × 12 thousands separators of number items 1..12
//     1218     2  Integer  thousands separators of the history numbers
//     1220    40  Int × 20 thousands separators of the extended numbers, rows 1..20
//     1260    48  Long× 12 decimal places of number items 1..12
//     1308     4  Long     decimal places of the history numbers
//     1312    80  Long× 20 decimal places of the extended numbers, rows 1..20
//     1392  1280  16 × 80  extended headings: string column rows 1..20, then the number, date and check
//                          columns, 20 rows each
//
// 2672 bytes in all. A file of any other size is not this record and is refused.
namespace exchange {

inline constexpr int kPreviousSettingsSize = 2672;
inline constexpr int kPreviousHeadingBytes = 16;
inline constexpr int kPreviousStringItems = 24;
inline constexpr int kPreviousExtendedRows = 20;

struct PreviousSettings
{
    qint32 frozenColumns = 0;
    qint32 jumpStep = 0;
    bool addPrefecture = false;
    std::array<QString, kPreviousStringItems> stringHeadings;
    std::array<QString, 12> numberHeadings;
    std::array<QString, 12> dateHeadings;
    std::array<QString, 12> checkHeadings;
    std::array<QString, 8> historyHeadings;
    std::array<bool, kPreviousStringItems> stringIme{};
    std::array<bool, 4> historyIme{};
    std::array<bool, kPreviousExtendedRows> extendedIme{};
    std::array<bool, 12> numberSeparators{};
    bool historySeparators = false;
    std::array<bool, kPreviousExtendedRows> extendedSeparators{};
    std::array<int, 12> numberDecimals{}; // places 0..4
    int historyDecimals = 0;
    std::array<int, kPreviousExtendedRows> extendedDecimals{};
    std::array<std::array<QString, kPreviousExtendedRows>, 4> extendedHeadings; // [column][row]

    bool operator==(const PreviousSettings &) const = default;
};

// Reads the record; false (and settings untouched) when the bytes are not exactly one record.
bool decodePreviousSettings(const QByteArray &bytes, PreviousSettings &settings);
// The record's bytes (texts cut to 16 bytes at a character boundary). Used to make test files.
QByteArray encodePreviousSettings(const PreviousSettings &settings);

} // namespace exchange
