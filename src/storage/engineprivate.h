#pragma once

// The engine's own pieces, shared by its files and by no one else: the statement wrapper, the connection
// and cursor internals, the checks of field values and the keys. Everything outside the engine uses
// engine.h.
//
// The engine's files: connection.cpp (opening, tables, cursors and readers opened, transactions),
// cursor.cpp (table and query cursors, row readers), rows.cpp (row operations on attached files),
// statement.cpp (statements, error texts, the functions registered on every connection), fieldvalues.cpp
// (column types and stored values), enginekeys.cpp (passwords made keys), enginefiles.cpp (new files,
// compaction), mirrors.cpp (narrow copies of tables kept by triggers).

#include "engine.h"

#include <QHash>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace storage {
namespace detail {

// A value as a statement is given it: a field's stored value ready for SQLite (texts as UTF-8).
struct BoundValue
{
    enum class Kind : quint8 { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;
};

// One prepared statement; finalized with the object.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&o) noexcept
        : m_stmt(std::exchange(o.m_stmt, nullptr)), m_rc(o.m_rc), m_texts(std::move(o.m_texts))
    {}
    Statement &operator=(Statement &&o) noexcept
    {
        std::swap(m_stmt, o.m_stmt);
        m_rc = o.m_rc;
        std::swap(m_texts, o.m_texts);
        return *this;
    }

    bool prepared() const { return m_stmt != nullptr && m_rc == SQLITE_OK; }
    int prepareResult() const { return m_rc; }
    sqlite3_stmt *get() const { return m_stmt; }

    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    // 1-based, like SQLite.
    bool bind(int i, const QVariant &v);
    // The statement shares the text until the parameter is bound again.
    bool bind(int i, const BoundValue &v);

    int step() { return sqlite3_step(m_stmt); }

    // The value of column i (0-based) read as the field type; an invalid QVariant for NULL.
    QVariant column(int i, FieldType type) const;

    qint64 int64(int i) const { return sqlite3_column_int64(m_stmt, i); }
    QString text(int i) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
    std::vector<QByteArray> m_texts; // the bound texts, by parameter number
};

// A readable description of an SQLite result code, in the words the engine reports.
QString describe(sqlite3 *db, int rc);

// Registers the Japanese collation and the fold and like functions of the query dialect on a connection.
bool registerFunctions(sqlite3 *db);

// The key text SQLCipher takes for a raw key ("x'<hex key><hex salt>'"); with the salt for a new file.
QByteArray rawKeyText(const QByteArray &key, const QByteArray &salt = {});
// The raw key text for the password of an existing file, its salt read from the file's header; empty for
// an empty password; nothing when the header holds no salt (no encrypted file of ours).
std::optional<QByteArray> rawKeyOfFile(const QString &path, const QString &password);
// Runs ATTACH DATABASE of path as schemaName (already quoted) with the key; clears the key. Returns the
// SQLite result, SQLITE_DONE on success.
int attachWithKey(sqlite3 *db, const QString &path, const QString &schemaName, QByteArray &rawKey);
// Every file keeps SQLCipher 3's format (1 KB pages, HMAC-SHA1), the one the program has always written,
// whatever SQLCipher the program runs on: SQLCipher 4 changed its defaults and opens such files only with
// its compatibility setting. When the library is 4.x or later (PRAGMA cipher_version) this applies it:
// for Main to the connection's own file, right after its key; for Attach to SQLCipher's defaults, which
// ATTACH takes (a setting of the library for the process, and the same for every file of the program).
// Nothing under SQLCipher 3. SQLITE_OK, or the failure.
enum class CipherFormatFor { Main, Attach };
int keepSqlcipher3Format(sqlite3 *db, CipherFormatFor what);

// The declared column type of a field, and the field of a declared column type.
QString typeName(const Field &f);
Field fieldFromDeclaration(const QString &name, const QString &declared);
// The value as it will be stored in field f, or an error text.
QVariant storedValue(const Field &f, const QVariant &v, QString *error);
// The same value made ready for a statement (storedValue's rules, without a QVariant in between for the
// texts and numbers a row is made of); false with the error text when it does not fit the field.
bool boundValue(const Field &f, const QVariant &v, BoundValue &bound, QString *error);
// The index of the field named name (case-insensitive), -1 when there is none.
int fieldIndex(const QList<Field> &fields, const QString &name);
// The stored name of a table's index: the index is named per table in the file.
QString storedIndexName(const QString &table, const QString &index);

} // namespace detail

