#pragma once

#include "capacity.h"
#include "conditionmark.h"
#include "config.h"

#include <QString>
#include <QStringList>
#include <array>

// One customer file: a row of TblCst in the database file of its group.
//
// Every record is stored twice over: as typed fields (qStr01.., dNum01.., lDte01.., iChk01.., lDteUpd,
// lAahRowS, dAahSum) that queries search and sort on, and as the texts the screens show (the list line
// qClpAas and the packed column texts) from which the list and the input screens fill themselves without
// converting anything. The texts are the record's own form: deriveCustomerFields() computes the typed
// fields and the list line from them, so that both are always written from the same values.
namespace storage {

inline constexpr int kMaxCustomersPerGroup = kLimits.maxCustomersPerGroup;
inline constexpr int kHistoryRows = kLimits.maxHistoryRows;
inline constexpr int kExtendedRows = kLimits.maxExtendedRows;
inline constexpr int kImageRows = 3;
inline constexpr int kHistoryStringColumns = 4;
inline constexpr int kListLineCells = 75; // 72 basic items, update date, history rows, history total

// Cell texts inside the packed fields and the list line: a string as entered; a number with the item's
// decimal places (and separators when its flag is on), empty for an empty cell; a date as "2004/05/01",
// empty for none; a check "1" when checked, "0" or empty when not. A column text holds one line per screen
// row (CR LF after each); an empty column text means that every row is empty.
struct CustomerRecord
{
    QString qIdu;    // record identifier, 12 digits
    QString qClpAas; // list line: one row of 75 cells followed by CR LF

    // Typed basic items, derived from the column texts below.
    std::array<QString, kStringItems> qStr;  // qStr01..qStr36
    std::array<double, kNumberItems> dNum{}; // dNum01..dNum12: 0 for an empty or non-numeric cell
    std::array<int, kDateItems> lDte{};      // lDte01..lDte12: yyyymmdd, 0 for none
    std::array<qint16, kCheckItems> iChk{};  // iChk01..iChk12: 1 checked, else 0

    QString qOboe;      // memo of the basic input screen
    QString qClpAabStr; // 36 lines: the string items
    QString qClpAabNum; // 12 lines: the number items as cell texts
    QString qClpAabDte; // 12 lines: the date items as cell texts
    QString qClpAabChk; // 12 lines: the check items as cell texts
    QString qImg;       // path of the basic image file

    int lDteUpd = 0;    // date of the last save
    int lAahRowS = 0;   // history rows in use (last used row from the top), 0 when none
    double dAahSum = 0; // history total as shown under the history table

    // History columns, 300 lines each: check, date, the four strings, number.
    QString qClpAahChk;
    QString qClpAahDte;
    std::array<QString, kHistoryStringColumns> qClpAahS; // qClpAahS01..qClpAahS04
    QString qClpAahNum;

    std::array<QString, kImageRows> qClpAai; // qClpAai1..qClpAai3: one row of three image paths each

    // Extended rows, 20 lines each.
    QString qClpAaeStr;
    QString qClpAaeNum;
    QString qClpAaeDte;
    QString qClpAaeChk;

    QString qClpExtra; // reserved, always written empty
    QString qExtra;    // reserved, always written empty

    bool operator==(const CustomerRecord &) const = default;
};

// An entry of the customer list of the current group, in list order.
struct CustomerListEntry
{
    QString id; // qIdu
    ConditionMark mark = ConditionMark::Unmarked;
    QString listLine; // qClpAas
    bool operator==(const CustomerListEntry &) const = default;
};

// The 72 basic cell texts in basic item order (36 strings, 12 numbers, 12 dates, 12 checks), read from the
// four basic column texts.
QStringList basicCellTexts(const CustomerRecord &record);

// The last history row (1..300) whose check cell is "1" or whose date, string or number cell is not empty;
// 0 when there is none.
int usedHistoryRows(const CustomerRecord &record);

// The history total cell: the sum of the history number column, shown with the history column's decimal
// places (code 1..5) and separators.
QString historyTotalText(const QString &historyNumbers, int decimalsCode, bool separators);

// The list line of a record: the 72 basic cells, the update date, the used history rows as "#,##0" and the
// history total cell, separated by TAB and ended by CR LF.
QString buildListLine(const QStringList &basicCells, int updateDate, int historyRows, const QString &historyTotal);

// Computes every derived field from the record's texts: the typed basic items from the basic column texts,
// lAahRowS and dAahSum from the history columns (total formatted with the items' history number format),
// the list line with lDteUpd as the update date; the reserved fields become empty.
void deriveCustomerFields(CustomerRecord &record, const ItemDefinitions &items);
// The same for a record whose basic cell texts the caller holds (those its basic column texts were joined
// from, as a bulk addition makes them): the columns are not split again when they are exactly those cells,
// each followed by CR LF, with no tab or line break inside a cell; otherwise they are.
void deriveCustomerFields(CustomerRecord &record, const ItemDefinitions &items, const QStringList &basicCells);

// The field values of a new, empty record: the basic column texts hold as many empty lines as their grids
// have rows, every other text is empty, numbers 0, lDteUpd today, and the list line is 72 empty cells,
// today's date, "0" and "0".
CustomerRecord newCustomerRecord(const QString &id);

} // namespace storage
