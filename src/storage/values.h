#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The stored forms of the four item kinds (string, number, date, check), their display texts, the
// packed clip text of cell blocks and the record identifiers. Pure functions: bad input gives the empty
// or zero result named below, never an error.
namespace storage {

class Cursor;

// Dates are stored as yyyymmdd numbers within this range.
inline constexpr int kFirstDate = 19000101;
inline constexpr int kLastDate = 20991231;
// Cells that only show a date (the update date) reach one year further.
inline constexpr int kLastDisplayDate = 21001231;

// The yyyymmdd number of a calendar date (no range check) and back; a number that is not a calendar
// date gives an invalid QDate.
int storedDateOf(const QDate &date);
QDate dateOfStored(int stored);
// Today (platform::today()) as yyyymmdd.
int storedToday();

// Stored date (yyyymmdd) of a text, or 0. Accepts "now" (any case, trailing spaces ignored), every form
// formatDate produces, y/m/d with "/", "-" or "." (full-width digits and separators too), yyyymmdd without
// separators, y年m月d日, m/d and m月d日 in the current year, and Japanese era dates: 令和/平成/昭和/大正/
// 明治 or R/H/S/T/M with a year ("元" for the first year), e.g. "平成16年5月1日", "H16/5/1",
// "令和元年5月1日". An era year is counted from the era's first year without checking the era's end
// (H31/5/1 is 2019/05/01). Dates that do not exist or lie outside 1900..2099 give 0.
int parseDate(const QString &text);

// Display text of a stored date; -1 means today. Form 2 "2004年05月01日", 3 "2004年5月1日",
// 4 "2004年 5月 1日" (month and day right-aligned in two places), 5 "2004年 5月 1日" (one space before
// month and day), 1 and any other "2004/05/01". Values outside 19000101..20991231, and values that are
// not a calendar date, give "".
QString formatDate(int stored, int form = 1);

// A stored date in Japanese era notation, the era counted from its first day: "大正元年7月30日",
// "平成16年5月1日". parseDate reads it back. Values outside the stored range give "".
QString formatEraDate(int stored);

struct NumberFormat
{
    int decimals = 0;          // 0..4
    int maxIntegerDigits = 14; // 1..14
    bool thousands = false;    // "#,##0" grouping of the integer part
    bool dropSign = false;
    int fieldWidth = 0; // 0 = none; sign + integer part padded on the left with spaces
    int maxLength = 0;  // 0 = none
    bool blankWhenZero = false;
    int rounding = 0; // below 0 truncate, 0 carry at 5, above 0 carry at 1
};

// Display text of a number typed as free text (see NumberFormat). A text without digits, too many
// integer digits or an overflowing width gives the zero text ("0", "0.00", ...), "" when blankWhenZero.
QString formatNumber(const QString &text, const NumberFormat &format);

// The number format the screens use for a number item.
NumberFormat screenNumberFormat(int decimals, bool thousands);

struct NormalizedNumber
{
    QString text;          // sign + integer digits + point + fraction digits; "" without any digit
    QString sign;          // "-" or ""
    QString integerDigits; // as found (not grouped); "0" when the text starts at the point
    QString fractionDigits;
};

// Cleans free text into a number text: digits before the first "." are the integer part, digits after
// it the fraction, every other character is dropped. Full-width digits, "．" and "－" count like their
// ASCII forms.
NormalizedNumber normalizeNumberText(const QString &text, bool thousands = false, int maxLength = 0);

// Number cell texts added without binary rounding: the value of a text ("1,234.5", "-42", full-width digits
// too) in ten-thousandths (12345000). More than four decimals round half away from zero. An empty text, one
// that is not a number, and one beyond the number cells' range (more than ten integer digits) count 0, so
// that a sum of any number of cells fits.
qint64 numberTextUnits(const QString &text);
// The plain decimal text of an amount in ten-thousandths, four places: "-1234.5000".
QString unitsText(qint64 units);

// Value of a text as the type of a letter (case-insensitive): "i" qint16, "l" qint32, "c" currency
// (a double rounded to four places, within the currency range), "s" float, any other double. A text that
// is not numeric, or whose value does not fit, gives 0 of that type. Thousands separators, a sign, a
// decimal point and surrounding spaces are allowed; integers round halves to the even neighbour.
QVariant toTypedValue(const QString &typeLetter, const QString &text);

// Remove leading / trailing U+0020 and U+3000.
QString trimSpacesLeft(const QString &text);
QString trimSpacesRight(const QString &text);

// The packed form of a block of cell texts: TAB between the cells of a row, CR LF after every row.
enum class ClipForm { Row, Column, Grid };

struct ClipCells
{
    QStringList cells; // cells[0] is cell 1; always cellCount entries
    int used = 0;      // number of cells the text fills
};

// Splits a clip text into cellCount cells. Row: TAB separates, the first CR or LF ends. Column: CR
// separates, LF is skipped, the first TAB ends. Grid with `columns` columns: TAB goes to the next cell,
// CR to the first cell of the next row (row r, column c is cell (r-1)*columns + c), LF is skipped; a row
// ended by CR counts as full width. Reading stops where the next cell would lie beyond cellCount.
ClipCells splitClip(const QString &clip, ClipForm form, int cellCount, int columns = 1);

// Column: every cell followed by CR LF. Row (and Grid): the cells separated by TAB, then one CR LF.
QString joinClip(const QStringList &cells, ClipForm form);

// A new 12-digit record identifier for the table of an open table cursor: days since 1900/01/01 (5
// digits), seconds since midnight (5 digits) and the first suffix 00..99 not yet present in the primary
// index. The time comes from platform::now(). Gives "" when the index cannot be selected or searched, or
// when all 100 suffixes stay taken for longer than a few seconds.
QString newRecordId(Cursor &table, const QString &primaryIndexName);

} // namespace storage
