#pragma once

#include "capacity.h"

#include <QString>
#include <QStringList>

#include <array>

// Classes, groups and the item definitions of each class, held in memory for the whole run.
// Basic item numbers address the 72 items of a customer record: 1..36 strings, 37..48 numbers,
// 49..60 dates, 61..72 checks.
namespace storage {

inline constexpr int kClasses = kLimits.maxClasses;
inline constexpr int kGroups = kLimits.maxGroups;
inline constexpr int kStringItems = 36;
inline constexpr int kNumberItems = 12;
inline constexpr int kDateItems = 12;
inline constexpr int kCheckItems = 12;
inline constexpr int kBasicItems = 72;
inline constexpr int kHistoryHeadings = 8;
inline constexpr int kDefaultExtendedLines = 90; // lines of the extended lists in a new data folder

enum class ItemKind { None, String, Number, Date, Check };

// The kind of a basic item number and its position within that kind (1-based).
struct ItemSlot
{
    ItemKind kind = ItemKind::None;
    int index = 0;
};
ItemSlot itemSlot(int basicItem);
// The basic item number of a position within a kind (the inverse of itemSlot); 0 for no such item.
int basicItemNumber(ItemKind kind, int index);
// The number of items of a kind.
int itemCount(ItemKind kind);

// The columns of the customer list, which are also the codes of the list sort keys: 1 the creation order
// (the record identifier), 2..73 the basic items 1..72, 74 the update date, 75 the history rows in use,
// 76 the history total.
inline constexpr int kListColumns = 76;
enum class ListColumnKind { None, CreationOrder, Item, UpdateDate, HistoryRows, HistoryTotal };
struct ListColumn
{
    ListColumnKind kind = ListColumnKind::None;
    int basicItem = 0; // for Item: 1..72
    ItemSlot item;     // for Item: its kind and position
};
ListColumn listColumn(int column);
// The list column of a basic item number.
constexpr int listColumnOfItem(int basicItem)
{
    return basicItem + 1;
}

// "１０" for 10: each decimal digit in its full-width form.
QString fullWidthDigits(int value);

struct ClassInfo
{
    int number = 0;
    QString name; // at most 40 bytes in CP932
    bool operator==(const ClassInfo &) const = default;
};

struct GroupInfo
{
    int classNumber = 1;
    int number = 0;
    QString name; // at most 40 bytes in CP932; the file path follows from the number (databasePath)
    bool operator==(const GroupInfo &) const = default;
};

struct ItemDefinitions
{
    int classNumber = 0;
    std::array<QString, kStringItems> stringHeadings;
    std::array<QString, kNumberItems> numberHeadings;
    std::array<QString, kDateItems> dateHeadings;
    std::array<QString, kCheckItems> checkHeadings;
    // History columns: 1 check, 2 date, 3 calendar button, 4..7 strings, 8 number.
    std::array<QString, kHistoryHeadings> historyHeadings;
    // Extended rows, one column clip text per column: 1 string, 2 number, 3 date, 4 check.
    std::array<QString, 4> extendedHeadings;
    std::array<bool, kStringItems> stringIme{};
    std::array<bool, 4> historyIme{}; // history columns 4..7
    QString extendedIme;              // column clip text: "1" when the row's string is edited with IME on
    std::array<bool, kNumberItems> numberSeparators{};
    bool historySeparators = true;
    QString extendedSeparators;                     // column clip text of "1"/"0"
    std::array<int, kNumberItems> numberDecimals{}; // decimal places codes 1..5 (0..4 places)
    int historyDecimals = 1;
    QString extendedDecimals;            // column clip text of "小数桁０".."小数桁４"
    std::array<bool, 3> extendedShown{}; // number, date and check columns of the extended screen
    int uniqueItem = 0;                  // 0 none, 1..60
    int zipItem = 3;
    int addressItem = 4;
    std::array<int, 3> honorificItems{6, 7, 8};
    int mailItem = 13;
    int urlItem = 14;
    int scheduleItem = 3;
    QString extra; // reserved, always written empty

    bool operator==(const ItemDefinitions &) const = default;

    // Heading of a basic item 1..72; empty for numbers outside that range.
    QString heading(int basicItem) const;
    // Line `row` (1-based) of an extended column list; a missing line reads as empty.
    static QString clipLine(const QString &columnClip, int row);
};

ItemDefinitions defaultItemDefinitions(int classNumber);

// Everything of this kind that the program holds in memory.
struct Configuration
{
    std::array<ClassInfo, kClasses> classes;
    std::array<GroupInfo, kGroups> groups;
    std::array<ItemDefinitions, kClasses> items;
    bool operator==(const Configuration &) const = default;

    const ClassInfo &classInfo(int number) const { return classes.at(number - 1); }
    const GroupInfo &group(int number) const { return groups.at(number - 1); }
    const ItemDefinitions &itemsOfClass(int number) const { return items.at(number - 1); }
    const ItemDefinitions &itemsOfGroup(int groupNumber) const { return itemsOfClass(group(groupNumber).classNumber); }
};

// The configuration of a new data folder.
Configuration defaultConfiguration();

} // namespace storage
