#pragma once

#include "gridmodel.h"

#include <QString>

// What a cell can hold. One rule serves a value typed into a cell (judged when the cell is left), a value
// pasted into it and a value the program writes (Grid::setText, Grid::setClip: the calendar, the masters,
// the postal conversion, an import), so that no cell ever holds what the customer file cannot store.
namespace grid {

// How a value fared against a cell's rules, from best to worst.
enum class CellFit {
    Fits,     // taken as it is (numbers and dates in the cell's own form: "1234.5", "2004/01/05")
    Rounded,  // a number with more decimals than the cell shows: kept, and shown and saved rounded to them
    Cut,      // a text over the cell's CP932 byte limit: cut after the last whole character that fits
    Rejected, // not a value of the cell's kind, or outside its range: the cell does not take it
};

struct CellValue
{
    QString text; // what the cell stores; empty when rejected
    CellFit fit = CellFit::Fits;
};

// The text a cell of this style stores for a value, and how the value fared. An empty value fits every
// kind.
// - Text: no TAB, CR or LF (they would split the packed row texts); at most maxBytes CP932 bytes when the
//   cell has a limit (a full-width character counts 2).
// - Number: one number (a leading minus, digits, thousands separators before one point; full-width digits
//   and signs count as half-width) that, rounded to the cell's decimals, lies within minimum..maximum;
//   stored without separators.
// - Date: a calendar day within minDate..maxDate, stored as yyyy/mm/dd. Taken as year/month/day with a
//   four-digit year and "/", "-" or "." between, as yyyymmdd, as y年m月d日 or as an era date (H16/5/1,
//   平成16年5月1日, 令和元年5月1日); a text without its year (5/1) is no date.
// - Check: "1" or "0".
// - Combo: one of the cell's entries, exactly.
// - Button, picture and label cells take any text.
CellValue fitCellValue(const CellStyle &style, const QString &value);

// The stored date (yyyymmdd) of a date cell's text, year/month/day with a four-digit year; 0 when it is
// not a calendar day. No range of its own: each cell has its range (display cells reach 2100/12/31).
int cellDateValue(QStringView text);
// The cell text of a stored date: yyyy/mm/dd.
QString cellDateText(int value);

// Half-width forms of full-width digits, point, comma, minus and slash.
QString toHalfWidthNumberText(const QString &text);

// Half-width forms of the full-width ASCII letters, digits and signs (！ to ～) and of the ideographic
// space; every other character as it is.
QString toHalfWidthAscii(const QString &text);

// What the user's typing or pasting puts into a cell of this style, before the cell's rules judge it: a
// text cell of an item without kanji input takes full-width letters, digits and signs as half-width
// (a telephone number typed with the input method still on is stored as "0312345678"); every other cell,
// a text cell that is no item's among them (setImeOn never called), takes the text as it is.
QString typedCellText(const CellStyle &style, const QString &text);

} // namespace grid