// The cause of a failure of the engine, where the engine or the system names it.
platform::FileCause causeOfEngineFailure(sqlite3 *db, int rc);

struct Database::Private
{
    sqlite3 *db = nullptr;
    Access access = Access::Shared;
    QString path;
    bool transaction = false;  // a transaction of the caller
    bool heldReadLock = false; // the read transaction of a shared read-only open
    QString error;
    bool notADatabase = false; // the last failure: the key does not open the file, or it is no database
    platform::FileCause cause = platform::FileCause::Unknown; // of the last failure, when the system named it
    std::vector<std::unique_ptr<Cursor>> cursors;
    std::vector<std::unique_ptr<RowReader>> readers;
    std::vector<std::unique_ptr<RowUpdate>> updates;
    QHash<QString, TableDefinition> tables; // by lower-case name
    // Statements of the row operations, prepared once per connection: a copy of many rows runs the same
    // few statements again and again.
    std::unordered_map<QString, std::unique_ptr<detail::Statement>> rowStatements;
    detail::Statement *rowStatement(const QString &sql);
    // Runs a statement that changes rows: Found when it changed any, NotFound when none, Failed (with the
    // error) when it failed. The statement is reset afterwards.
    SeekResult changeRows(detail::Statement &s);
    // Whether a row of schema.table has keyField in the comparison ("=", ">") with key.
    SeekResult seekKey(const QString &schema, const QString &table, const QString &keyField, const QString &comparison,
                       const QVariant &key);
    // The INSERT of the last insertRow(), so that a bulk addition does not build its text for every row.
    struct LastInsert
    {
        QString schema;
        QString table;
        QList<Field> fields;
        detail::Statement *statement = nullptr;
        std::vector<detail::BoundValue> values; // of the row being added, by field
    } lastInsert;
    // The mirrors whose insert triggers holdMirrorInserts dropped, with the rows to write into them.
    struct HeldMirror
    {
        QString table;
        QString mirror;
        QStringList fields;
        QString insertTrigger;
        QList<Field> mappedFields; // the fields of insertRow that `at` was found for
        std::vector<int> at;       // per mirrored field its place among mappedFields, -1 when not given
        std::vector<qint64> rowids;
        struct Value
        {
            detail::BoundValue::Kind kind;
            union {
                qint64 integer;
                double real;
                size_t text; // the place in texts
            };
        };
        std::vector<Value> values; // fields.size() per rowid, as insertRow bound them
        std::vector<QByteArray> texts;
        std::vector<qint64> copyRowids; // rows added without a mirrored field: copied from the table
        std::unique_ptr<detail::Statement> add, copy; // the mirror's INSERTs, prepared when first written
    };
    std::vector<HeldMirror> heldMirrors;
    // Keeps the mirrored values of the row just added to table for the held mirrors of that table, and
    // writes a mirror's rows once it holds a batch of them; false (with the error) when that fails.
    bool holdMirroredValues(const QString &table, const QList<Field> &fields,
                            const std::vector<detail::BoundValue> &bound);
    // Writes the rows a held mirror keeps into it, as its insert trigger would have, and forgets them.
    bool writeHeldRows(HeldMirror &m);
    // The column names of schema.table in stored order; empty (with the error) on failure.
    QStringList columnNames(const QString &schema, const QString &table);
    // The fields of schema.table with their types, read once per connection; empty (with the error) on
    // failure.
    QHash<QString, QList<Field>> schemaFields;
    QList<Field> fieldsOf(const QString &schema, const QString &table);

    bool readOnly() const { return access == Access::SharedReadOnly || access == Access::ExclusiveReadOnly; }
    // True when the file is open for writing; else false with the error set.
    bool canWrite();

