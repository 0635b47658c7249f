#pragma once

#include <QString>

#include <functional>
#include <utility>

// The one retry loop of the program. An operation is tried; after a failed attempt a question decides
// whether it is tried again. There is no limit on the number of attempts: the user ends the loop. The
// loop asks nobody itself: the core layers take the question from their caller, and the user-interface
// layer passes the dialog that asks the user (askRetryOnFileError, askRetryOnError).
namespace platform {

// What one attempt came to. Final: it failed and trying again cannot help (a record that is not there),
// so no question is asked.
enum class Attempt { Done, Failed, Final };

inline Attempt attemptOf(bool done)
{
    return done ? Attempt::Done : Attempt::Failed;
}
inline Attempt attemptOf(Attempt attempt)
{
    return attempt;
}

// Asked after a failed attempt with the verb of the operation ("稼動", "読込", "保存", "処理", ...); true
// tries again.
using RetryQuestion = std::function<bool(const QString &verb)>;

// Runs attempt until it is done or final, or until again() answers false after a failed attempt. attempt
// returns bool (true: done), Attempt, or a result type with an attemptOf() of its own beside it.
template<typename AttemptFunction, typename Again>
bool retryUntil(AttemptFunction &&attempt, Again &&again)
{
    for (;;) {
        switch (attemptOf(attempt())) {
        case Attempt::Done:
            return true;
        case Attempt::Final:
            return false;
        case Attempt::Failed:
            break;
        }
        if (!again())
            return false;
    }
}

// The usual form: after a failed attempt, retry is asked with the verb. Without a question a failed attempt
// is final.
template<typename AttemptFunction>
bool withRetry(const QString &verb, const RetryQuestion &retry, AttemptFunction &&attempt)
{
    return retryUntil(std::forward<AttemptFunction>(attempt), [&] { return retry && retry(verb); });
}

} // namespace platform
