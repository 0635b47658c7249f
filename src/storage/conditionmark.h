#pragma once

// The mark that the condition search sets on each entry of the current group's customer list.
// An unset mark (0) shows like Unmarked.
namespace storage {

enum class ConditionMark { Unset = 0, Unmarked = 1, Match = 2, NoMatch = 3 };

} // namespace storage
