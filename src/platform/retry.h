#pragma once

#include "filecause.h"

#include <QString>

#include <functional>
#include <type_traits>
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

// What a failed attempt says about its cause: nothing, for a plain flag. A result type that knows the cause
// the system named has a causeOf() of its own beside it.
inline FileCause causeOf(bool)
{
    return FileCause::Unknown;
}
inline FileCause causeOf(Attempt)
{
    return FileCause::Unknown;
}

// Asked after a failed attempt with the verb of the operation ("稼動", "読込", "保存", "処理", ...) and the
// cause of the failure where the system named it; true tries again. A question that does not name causes
// takes the verb alone.
class RetryQuestion
{
public:
    RetryQuestion() = default;
    RetryQuestion(std::nullptr_t) {}
    template<typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, RetryQuestion>
                 && std::is_invocable_r_v<bool, F &, const QString &, FileCause>)
    RetryQuestion(F ask) : m_ask(std::move(ask))
    {
    }
    template<typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, RetryQuestion>
                 && !std::is_invocable_r_v<bool, F &, const QString &, FileCause>
                 && std::is_invocable_r_v<bool, F &, const QString &>)
    RetryQuestion(F ask)
    {
        if constexpr (std::is_constructible_v<bool, F>)
            if (!bool(ask))
                return; // an empty function asks nothing
        m_ask = [ask = std::move(ask)](const QString &verb, FileCause) mutable { return ask(verb); };
    }

    explicit operator bool() const { return bool(m_ask); }
    bool operator()(const QString &verb, FileCause cause = FileCause::Unknown) const { return m_ask(verb, cause); }

private:
    std::function<bool(const QString &, FileCause)> m_ask;
};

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
// The question hears the cause of the failed attempt.
template<typename AttemptFunction>
bool withRetry(const QString &verb, const RetryQuestion &retry, AttemptFunction &&attempt)
{
    FileCause cause = FileCause::Unknown;
    return retryUntil(
        [&] {
            auto result = attempt();
            cause = causeOf(result);
            return result;
        },
        [&] { return retry && retry(verb, cause); });
}

} // namespace platform
