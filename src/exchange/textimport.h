#pragma once

#include "storage/config.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/result.h"

#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The columns of the text import and export: which field of a line goes to which item, and the cell texts
// the fields become. Imported values take the form a cell of their item holds, as if pasted into it:
// a text longer than its cell (40 bytes in code page 932) is cut after the last whole character that fits
// and counted; a number takes the item's decimal places and separators; a date becomes yyyy/mm/dd; a check
// "1" or "0".
namespace exchange {

// Per basic item number 1..72 whether its column is in the file.
using ItemSelection = std::array<bool, storage::kBasicItems>;

// The options the text import and export remember between runs.
struct TextExchangeOptions
{
    QString fileName;
    int delimiter = 1; // 1 ",", 2 ";", 3 TAB
    int qualifier = 3; // 1 the double quote, 2 the single quote, 3 none
    int encoding = 1;  // 1 code page 932, 2 UTF-8
    ItemSelection items = allItems();

    static ItemSelection allItems()
    {
        ItemSelection all;
        all.fill(true);
        return all;
    }
};

inline constexpr int kCellTextBytes = 40;
inline constexpr int kHistoryFields = 7; // check, date, text 1..4, number
inline constexpr int kMasterEntryBytes = 80;

// What an import did to the values it read so that they fit their cells, for the success message.
struct ValueAdjustments
{
    int cut = 0;        // texts cut to their cell's length
    int lineBreaks = 0; // texts whose line breaks (from a quoted field of the file) became spaces
    bool operator==(const ValueAdjustments &) const = default;
};

// The cell text of an imported text: each line break (CR LF, CR or LF) becomes one space and a TAB a
// space (a cell holds neither), then it is cut to maxBytes of code page 932. cut (when given) is set when
// something was cut off, lineBreaks when there was a line break.
QString importedText(const QString &field, int maxBytes, bool *cut = nullptr, bool *lineBreaks = nullptr);
// A number: empty for 0 or no number (also beyond the cells' range); otherwise in the cell's form.
QString importedNumber(const QString &field, int decimals, bool separators);
// A date: yyyy/mm/dd of any date text the program reads (1900..2099), else empty.
QString importedDate(const QString &field);
// A check: "1" stays "1", anything else is "0".
QString importedCheck(const QString &field);

// The 72 basic cell texts of one line: the fields go in order to the selected items (text, number, date,
// check items); items whose field lies beyond fieldCount, and unselected items, stay empty. adjusted (when
// given) counts the texts that were cut or had line breaks.
QStringList basicCellsOfLine(const QStringList &fields, int fieldCount, const ItemSelection &selection,
                             const storage::ItemDefinitions &items, ValueAdjustments *adjusted = nullptr);

// A new customer record (without identifier) that holds the 72 basic cell texts, dated today.
storage::CustomerRecord customerOfCells(const QStringList &cells);
// The same from a new record made beforehand (newCustomerRecord), so that many lines take one date.
storage::CustomerRecord customerOfCells(const QStringList &cells, storage::CustomerRecord blank);

struct CustomerImport
{
    QList<storage::CustomerListEntry> added; // the new customer files, in file order, every one Unmarked
    ValueAdjustments adjusted;
};

// Adds one customer file per line to the group of the data folder in one transaction: all lines are stored or none. The
// identifiers follow on from the current time without waiting for the clock. On failure, with the engine's
// description, nothing is stored and result holds nothing.
storage::Result importCustomerLines(const storage::DataFolder &data, int group, const QList<QStringList> &lines,
                                    int fieldCount, const ItemSelection &selection, CustomerImport &result,
                                    const platform::ProgressCallback &progress = {});

// One export line of a customer list line: the selected items in item order; texts as stored, numbers with
// the item's decimal places and no separators (empty stays empty), dates yyyy/mm/dd, checks "1" or "0".
QStringList exportFieldsOfListLine(const QString &listLine, const ItemSelection &selection,
                                   const storage::ItemDefinitions &items);

// The seven history cells of an import line (check, date, text 1..4, number) in the history screen's
// form; adjusted as above.
QStringList historyCellsOfLine(const QStringList &fields, const storage::ItemDefinitions &items,
                               ValueAdjustments *adjusted = nullptr);
// The seven export fields of a history row given as its cells (check, date, text 1..4, number).
QStringList historyExportFields(const QStringList &cells, const storage::ItemDefinitions &items);

} // namespace exchange
