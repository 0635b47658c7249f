#pragma once

#include "result.h"

#include "platform/filecause.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The database engine: a thin layer over SQLCipher offering what the storage layer needs of a file
// database (tables with one named index, indexed seek, table and query cursors, add/edit/update/delete,
// transactions, passwords, compaction).
//
// Ownership: a Database is one connection to one file for one operation. Cursors belong to the Database
// that opened them and die with it; close() (and the destructor) rolls back an open transaction and
// releases everything. Every call reports failure by its result (false, SeekResult::Failed, an invalid
// QVariant with *ok false) and leaves a description in errorText(); the functions on whole files return a
// Result with the description. Nothing is shown to the user.
//
// Files: an empty password makes a plain SQLite file, any other password an encrypted SQLCipher file that
// opens only with that password (the `sqlcipher` shell opens it with `PRAGMA key = '<password>'`). Texts
// are stored as UTF-8; no collation is stored in the schema. Sorting and comparing texts in queries follow
// storage/textcompare.h.
namespace storage {

enum class FieldType { Text, Memo, Long, Integer, Double, Boolean };

// Text(n) holds at most n characters, counted in UTF-16 units as Jet counts them (1..255); a longer value
// makes the update fail. Long is 32-bit, Integer 16-bit: a value out of range makes the update fail.
// Boolean reads as a bool and is stored as -1 / 0. Every text field accepts the empty string.
struct Field
{
    QString name;
    FieldType type = FieldType::Memo;
    int size = 0; // Text(n) only

    static Field text(const QString &name, int size) { return {name, FieldType::Text, size}; }
    static Field memo(const QString &name) { return {name, FieldType::Memo, 0}; }
    static Field longInt(const QString &name) { return {name, FieldType::Long, 0}; }
    static Field integer(const QString &name) { return {name, FieldType::Integer, 0}; }
    static Field real(const QString &name) { return {name, FieldType::Double, 0}; }
    static Field boolean(const QString &name) { return {name, FieldType::Boolean, 0}; }
    friend bool operator==(const Field &, const Field &) = default;
};

// The table's index. Its name belongs to the table ("qIdulClaIDX" may exist on two tables of one file);
// in the file it is stored as "<table>_<name>". A primary index's fields may not hold NULL.
struct Index
{
    QString name;
    QStringList fields;
    bool primary = true;
    bool unique = true;
    friend bool operator==(const Index &, const Index &) = default;
};

struct TableDefinition
{
    QString name;
    QList<Field> fields;
    Index index;
    friend bool operator==(const TableDefinition &, const TableDefinition &) = default;
};

// How a file is opened. Shared read-only holds a read lock until close, so no one writes while a load
// reads; the exclusive modes hold the file alone until close. Meeting another user's lock fails after a
// short wait (lockWaitMs), never blocking longer.
enum class Access { Shared, SharedReadOnly, Exclusive, ExclusiveReadOnly };

constexpr int lockWaitMs = 300;

enum class SeekResult { Found, NotFound, Failed };

class Database;

// A cursor over a table (with index selection and seek, writable unless the file is read-only) or over
// the rows of a query (read-only, fixed when the query ran). A new cursor stands on the first row; on an
// empty one bof() and eof() are both true.
class Cursor
{
public:
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    bool bof() const;
    bool eof() const;
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    int recordCount() const; // -1 when the table cannot be counted

    QStringList fieldNames() const;
    QList<Field> fields() const;

    // The field's value on the current row (or in the pending add/edit). An invalid QVariant with *ok
    // true means the field holds no value; *ok false means there is no current row or no such field.
    // Text/Memo read as QString, Long and Integer as int, Double as double, Boolean as bool.
    QVariant value(const QString &field, bool *ok = nullptr) const;

    // Table cursors: addNew() starts a new row, edit() the current row; setValue() changes a field of it
    // (an invalid QVariant stores no value); update() stores it; cancelUpdate() drops it; remove()
    // deletes the current row. A value that does not fit its field fails setValue() and every later
    // update() until the field is set to a fitting value or the edit is cancelled. Moving cancels a
    // pending add or edit.
    bool addNew();
    bool edit();
    bool setValue(const QString &field, const QVariant &value);
    bool update();
    void cancelUpdate();
    bool remove();

