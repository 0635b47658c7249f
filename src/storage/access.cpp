/*
 * Opens a database file for one operation, with a cursor on one table or query, and reads typed
 * fields from the cursor's row. Each open function first rolls back and closes what the session
 * still held, so a session can be used again. seekKey needs the cursor that openTable or openQuery
 * sets; after openFile there is none, and the caller works through database().
 */
#include "access.h"

namespace storage {
namespace {

Access engineAccess(AccessMode mode)
{
    switch (mode) {
    case AccessMode::SharedReadWrite:
        return Access::Shared;
    case AccessMode::SharedReadOnly:
        return Access::SharedReadOnly;
    case AccessMode::ExclusiveReadOnly:
        return Access::ExclusiveReadOnly;
    case AccessMode::ExclusiveReadWrite:
        return Access::Exclusive;
    }
    // Reached only by a value outside the enumeration, which gets shared, read-only access.
    return Access::SharedReadOnly;
}

// An invalid variant stands for a null field: the target keeps its value, so callers can set a
// default beforehand.
template<typename T>
bool readValue(const Cursor *cursor, const QString &field, T &target)
{
    if (!cursor)
        return false;
    bool ok = false;
    const QVariant v = cursor->value(field, &ok);
    if (!ok)
        return false;
    if (v.isValid())
        target = v.value<T>();
    return true;
}

} // namespace

bool TableSession::openTable(const DatabaseFile &file, AccessMode mode, const QString &table, bool transaction)
{
    closeAll(CloseAction::Rollback);
    if (!m_db.open(file.path, engineAccess(mode), file.password))
        return false;
    // The transaction starts before the table is opened, so all work through the cursor falls
    // inside it.
    if (transaction && !m_db.beginTransaction()) {
        m_db.close();
        return false;
    }
    m_cursor = m_db.openTable(table);
    if (!m_cursor) {
        m_db.close();
        return false;
    }
    return true;
}

bool TableSession::openQuery(const DatabaseFile &file, AccessMode mode, const QString &query,
                             const QVariantList &values)
{
    closeAll(CloseAction::Rollback);
    if (!m_db.open(file.path, engineAccess(mode), file.password))
        return false;
    m_cursor = m_db.openQuery(query, values);
    if (!m_cursor) {
        m_db.close();
        return false;
    }
    return true;
}

bool TableSession::openFile(const DatabaseFile &file, AccessMode mode)
{
    closeAll(CloseAction::Rollback);
    return m_db.open(file.path, engineAccess(mode), file.password);
}

bool TableSession::closeAll(CloseAction action)
{
    bool ok = true;
    // An open transaction is committed only for Commit; None rolls it back just as Rollback does.
    // Without a transaction, Commit has nothing to do and returns true.
    if (m_db.isOpen() && m_db.inTransaction()) {
        if (action == CloseAction::Commit)
            ok = m_db.commit();
        else
            m_db.rollback();
    }
    m_cursor = nullptr;
    m_db.close();
    return ok;
}

SeekResult TableSession::seekKey(const QString &index, const QVariantList &keys)
{
    if (!m_cursor)
        return SeekResult::Failed;
    // isEmpty is also true without a cursor, so the test above must come first to report Failed.
    if (isEmpty())
        return SeekResult::NotFound;
    if (!m_cursor->setIndex(index))
        return SeekResult::Failed;
    return m_cursor->seek(keys);
}

QString TableSession::errorText() const
{
    return m_cursor && !m_cursor->errorText().isEmpty() ? m_cursor->errorText() : m_db.errorText();
}

bool readField(const Cursor *c, const QString &f, QString &t)
{
    return readValue(c, f, t);
}
bool readField(const Cursor *c, const QString &f, int &t)
{
    return readValue(c, f, t);
}
bool readField(const Cursor *c, const QString &f, qint16 &t)
{
    // Starts from t, so that a null field gives the old value back.
    int v = t;
    if (!readValue(c, f, v))
        return false;
    t = qint16(v);
    return true;
}
bool readField(const Cursor *c, const QString &f, double &t)
{
    return readValue(c, f, t);
}
bool readField(const Cursor *c, const QString &f, bool &t)
{
    return readValue(c, f, t);
}

} // namespace storage
