#pragma once

#include "platform/retry.h"

#include <QString>

#include <functional>

// The load and save dispatchers: every read or write of stored data that a command triggers is named by
// a three-letter store code and runs inside the retry loop ("読込" for loads, "保存" for saves) on the data
// folder given. Storage asks nobody: the caller passes the question that decides whether a failed attempt
// is tried again (the shell asks the user through the file-error dialog).
namespace storage {

struct DataFolder;

enum class StoreResult {
    Success,
    Failure,
    Final, // failed, and retrying cannot help (e.g. a record that is not there): no retry is offered
};

using StoreOperation = std::function<StoreResult()>;

// Asked after a failed attempt with the verb of the operation; true tries again. Without a question a
// failed attempt is final.
using platform::RetryQuestion;

// How the retry loop reads a StoreResult.
platform::Attempt attemptOf(StoreResult result);

// Runs the load or save of the code on the folder until it succeeds or retry answers false. A load fills
// the folder's records; a save writes them. Unknown codes fail.
bool load(DataFolder &folder, const QString &code, const RetryQuestion &retry = {});
bool save(const DataFolder &folder, const QString &code, const RetryQuestion &retry = {});

// Wraps a plain success flag.
StoreOperation storeOperation(std::function<bool()> operation);

} // namespace storage
