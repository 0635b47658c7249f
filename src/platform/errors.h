#pragma once

#include "filecause.h"
#include "retry.h"

#include <QString>

// The standard error dialogs, and the questions of the retry loop (retry.h) that wraps every file and
// database operation.
namespace platform {

// Shown in the status bar while longer work runs.
QString waitText();

enum class RetryAnswer { Retry, GiveUp, NoError };

// Errors reported by the platform's file functions. Error number 0 means there was no error.
QString generalErrorText(const QString &description);
RetryAnswer askRetryOnError(int errorNumber, const QString &description);

// Failures of the database and settings-file layer; verb is "稼動", "読込", "保存", "削除", "最適化"
// or any other (the program uses "処理"). The question of withRetry (retry.h) in the user interface.
QString fileErrorText(const QString &verb);
bool askRetryOnFileError(const QString &verb);

// The same, naming a cause the system reported: the cause paragraph then says what happened and what the
// user can do (Unknown keeps the general paragraph). Every question is logged with its verb and cause.
QString fileErrorText(const QString &verb, FileCause cause);
bool askRetryNamingCause(const QString &verb, FileCause cause);
// The paragraph that names the cause; empty for Unknown.
QString fileCauseText(FileCause cause);

} // namespace platform
