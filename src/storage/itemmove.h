#pragma once

#include "config.h"
#include "datastore.h"
#include "result.h"

#include "platform/progress.h"

#include <QString>
#include <QStringList>

#include <array>

// Moving the basic items of a class between the slots of their kind. Customer records keep each item in
// a fixed slot (qStr01..qStr36 and so on), so a move rewrites the item definitions of the class and every
// customer record of every group of that class: the typed fields, the list line and the four packed basic
// column texts. It is one transaction over the common file and every group file (the group files attached
// to the connection of the common file, in the order of their numbers), so a failure anywhere leaves every
// file as it was.
namespace storage {

// Where each slot's item comes from: former[i] is the slot (1-based) whose item now stands in slot i + 1,
// per kind. A move is a permutation within each kind.
struct ItemMove
{
    std::array<int, kStringItems> strings{};
    std::array<int, kNumberItems> numbers{};
    std::array<int, kDateItems> dates{};
    std::array<int, kCheckItems> checks{};

    // Every item in its own slot.
    static ItemMove identity();
    bool isIdentity() const;
    // Whether every kind is a permutation of its slots.
    bool isValid() const;
    void setFormerSlot(ItemKind kind, int slot, int former);
    bool operator==(const ItemMove &) const = default;
};

// The definitions with the move applied: each string slot takes heading and kanji-input flag from its
// former slot, each number slot heading, decimals and separator, each date and check slot the heading.
// The general assignments (unique, postal code, address, honorifics, mail, web, schedule) keep their slot
// numbers, and nothing else changes.
void applyItemMove(ItemDefinitions &items, const ItemMove &move);

// The plain decimal text of a stored number as the list line shows it until the record is saved again:
// up to 15 significant digits, never an exponent, no trailing zeros; empty for 0.
QString plainNumberText(double value);

// The new basic cells of a record: typed values in slot order (strings, numbers, dates, checks as stored)
// moved, then written as cell texts (strings as they are, numbers plainNumberText, dates "2004/05/01" or
// empty, checks "1" / "0").
struct MovedRecord
{
    std::array<QString, kStringItems> strings;
    std::array<double, kNumberItems> numbers{};
    std::array<int, kDateItems> dates{};
    std::array<int, kCheckItems> checks{};
    QStringList cells; // the 72 basic cell texts in basic item order
    QString listLine;  // the 72 cells, then cells 73..75 of the old line, then CR LF
};
MovedRecord moveRecordItems(const std::array<QString, kStringItems> &strings,
                            const std::array<double, kNumberItems> &numbers, const std::array<int, kDateItems> &dates,
                            const std::array<int, kCheckItems> &checks, const QString &oldListLine,
                            const ItemMove &move);

// The store operation of the item move for a class (1..3) in the data folder's files (its configuration
// names the groups of the class; the in-memory definitions are the caller's to change): the class's TblHed row and
// every customer record of every group of the class, all in one transaction over every database file. A missing
// definitions row, a file that cannot be held exclusively (another installation works on it) or any error
// while rewriting fails the whole operation and changes no file. DefinitionsChanged, with no file changed,
// when the class's stored definitions or a group's stored class are no longer the ones in memory that the
// move was chosen on (checkClassDefinitionsIn). Progress runs over the records.
Result moveItems(const DataFolder &folder, int classNumber, const ItemMove &move,
                 const platform::ProgressCallback &progress = {});

} // namespace storage