    bool fail(const QString &message)
    {
        error = message;
        return false;
    }
    // Fails with the description of an SQLite result, and logs it.
    bool failRc(int rc);

    // Runs a statement to its end; false (with the error) on failure.
    bool exec(const QString &sql);

    TableDefinition table(const QString &name);
    // The table of an open file, or an empty definition with the error set.
    TableDefinition existingTable(const QString &name);
    // Translates a query of the dialect, prepares it and binds its values; false (with the error) on
    // failure.
    bool prepareQuery(const QString &query, const QVariantList &values, detail::Statement &statement,
                      QList<Field> &columns);
};

struct Cursor::Private
{
    Database::Private *db = nullptr;
    bool query = false;
    TableDefinition table; // table cursors
    QList<Field> fields;   // the cursor's fields, in order
    mutable QString error;

    // Position. pos is an index into the order (-1 before the first row, size after the last). A seek
    // finds a row without knowing its place in the order; posKnown says whether pos is valid for it.
    int pos = -1;
    bool posKnown = true;
    bool onRow = false;
    bool afterDelete = false; // pos names the place of a deleted row
    bool indexSelected = false;

    // Query cursors: the rows. Table cursors: the rowids in the current order, read when first needed.
    QList<QVariantList> rows;
    std::vector<qint64> order;
    bool orderLoaded = false;
    qint64 rowid = 0;

    mutable QVariantList rowValues; // the current row of a table cursor
    mutable bool rowLoaded = false;

    enum class Editing { None, Adding, Changing } editing = Editing::None;
    QHash<int, QVariant> pending;      // field index -> stored value
    QHash<int, QString> pendingErrors; // field index -> why the value was refused

    bool fail(const QString &message) const
    {
        error = message;
        return false;
    }
    // A failure the engine reported: the connection records its cause and logs it, as for its own calls.
    bool failEngine(int rc) const
    {
        db->failRc(rc);
        return fail(db->error);
    }

    // The ORDER BY list of the current order: the index fields when the index is selected, then rowid.
    QString orderBy() const;

    // Reads the rowids in the current order when not yet read; false (with the error) on failure.
    bool loadOrder();

    int size() const { return query ? int(rows.size()) : int(order.size()); }

    // Puts the cursor on pos (or before / after the rows).
    void place(int p)
    {
        pos = p;
        posKnown = true;
        afterDelete = false;
        onRow = p >= 0 && p < size();
        rowLoaded = false;
        if (onRow && !query)
            rowid = order[size_t(p)];
    }

    bool prepareMove()
    {
        editing = Editing::None;
        pending.clear();
        pendingErrors.clear();
        return query || loadOrder();
    }

    // Reads the values of the current row of a table cursor when not yet read.
    bool loadRow() const;

    // Moves to the first row of the current order without reading the whole order.
    bool moveToFirstCheaply();

    // Committed or rolled-back changes: read the row and the order again when next needed.
    void invalidate()
    {
        rowLoaded = false;
        if (query)
            return;
        orderLoaded = false;
        posKnown = onRow || (posKnown && pos < 0);
        afterDelete = false;
    }

    bool rowsKnown() const { return query || orderLoaded; }

    // True when the rows may be changed; else false with the error set.
    bool writable() const;
};

struct RowReader::Private
{
    sqlite3 *db = nullptr;
    detail::Statement statement;
    QList<Field> fields;
    QList<Field> keys; // readTable with keys: the fields the keys are checked against, so it can restart
    bool onRow = false;
    bool finished = false; // after the last row (the statement is kept only when it can restart)
    bool failed = false;
    QString error;
    // Binds the keys as stored values of the key fields; false (with the error) when one does not fit.
    bool bindKeys(const QVariantList &values);
};

struct RowUpdate::Private
{
    Database::Private *db = nullptr;
    detail::Statement statement; // UPDATE .. SET field1 = ?1, .. WHERE key = ?n+1
    QList<Field> fields;
    std::vector<QString> refused; // per field: why its value was refused, empty when it fits
    QString error;
};

} // namespace storage
