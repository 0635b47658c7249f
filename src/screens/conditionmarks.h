#pragma once

#include "storage/conditionmark.h"

#include <QColor>
#include <QString>

// How a condition mark shows: its text in the list's first column and the background that goes with it
// (also the update-date cells of the basic input screen). An unset mark shows like Unmarked.
namespace screens {

QString conditionMarkText(storage::ConditionMark mark); // "－", "○", "×"
QColor conditionMarkColor(storage::ConditionMark mark); // #C0C0FF, #C0FFC0, #FFC0C0

} // namespace screens
