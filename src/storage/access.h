#pragma once

#include "engine.h"

#include <QVariant>

// The access layer: one table or query of one file for one operation. Everything opened is closed again
// by closeAll() or, at the latest, by the destructor (which rolls back an open transaction).
namespace storage {

enum class AccessMode { SharedReadWrite = 0, SharedReadOnly = 1, ExclusiveReadOnly = -1, ExclusiveReadWrite = -2 };
enum class CloseAction { None = 0, Commit = 1, Rollback = 2 };

// The results of seekKey under the names the system gives them.
inline constexpr SeekResult kFound = SeekResult::Found;
inline constexpr SeekResult kNotFound = SeekResult::NotFound;
inline constexpr SeekResult kSeekError = SeekResult::Failed;

// A database file with the password that opens it. privateFile: a file made there is readable and
// writable by its owner only (the data folder's rule).
struct DatabaseFile
{
    QString path;
    QString password;
    bool privateFile = true;
};

class TableSession
{
public:
    TableSession() = default;
    ~TableSession() { closeAll(CloseAction::Rollback); }
    TableSession(const TableSession &) = delete;
    TableSession &operator=(const TableSession &) = delete;

    // Opens the file with its password and the table; on failure nothing stays open.
    bool openTable(const DatabaseFile &file, AccessMode mode, const QString &table, bool transaction = false);
    // Each "?" of the query takes the next of the values (Database::openQuery).
    bool openQuery(const DatabaseFile &file, AccessMode mode, const QString &query, const QVariantList &values = {});
    // Opens the file alone, for reads that ask the engine directly (database()).
    bool openFile(const DatabaseFile &file, AccessMode mode);
    // Commits, rolls back or neither; then closes everything, ignoring errors of these steps.
    // Returns whether the commit (when asked for) succeeded.
    bool closeAll(CloseAction action);

    // Selects the index and seeks the keys: Found (on the row), NotFound (also for an empty table) or
    // Failed.
    SeekResult seekKey(const QString &index, const QVariantList &keys);

    Cursor *cursor() const { return m_cursor; }
    Database &database() { return m_db; }
    bool isEmpty() const { return !m_cursor || (m_cursor->bof() && m_cursor->eof()); }
    QString errorText() const;
    // The failure as a result, with its cause where the system named it.
    Result failure() const { return Result::failed(errorText(), m_db.failureCause()); }
    platform::FileCause failureCause() const { return m_db.failureCause(); }

private:
    Database m_db;
    Cursor *m_cursor = nullptr;
};

// A failure of the connection as a result: the text given (by default the connection's description) with
// the cause the system named.
inline Result failureOf(const Database &db, const QString &text)
{
    return Result::failed(text, db.failureCause());
}
inline Result failureOf(const Database &db)
{
    return failureOf(db, db.errorText());
}

// For a function that reports a failure without a Result: hands the cause of the connection's last failure
// to *cause when it goes out of scope (a null cause: nowhere). Declared after the connection's owner, so
// that the connection is still there.
class CauseOnExit
{
public:
    CauseOnExit(const Database &db, platform::FileCause *cause) : m_db(db), m_cause(cause) {}
    ~CauseOnExit()
    {
        if (m_cause)
            *m_cause = m_db.failureCause();
    }
    CauseOnExit(const CauseOnExit &) = delete;
    CauseOnExit &operator=(const CauseOnExit &) = delete;

private:
    const Database &m_db;
    platform::FileCause *m_cause;
};

// Reading fields with the null rule: a field that holds no value leaves the target as it was and is no
// error; any other failure (no row, no such field) returns false.
bool readField(const Cursor *cursor, const QString &field, QString &target);
bool readField(const Cursor *cursor, const QString &field, int &target);
bool readField(const Cursor *cursor, const QString &field, qint16 &target);
bool readField(const Cursor *cursor, const QString &field, double &target);
bool readField(const Cursor *cursor, const QString &field, bool &target);

} // namespace storage
