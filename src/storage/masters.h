#pragma once

#include "access.h"
#include "capacity.h"
#include "result.h"

#include <QString>
#include <QStringList>

// Masters: pick lists of values for the string fields, one per master kind (101–136 the basic string
// items, 201–204 the history strings, 301–320 the extended string rows), kept in TblMas of the common
// file and shared by every group and class.
namespace storage {

inline constexpr int kMaxMasterEntries = kLimits.maxMasterEntries;

// The entries of a stored master: the stored count, but never more than the lines present or the limit,
// so a damaged count cannot size anything.
QStringList masterEntriesOf(qint64 storedCount, const QString &packed);
// Each entry followed by CR LF.
QString packMasterEntries(const QStringList &entries);

// Reads a master from the CommonDatabase (common); a kind without a row has no entries. Failed, with the
// engine's description, and entries unchanged on failure.
Result loadMaster(const DatabaseFile &common, int kind, QStringList &entries);
// Writes a master in one transaction over its row, adding the row when the kind has none. Lists longer
// than the limit are refused. Failed, with the description, and the stored master as it was on failure.
Result saveMaster(const DatabaseFile &common, int kind, const QStringList &entries);

// "整理": in one pass over the rows as they stand, removes every non-empty row equal to the row directly
// above it (as it stood) and every empty row but the last. Returns how many of each went.
struct MasterTidy
{
    int duplicates = 0;
    int empties = 0;
};
MasterTidy tidyMasterEntries(QStringList &rows);

} // namespace storage
