#pragma once

#include "search/conditionset.h"
#include "storage/config.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// Conditions written as text (kuramasu-cli's --where) made into the condition search's own rows, and the
// customers of a group that match a set of them, found by the condition search's query.
namespace usecases {

// One condition "ITEM=VALUE". ITEM is an item number of the condition search (1..81) or its name as the
// item choice lists it (the class's heading, "覚書", "更新日", "履歴行数", ...). VALUE by the item's kind,
// as the condition editor's tab of that kind takes it:
//   text    the text the item contains
//   number  LOW..HIGH, or one number N for N..N (an empty end counts as 0, as in the editor)
//   date    FROM..TO, FROM.., ..TO or one date (any date text the program reads: 2024/05/01, 20240501, ...)
//   check   1 or 0 (also on/off, yes/no, あり/なし)
// False with a reason (Japanese or English as the terminal's language says) for an unknown or ambiguous item,
// a value its kind cannot take, or more conditions than the window's 16 rows.
bool conditionSetOf(const QStringList &conditions, bool any, const storage::ItemDefinitions &items,
                    search::ConditionSet &set, QString &reason);

// The customers of the group in list order (the group's sort keys); with a set condition search only those
// whose record the condition search's query returns, as the condition search marks them "○".
storage::Result customersOfGroup(const storage::DataFolder &data, int group, const search::ConditionSet &conditions,
                                 QList<storage::CustomerListEntry> &customers);

} // namespace usecases
