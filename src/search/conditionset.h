#pragma once

#include "storage/config.h"
#include "storage/customer.h"

#include <QString>
#include <QStringList>

#include <array>

// The conditions of a condition search and the query they make. Everything here is a pure function of
// its arguments: the condition window writes the rows, the owner of the search (conditionsearch.h) keeps
// the confirmed set and runs the query.
namespace search {

// The items a condition can name, by code: 1..36 the string items, 37..48 the numbers, 49..60 the dates,
// 61..72 the checks, 73 the memo, 74 the update date, 75 the history row count, 76 the history number
// total, 77..80 the history string columns (all rows at once), 81 the extended strings (all rows at once).
inline constexpr int kConditionItems = 81;
inline constexpr int kConditionRows = 16;

enum class ConditionKind { None, Text, Number, Date, Check };

// The kind of an item code; None for 0 and any code outside 1..81.
ConditionKind conditionKind(int itemCode);
// The bracketed field of TblCst ("[qStr01]", "[qOboe]", "[qClpAahS01]"); empty for an unknown code.
QString conditionField(int itemCode);
// The name the item choice lists for a code (trailing spaces removed): the class's headings, "覚書",
// "更新日", "履歴行数", "履歴数値合計", the history string headings followed by "一括", "拡張文字一括".
QString conditionItemName(const storage::ItemDefinitions &items, int itemCode);
// The 81 names in code order.
QStringList conditionItemNames(const storage::ItemDefinitions &items);

// What the editor writes into a row: the description and the two values.
struct ConditionValues
{
    QString description;
    QString value1;
    QString value2;
    bool operator==(const ConditionValues &) const = default;
};

// Text: "「text」を含む文字列" with the text as value 1; all empty for an empty text.
ConditionValues textCondition(const QString &text);
// Numbers as the editor's cells show them ("1,234.5"); an empty cell counts as 0, the values are plain
// numbers (sign, digits, point) and a lower bound above the upper one is exchanged with it.
ConditionValues numberCondition(const QString &lower, const QString &upper);
// Dates as date texts ("2024/05/01"); a text that is no date counts as empty. The values are yyyymmdd; a
// from later than to is exchanged with it. Neither date: all empty.
ConditionValues dateCondition(const QString &from, const QString &to);
ConditionValues checkCondition(bool checked);

struct ConditionRow
{
    int itemCode = 0; // 0: no item
    QString itemName;
    QString description;
    QString value1;
    QString value2;
    // A row counts when it names an item and has a description.
    bool isSet() const { return itemCode != 0 && !description.isEmpty(); }
    bool operator==(const ConditionRow &) const = default;
};

enum class Combine { And, Or };

struct ConditionSet
{
    Combine combine = Combine::And;
    int activeCount = 0; // 0: no condition search is set
    std::array<ConditionRow, kConditionRows> rows;
    QString snapshot; // the condition window's grid as one block text, to reopen it as it was confirmed
    bool operator==(const ConditionSet &) const = default;

    int setRowCount() const;
};

// The pattern value 1 makes inside a LIKE: every "[", "]", "?", "#" and "*" enclosed in brackets so that
// it matches itself, every apostrophe doubled so that the value stays inside the quotes.
QString escapedLikeText(const QString &text);
// The pattern a text row compares with, as the engine reads it from the query: "*" + the text with its
// pattern characters enclosed in brackets + "*".
QString containsPattern(const QString &text);
// The clause of one set row ("[qStr01]LIKE'*abc*'", "[dNum01] BETWEEN 1 AND 5", "[lDte01]>=20240101",
// "[iChk01]=1"); empty for a row that is not set.
QString conditionClause(const ConditionRow &row);
// SELECT [qIdu] FROM TblCst WHERE <the set rows' clauses joined by AND or OR> ORDER BY [qIdu]. Empty when
// no row is set.
QString conditionQuery(const ConditionSet &set);

// Whether a record as stored (the typed fields a save wrote) satisfies the set, by the same rules as the
// query: texts by the engine's LIKE pattern (textcompare.h), numbers and dates by value, both bounds
// included, checks by value. False when no row is set.
bool recordMatches(const ConditionSet &set, const storage::CustomerRecord &record);

} // namespace search
