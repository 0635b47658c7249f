#pragma once

#include "engine.h"

#include <QString>

#include <functional>

// Record identifiers for the rows that one bulk operation adds (copying and moving customer files, text
// import, generated data). An identifier is the day (5 digits since 1900/01/01), the second of the day
// (5 digits) and a sequence number 00..99, so the clock yields only 100 identifiers a second; a bulk
// operation does not wait for the clock but takes the identifiers that follow its previous one.
// Identifiers keep their format, stay unique in the target table and sort in the order the operation
// created its rows.
namespace storage {

// The first identifier of the clock's current second (sequence 00).
QString recordIdOfNow();

// The identifier after id: the next sequence number, after 99 the next second with 00, after the day's
// last second the next day. Empty for a text that is no identifier of this form.
QString followingRecordId(const QString &id);

// Whether the target table holds an identifier: Found, NotFound, or Failed when it cannot be looked up.
using RecordIdLookup = std::function<SeekResult(const QString &id)>;

// The identifier for the next row of a bulk operation: the first free one from the current second on
// (previous empty, the operation's first row), else the first free one after previous. Empty when the
// table cannot be searched; the operation then fails.
QString nextBulkRecordId(const QString &previous, const RecordIdLookup &isTaken);

} // namespace storage
