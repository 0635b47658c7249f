#pragma once

#include "platform/filecause.h"
#include "platform/retry.h"

#include <QString>

#include <utility>

// What a storage operation came to: done, failed, or not found. Storage reports every operation this way
// and shows nothing; the error text describes a failure for the log and for support (the engine's or the
// system's words), never for the user's eyes. The caller decides what the user is told.
namespace storage {

class Result
{
public:
    enum class Status {
        Done,
        Failed,   // trying again may help (a file in use, a disk that went away)
        NotFound, // what the operation works on is not there (another installation deleted it): no retry helps
        // The write was prepared with item definitions that another installation has changed since (an item
        // move, the item settings): nothing was written, and only a refresh helps.
        DefinitionsChanged,
    };

    Result() = default; // done
    static Result done() { return {}; }
    static Result failed(QString error) { return Result(Status::Failed, std::move(error)); }
    // A failure whose cause the system named (a full disk, a read-only file, ...).
    static Result failed(QString error, platform::FileCause cause)
    {
        Result r(Status::Failed, std::move(error));
        r.m_cause = cause;
        return r;
    }
    static Result notFound(QString error = {}) { return Result(Status::NotFound, std::move(error)); }
    static Result definitionsChanged(QString error = {})
    {
        return Result(Status::DefinitionsChanged, std::move(error));
    }
    // A plain success flag with the error of a failure.
    static Result of(bool ok, QString error) { return ok ? done() : failed(std::move(error)); }

    Status status() const { return m_status; }
    bool ok() const { return m_status == Status::Done; }
    bool isNotFound() const { return m_status == Status::NotFound; }
    bool definitionsHaveChanged() const { return m_status == Status::DefinitionsChanged; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }
    platform::FileCause cause() const { return m_cause; }

private:
    Result(Status status, QString error) : m_status(status), m_error(std::move(error)) {}

    Status m_status = Status::Done;
    QString m_error;
    platform::FileCause m_cause = platform::FileCause::Unknown;
};

// How the retry loop (platform::withRetry) reads a result: a failure asks, NotFound and changed definitions
// end at once.
inline platform::Attempt attemptOf(const Result &result)
{
    switch (result.status()) {
    case Result::Status::Done:
        return platform::Attempt::Done;
    case Result::Status::NotFound:
    case Result::Status::DefinitionsChanged:
        return platform::Attempt::Final;
    case Result::Status::Failed:
        break;
    }
    return platform::Attempt::Failed;
}

// The cause the retry loop hands to its question.
inline platform::FileCause causeOf(const Result &result)
{
    return result.cause();
}

} // namespace storage
