#pragma once

#include "storage/result.h"

#include <QString>

#include <functional>

// Compaction of the data folder's database files ("ＤＢ最適化"), the same for the initial menu and for
// kuramasu-cli.
namespace usecases {

// "tmp.mdb" in the folder of the database file.
QString compactionTemporaryPath(const QString &path);

// Compacts the database file in place (storage::compactDatabaseFileInPlace) by way of "tmp.mdb" beside it; a
// leftover "tmp.mdb" of an interrupted compaction, only ever a partial copy, is deleted first. The file is
// never without a complete copy under its own name; on failure it is as it was. privateFile makes the
// compacted file its owner's alone (standalone operation). whileWorking is called every so often.
storage::Result compactDataFile(const QString &path, const QString &password, bool privateFile,
                                const std::function<void()> &whileWorking = {});

} // namespace usecases
