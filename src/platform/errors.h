#pragma once

#include <QString>

#include <utility>

// The standard error dialogs and the retry loop that wraps every file and database operation.
namespace platform {

// Shown in the status bar while longer work runs.
QString waitText();

enum class RetryAnswer { Retry, GiveUp, NoError };

// Errors reported by the platform's file functions. Error number 0 means there was no error.
QString generalErrorText(const QString &description);
RetryAnswer askRetryOnError(int errorNumber, const QString &description);

// Failures of the database and settings-file layer; verb is "稼動", "読込", "保存", "削除", "最適化"
// or any other (the program uses "処理").
QString fileErrorText(const QString &verb);
bool askRetryOnFileError(const QString &verb);

// Performs op until it reports success or the user gives up in the file-error dialog. There is no limit
// on the number of retries; the user ends the loop.
template<typename Operation>
bool withRetry(const QString &verb, Operation &&op)
{
    for (;;) {
        if (op())
            return true;
        if (!askRetryOnFileError(verb))
            return false;
    }
}

} // namespace platform
