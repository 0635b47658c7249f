#pragma once

#include <QString>

#include <functional>

// The load and save dispatchers: every read or write of stored data that a command triggers is named by
// a three-letter store code and runs inside the retry loop ("読込" for loads, "保存" for saves).
namespace storage {

enum class StoreResult {
    Success,
    Failure,
    Final, // failed, and retrying cannot help (e.g. a record that is not there): no retry is offered
};

using StoreOperation = std::function<StoreResult()>;

// Adds or replaces the load or save of a code.
void registerLoad(const QString &code, StoreOperation operation);
void registerSave(const QString &code, StoreOperation operation);

// Runs the operation of the code; on failure the user may retry. Unknown codes fail.
bool load(const QString &code);
bool save(const QString &code);

// Wraps a plain success flag.
StoreOperation storeOperation(std::function<bool()> operation);

} // namespace storage
