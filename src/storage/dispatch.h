#pragma once

#include "result.h"

#include "platform/retry.h"

#include <QString>

#include <functional>

// The load and save dispatchers: every read or write of stored data that a command triggers is named by
// a three-letter store code and runs inside the retry loop ("読込" for loads, "保存" for saves) on the data
// folder given. Storage asks nobody: the caller passes the question that decides whether a failed attempt
// is tried again (the shell asks the user through the file-error dialog).
namespace storage {

struct DataFolder;

// One attempt of a load or save (Result::Status::NotFound ends the retry loop without a question).
using StoreOperation = std::function<Result()>;

// Asked after a failed attempt with the verb of the operation; true tries again. Without a question a
// failed attempt is final.
using platform::RetryQuestion;

// Runs the load or save of the code on the folder until it succeeds or retry answers false. A load fills
// the folder's records; a save writes them. Unknown codes fail.
bool load(DataFolder &folder, const QString &code, const RetryQuestion &retry = {});
bool save(const DataFolder &folder, const QString &code, const RetryQuestion &retry = {});

} // namespace storage