    // Selects the table's index by its name (the table's own name for it, e.g. "qIduIDX") and moves to
    // the first row in its order. Moves then follow the index order; before, the order of insertion.
    bool setIndex(const QString &indexName);
    // Equality seek on the first keys.size() fields of the selected index (compared exactly).
    // Found: the cursor stands on the first matching row. NotFound (also on an empty table): there is no
    // current row until the next move.
    SeekResult seek(const QVariantList &keys);

    QString errorText() const;

private:
    friend class Database;
    struct Private;
    explicit Cursor(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

// Rows read one at a time straight from the file, for reads that copy every row once into structures
// of their own (the customer list): nothing is kept between rows, and there is no way back. A reader
// belongs to the Database that opened it and dies with it (or when the Database closes).
class RowReader
{
public:
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Moves to the next row; the first call moves to the first row. False after the last row and on
    // failure: failed() tells them apart.
    bool next();
    bool failed() const;

    // The columns in the order they were asked for.
    QList<Field> fields() const;
    // On the current row: whether the column holds no value; the column as a text (a null QString when
    // it holds no value) or as its stored UTF-8 bytes, which stay valid until the next move.
    bool isNull(int column) const;
    QString text(int column) const;
    QByteArrayView utf8(int column) const;

    // The column as a number (0 when it holds no value).
    double number(int column) const;
    qint64 integer(int column) const;

    // For a reader of readTable with keys, or of readRowsAfter after a key: the rows of other keys (as many,
    // checked as they were then), read by the same statement, so that a walk that looks up many rows or
    // batches one after the other prepares it once. The next next() moves to the first of them. False (with
    // the error) for other readers or keys.
    bool restart(const QVariantList &keys);

    QString errorText() const;

private:
    friend class Database;
    struct Private;
    explicit RowReader(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

// One UPDATE of a fixed list of fields, prepared once for the rows of a table of the main or an attached
// file found by their key field: a whole-data rewrite (item move, bulk change) writes every row in the same
// shape, so neither the statement's text nor the fields are looked up again per row. The fields are given
// by their position in the list the update was prepared with. An update belongs to the Database that
// prepared it and dies with it (or when the Database closes).
class RowUpdate
{
public:
    ~RowUpdate();
    RowUpdate(const RowUpdate &) = delete;
    RowUpdate &operator=(const RowUpdate &) = delete;

    // Sets the value of the field at this position for the next write, checked and stored as
    // Cursor::setValue stores it. False (with the error) when it does not fit or there is no such position;
    // the next write then fails unless the field is set again to a fitting value.
    bool set(int field, const QVariant &value);
    // Writes the values set into the row whose key field equals key (compared exactly). NotFound: there is
    // no such row and nothing was written. The values stay set for the next row.
    SeekResult write(const QVariant &key);

    QString errorText() const;

private:
    friend class Database;
    struct Private;
    explicit RowUpdate(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Fails when the file is missing, the password does not open it, or another user's lock is in the way.
    bool open(const QString &path, Access access, const QString &password);
    bool isOpen() const;
    // Rolls back an open transaction, closes every cursor and the file. Safe to call at any time.
    void close();

    // Creates the table with its fields in order and its index, all or nothing.
    bool createTable(const TableDefinition &definition);
    QStringList tableNames();
    // The table as stored: field names, order, types, index. An empty name when there is no such table.
    TableDefinition tableDefinition(const QString &table);

    // The cursor stays owned by this Database; nullptr on failure.
    Cursor *openTable(const QString &table);
    // The query dialect of the system: SELECT [a],[b] (or *) FROM table, optional WHERE with =, <>, <, >,
    // >=, <=, BETWEEN .. AND .., LIKE '<Jet pattern>' (or LIKE ? with the pattern as a value), IS [NOT] NULL,
    // AND, OR, NOT and parentheses,
    // optional ORDER BY [a]ASC,[b]DESC, optional final ";". Text constants go to SQLite as bound
    // parameters. Texts sort in the Japanese order; rows equal in every key keep the table's order.
    // Each "?" in a comparison takes the next of the values (a "?" without a value, or a value without a
    // "?", fails the query).
    Cursor *openQuery(const QString &query, const QVariantList &values = {});

    // The rows of a query (the dialect of openQuery) as the engine produces them, in the query's order.
    // The reader stays owned by this Database; nullptr on failure.
    RowReader *readQuery(const QString &query, const QVariantList &values = {});
    // The fields of every row of the table in the order of its index (the order of a table cursor after
    // setIndex: the key fields compared exactly, not in the Japanese order), last row first when
    // descending. nullptr on failure (no such table or field, no index).
    // With keys: only the rows whose first keys.size() index fields equal them (compared exactly, as
    // Cursor::seek does), found through the index.
    RowReader *readTable(const QString &table, const QStringList &fields, bool descending = false,
                         const QVariantList &keys = {});
    // The number of rows of the table; -1 on failure.
    qint64 rowCount(const QString &table);

    // ---- A narrow copy of a wide table, kept by the file itself ----
    // A mirror holds a few fields of every row of a table under the row's own rowid, so that a read that
    // needs only those fields reads a small table instead of the wide one (every page read is decrypted).
    // Triggers stored in the file keep it: every INSERT, UPDATE and DELETE of the table, by this program or
    // by any other (the sqlcipher shell), changes the mirror in the same statement and so in the same
    // transaction. They are plain SQL, so the file stays readable and writable without our functions.
    //
    // Makes the mirror of the fields of the table (dropping an older one of that name first) and copies
    // every row, all or nothing; copied (when given) hears the number of rows copied so far, every so
    // often. Needs a connection open for writing.
    bool createMirror(const QString &table, const QString &mirror, const QStringList &fields,
                      const std::function<void(qint64 copied)> &copied = {});
    // Whether the mirror and its triggers are in the file exactly as createMirror makes them for these
    // fields; false also on failure (errorText says so).
    bool hasMirror(const QString &table, const QString &mirror, const QStringList &fields);
    // For adding many rows to the table in the open transaction: drops the insert triggers of the mirrors
    // (each a name and its fields, as createMirror made it), after which insertRow keeps each added row's
    // mirrored values and writes them into the mirrors, as the triggers would have, a batch of rows at a
    // time after the batch's rows of the table; finishHeldMirrors (also called by commit) writes the rest
    // and makes the triggers again. A mirror row written by the trigger after every wide row costs more
    // than the wide row itself; written in batches from the values insertRow bound, a fraction of it. Only insertRow
    // may change the table in between. The triggers are part of the transaction's schema, so
    // that a rollback (or a crash) gives them back as they were.
    bool holdMirrorInserts(const QString &table, const QList<std::pair<QString, QStringList>> &mirrors);
    bool finishHeldMirrors();
    // The fields of every row of the table in the table's own order (its rowids), nothing sorted; only
    // the rows from firstRowid to lastRowid when given.
    RowReader *readInStoredOrder(const QString &table, const QStringList &fields,
                                 qint64 firstRowid = std::numeric_limits<qint64>::min(),
                                 qint64 lastRowid = std::numeric_limits<qint64>::max());
    // The smallest and largest rowid of the table (found without reading the rows); false on failure or
    // for an empty table.
    bool rowidRange(const QString &table, qint64 &first, qint64 &last);
    // What tells one state of the file from every later one: the header bytes the engine itself compares
    // to know whether the pages it holds from an earlier read are still the file's (the change counter and
    // its neighbours, as they lie in the file: every commit rewrites them, encrypted anew), and the file's
    // size. Read under this connection's lock (a shared read-only connection holds it from open to close),
    // they belong to the rows read through it: the same bytes later mean that no one wrote the file in
    // between. Empty on failure.
    QByteArray fileState();

    // ---- Whole rows, also between two files ----
    // Attaches a second file, opened with the password, to this connection under the schema name, so that
    // one transaction spans both files and its commit is atomic over both (the rollback journal keeps a
    // list of the files of a transaction). On an exclusive connection the attached file is locked at once;
    // a lock in the way fails the attach after the short wait, and nothing stays attached. Callers that
    // attach in the order of their file numbers never wait on each other in a circle.
    bool attach(const QString &path, const QString &schema, const QString &password);
    // The rows of a table of this file ("main") or of an attached one; -1 on failure.
    qint64 rowCount(const QString &schema, const QString &table);
    // Whether a row of schema.table has keyField equal to key (compared exactly).
    SeekResult findKey(const QString &schema, const QString &table, const QString &keyField, const QVariant &key);
    // Whether a row of schema.table has keyField sorting after key (texts compared code by code).
    SeekResult findLaterKey(const QString &schema, const QString &table, const QString &keyField, const QVariant &key);
    // Adds to toSchema.table a copy of the fromSchema.table row whose keyField equals key: every field as
    // stored, except keyField, which becomes newKey. The tables share their definition. NotFound: there is
    // no such row and nothing was added.
    SeekResult copyRow(const QString &fromSchema, const QString &toSchema, const QString &table,
                       const QString &keyField, const QVariant &key, const QVariant &newKey);
    // Adds a row to schema.table with the values of the fields (fields not named get no value), each value
    // checked and stored as Cursor::setValue stores it (a text longer than its field fails). For bulk
    // additions over several files of one transaction.
    bool insertRow(const QString &schema, const QString &table, const QList<Field> &fields, const QVariantList &values);
    // Deletes the rows of schema.table whose keyField equals key; NotFound when there were none.
    SeekResult removeKey(const QString &schema, const QString &table, const QString &keyField, const QVariant &key);

    // ---- Many rows of a table, also of an attached file, in batches ----
    // The fields of the rows of schema.table whose keyField is greater than `after` (every row for a null
    // `after`), in the order of keyField compared exactly, at most `limit` rows. A walk over a whole table
    // that changes its rows reads a batch, changes it, and reads the batch after its last key.
    RowReader *readRowsAfter(const QString &schema, const QString &table, const QStringList &fields,
                             const QString &keyField, const QVariant &after, int limit);
    // Writes the values into the fields of the schema.table row whose keyField equals key, each value
    // checked against its field as Cursor::setValue checks it. NotFound: there is no such row and nothing
    // was written. The statement is prepared once per connection and list of fields.
    SeekResult updateRow(const QString &schema, const QString &table, const QString &keyField, const QVariant &key,
                         const QStringList &fields, const QVariantList &values);
    // The UPDATE of these fields of the schema.table row found by keyField, for writing many rows one after
    // the other (see RowUpdate). The update stays owned by this Database; nullptr (with the error) when the
    // file is not open for writing or a field does not exist.
    RowUpdate *prepareUpdate(const QString &schema, const QString &table, const QString &keyField,
                             const QStringList &fields);

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    QString errorText() const;
    // Whether the last open failed because the file did not decrypt with the password as a database: a
    // password that does not fit, or a file that is no database of ours.
    bool failedAsNotADatabase() const;
    // The cause of the last failure where the system named it (a full disk, a read-only file or folder, no
    // permission, a missing file); kept until the next open.
    platform::FileCause failureCause() const;

    struct Private;

private:
    friend Result compactDatabaseFile(const QString &, const QString &, const QString &);
    friend Result compactDatabaseFileInPlace(const QString &, const QString &, const QString &,
                                             const std::function<void()> &, const std::function<void()> &);
    friend Result checkDatabaseFile(const QString &, const QString &, QStringList &);
    std::unique_ptr<Private> d;
};

// Creates a new, empty file. Fails (and leaves no file) when the path exists or cannot be written.
Result createDatabaseFile(const QString &path, const QString &password);

// A name beside `path` for the file that will replace it ("<path>.<pid>-<random>.tmp"), one no file has; a
// leftover of a program killed on the way is never reused. Start-up deletes such files.
QString unusedTemporaryPath(const QString &path);

// Writes a compacted copy of source, with the same password, to target (which must not exist). The
// source is held exclusively meanwhile. On failure no target file is left.
Result compactDatabaseFile(const QString &source, const QString &target, const QString &password);

// Reads the whole file at path (opened shared and read-only) with the engine's integrity check and, for a
// file with a password, the check of every page's authentication code. findings receives what they report
// (empty when the file is sound). Failed when the file cannot be opened or read (a password that does not
// fit, another installation holding it), with the engine's text.
Result checkDatabaseFile(const QString &path, const QString &password, QStringList &findings);

// Compacts the file at path in place: the file is held exclusively throughout, a compacted copy is written
// to temporaryPath (which must not exist) and checked (every table's row count, the engine's integrity
// check), given the file's permissions, and renamed over the file while it is still held. On failure the file is as it was
// and no temporary file is left; a process that ends in between leaves at most the temporary file, a
// disposable partial copy. beforeReplace runs between the check and the rename (tests stop there);
// whileWorking is called every so often while the copy is written (it must not touch this file).
Result compactDatabaseFileInPlace(const QString &path, const QString &temporaryPath, const QString &password,
                                  const std::function<void()> &beforeReplace = {},
                                  const std::function<void()> &whileWorking = {});

} // namespace storage
