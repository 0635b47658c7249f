/*
 * Wraps SQLite connections, optionally encrypted, behind a record-style interface. An open
 * database hands out cursors and forward-only readers, which it owns and destroys on close.
 * Queries pass through the dialect translator, while table access builds its own SQL and brings
 * written values into the stored form of their field. Table cursors hold a rowid and read the list
 * of all rowids only when a move needs it; the end of a transaction makes them read again. Row
 * operations on attached files reuse prepared statements. Files are compacted through an attached
 * copy that is checked before it counts.
 */
#include "engine.h"

#include "keyderivation.h"
#include "querydialect.h"
#include "textcompare.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// ---------------------------------------------------------------------------------------------------
// Statements

class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    // Finalizing a null statement does nothing, so default-constructed, moved-from and failed
    // statements need no special case.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // Texts are bound without a copy and point into m_texts, so the statement and its texts must
    // travel together. Moving the vector leaves the characters where they are.
    Statement(Statement &&o) noexcept
        : m_stmt(std::exchange(o.m_stmt, nullptr)), m_rc(o.m_rc), m_texts(std::move(o.m_texts))
    {}
    Statement &operator=(Statement &&o) noexcept
    {
        // The swap hands the old statement to the temporary on the right, which finalizes it at
        // the end of the assignment. RowReader::next() relies on this to let go of the file by
        // assigning an empty Statement.
        std::swap(m_stmt, o.m_stmt);
        m_rc = o.m_rc;
        std::swap(m_texts, o.m_texts);
        return *this;
    }

    // Both tests count: SQLite reports SQLITE_OK with a null statement for text that holds no SQL,
    // such as blanks or a comment. Callers ask this before they bind or step.
    bool prepared() const { return m_stmt != nullptr && m_rc == SQLITE_OK; }
    int prepareResult() const { return m_rc; }
    sqlite3_stmt *get() const { return m_stmt; }

    void reset()
    {
        // sqlite3_reset keeps the bindings, so they are cleared separately. Otherwise a reused
        // statement could carry a value of the previous row into a parameter that is not bound
        // again; a cleared parameter reads as NULL.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    // 1-based, like SQLite.
    bool bind(int i, const QVariant &v)
    {
        int rc = SQLITE_OK;
        // In Qt 6 a variant that holds a null QString is not itself null, so such a string is
        // bound as empty text. Only an invalid variant or a typed null becomes NULL here.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                // True is written as -1, the same form storedValue() gives a Boolean field, so a
                // bound bool compares equal to a stored one.
                rc = sqlite3_bind_int64(m_stmt, i, v.toBool() ? -1 : 0);
                break;
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(m_stmt, i, v.toLongLong());
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // The byte array is a local variable, so SQLite has to take its own copy, unlike
                // the texts below.
                rc = sqlite3_bind_blob64(m_stmt, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // The statement keeps the text until the parameter is bound again, so SQLite need not copy it.
                if (m_texts.size() <= size_t(i))
                    m_texts.resize(size_t(std::max(i, sqlite3_bind_parameter_count(m_stmt))) + 1);
                // The first text sizes the list for the whole statement: binding parameter 1 of
                // five makes six slots, with slot 0 unused. Assigning to a slot may free the text
                // SQLite still points to, so the new bind has to follow before anything else uses
                // the statement.
                QByteArray &s = m_texts[size_t(i)];
                s = v.toString().toUtf8();
                rc =
                    sqlite3_bind_text64(m_stmt, i, s.constData(), sqlite3_uint64(s.size()), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
            }
        }
        return rc == SQLITE_OK;
    }

    int step() { return sqlite3_step(m_stmt); }

    QVariant column(int i, FieldType type) const
    {
        // NULL is recognised before a value is read, because the accessors below would turn it
        // into 0, false or empty text. The type must also be asked first: SQLite leaves it
        // undefined once a conversion has taken place.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL:
            return {};
        default:
            break;
        }
        switch (type) {
        case FieldType::Text:
        case FieldType::Memo: {
            // The text is fetched before its length, since the fetch may convert the value to
            // UTF-8 and sqlite3_column_bytes must measure the converted form.
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i));
        }
        case FieldType::Long:
        case FieldType::Integer:
            // storedValue() admits at most the 32-bit range to these fields, so the narrowing
            // loses nothing of a value written through it.
            return int(sqlite3_column_int64(m_stmt, i));
        case FieldType::Double:
            return sqlite3_column_double(m_stmt, i);
        case FieldType::Boolean:
            // Any nonzero number reads as true, so a 1 written by another program counts just like
            // the -1 written here.
            return sqlite3_column_int64(m_stmt, i) != 0;
        }
        return {};
    }

    qint64 int64(int i) const { return sqlite3_column_int64(m_stmt, i); }
    QString text(int i) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        // NULL becomes a null string here, which is enough for the names and declarations read
        // from the schema.
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
    std::vector<QByteArray> m_texts; // the bound texts, by parameter number
};

QString describe(sqlite3 *db, int rc)
{
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, which is SQLITE_BUSY. The mask gives the variants the same message.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return u"the password does not open the file, or it is not a database file"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"the file is in use by another user"_s;
    case SQLITE_CANTOPEN:
        return u"the file cannot be opened"_s;
    case SQLITE_READONLY:
        return u"the file is open for reading only"_s;
    default:
        break;
    }
    // sqlite3_errmsg speaks of the latest call on the connection, so a failure must be described
    // before another statement runs or the connection is closed. Without a connection only the
    // general text of the code is available.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// ---------------------------------------------------------------------------------------------------
// Functions registered on every connection

int japaneseCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // SQLite passes the lengths in bytes while the views count UTF-16 units, so 6 bytes make a
    // view of 3 units. The texts are not zero-terminated, which is why the length has to be passed
    // along.
    return text::compareJapanese(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                                 QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

QStringView textArgument(sqlite3_value *v)
{
    // The text is requested before its size so that the size is that of the UTF-16 form. The view
    // points into memory of SQLite and holds only during the current function call; NULL gives an
    // empty view.
    const void *p = sqlite3_value_text16(v);
    return QStringView(static_cast<const char16_t *>(p), p ? sqlite3_value_bytes16(v) / 2 : 0);
}

void foldFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString folded = text::fold(textArgument(argv[0]));
    // The folded string ends with this function, so SQLite is told to copy it. The length is in
    // bytes, two for each UTF-16 unit.
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// like_pattern(pattern, value): the parsed pattern is kept with the statement while the pattern argument
// stays the same (a bound parameter), so it is parsed once per query.
void likeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // As with SQL's own LIKE, NULL on either side gives NULL, and a WHERE clause then drops the
    // row.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto *pattern = static_cast<text::LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        pattern = new text::LikePattern(textArgument(argv[0]));
        sqlite3_set_auxdata(ctx, 0, pattern, [](void *p) { delete static_cast<text::LikePattern *>(p); });
        // SQLite may have dropped it at once; ask again so as not to use a deleted object.
        pattern = static_cast<text::LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            // The parsed pattern could not be kept, so this row is matched with a local one and
            // the next call parses again. The result is the same, only slower.
            const text::LikePattern once(textArgument(argv[0]));
            sqlite3_result_int(ctx, once.matches(textArgument(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, pattern->matches(textArgument(argv[1])) ? 1 : 0);
}

bool registerFunctions(sqlite3 *db)
{
    // Registration belongs to a connection, so open() repeats it for each one before any query
    // runs. SQLITE_DETERMINISTIC lets SQLite evaluate a call with constant arguments once instead
    // of for every row, which demands that the result depend on the arguments alone.
    return sqlite3_create_collation_v2(db, dialect::collationName, SQLITE_UTF16, nullptr, japaneseCollation, nullptr)
               == SQLITE_OK
           && sqlite3_create_function_v2(db, dialect::foldFunction, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                         foldFunction, nullptr, nullptr, nullptr)
                  == SQLITE_OK
           && sqlite3_create_function_v2(db, dialect::likeFunction, 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                         likeFunction, nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

// ---------------------------------------------------------------------------------------------------
// Keys

QByteArray rawKeyText(const QByteArray &key, const QByteArray &salt = {})
{
    // SQLCipher takes a key written as x'...' as raw bytes and skips its own passphrase
    // derivation. In this form it expects 64 hex digits for the key, or 96 when the 16 bytes of
    // salt follow. The salt is added only for a new file, as an existing one carries it in its
    // header.
    return "x'" + key.toHex() + salt.toHex() + "'";
}

// ---------------------------------------------------------------------------------------------------
// Field values

QString typeName(const Field &f)
{
    // The declared type is where the file records a field's type and size, and
    // fieldFromDeclaration() reads it back, so the two must change together. SQLite itself does
    // not enforce the size in TEXT(n); storedValue() does.
    switch (f.type) {
    case FieldType::Text:
        return u"TEXT("_s + QString::number(f.size) + u')';
    case FieldType::Memo:
        return u"TEXT"_s;
    case FieldType::Long:
        return u"INTEGER"_s;
    case FieldType::Integer:
        return u"SMALLINT"_s;
    case FieldType::Double:
        return u"DOUBLE"_s;
    case FieldType::Boolean:
        return u"BOOLEAN"_s;
    }
    return u"TEXT"_s;
}

Field fieldFromDeclaration(const QString &name, const QString &declared)
{
    // TEXT(50) has 8 characters, so mid(5, 2) yields 50 as the size. The order of the tests
    // matters: SMALLINT contains INT and would become a Long if the general test came first.
    // Declarations that are not recognised are treated as memo text, which has no length limit.
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(u"TEXT(") && t.endsWith(u')'))
        return Field::text(name, t.mid(5, t.size() - 6).trimmed().toInt());
    if (t == u"TEXT")
        return Field::memo(name);
    if (t == u"SMALLINT")
        return Field::integer(name);
    if (t == u"BOOLEAN")
        return Field::boolean(name);
    if (t.contains(u"INT"))
        return Field::longInt(name);
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return Field::real(name);
    return Field::memo(name);
}

std::optional<qint64> wholeNumber(const QVariant &v)
{
    bool ok = false;
    double d = 0;
    // Yes counts as -1 here as well, so a bool written to a number field and one written to a
    // Boolean field store the same number.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    // Text is trimmed and read as a decimal number, so " 2.5 " gives 2 and "3.5" gives 4 after the
    // rounding below. Text that is no number yields no value, which the callers turn into an error
    // of their own.
    if (v.typeId() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok);
    else
        d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return qint64(std::nearbyint(d)); // halves to the even neighbour, as Jet rounds
}

// The value as it will be stored in field f, or an error text.
QVariant storedValue(const Field &f, const QVariant &v, QString *error)
{
    // Null is accepted for every field type, and whether a column allows it is left to the NOT
    // NULL rule in the table. An invalid result therefore does not signal failure: callers start
    // with an empty error text and test that. On success the text is left untouched.
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.type) {
    case FieldType::Text: {
        const QString s = v.toString();
        // The length is counted in UTF-16 units, so a character outside the basic plane takes two
        // of them. A text that is too long is refused and not cut.
        if (s.size() > f.size) {
            *error = u"the value is too long for the field "_s + f.name + u" (at most "_s + QString::number(f.size)
                     + u" characters)"_s;
            return {};
        }
        return s;
    }
    case FieldType::Memo:
        return v.toString();
    case FieldType::Long:
    case FieldType::Integer: {
        const auto n = wholeNumber(v);
        // The range is tested after rounding: for an Integer field 32767.4 becomes 32767 and is
        // stored, while 32767.5 becomes 32768 and is refused. The result is kept as a 64-bit
        // number whatever the field, and Cursor::value() narrows it again.
        const qint64 low = f.type == FieldType::Long ? -2147483648LL : -32768;
        const qint64 high = f.type == FieldType::Long ? 2147483647LL : 32767;
        if (!n) {
            *error = u"not a number for the field "_s + f.name;
            return {};
        }
        if (*n < low || *n > high) {
            *error = u"the value is out of range for the field "_s + f.name;
            return {};
        }
        return *n;
    }
    case FieldType::Double: {
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        // Infinity and NaN are refused as well; SQLite has no way to store NaN and would turn it
        // into NULL.
        if (!ok || !std::isfinite(d)) {
            *error = u"not a number for the field "_s + f.name;
            return {};
        }
        return d;
    }
    case FieldType::Boolean: {
        // Only the words true and false are recognised, in any case; other text has to be a
        // number. The text "2" is thus stored as -1, and "yes" is an error.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0)
                return qint64(-1);
            if (s.compare(u"false", Qt::CaseInsensitive) == 0)
                return qint64(0);
        }
        const auto n = wholeNumber(v);
        if (!n) {
            *error = u"not a yes/no value for the field "_s + f.name;
            return {};
        }
        return qint64(*n != 0 ? -1 : 0);
    }
    }
    return {};
}

int fieldIndex(const QList<Field> &fields, const QString &name)
{
    // Case is ignored, as SQLite does for column names. The SQL built afterwards uses the spelling
    // found in the field list and not the caller's.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString storedIndexName(const QString &table, const QString &index)
{
    // Index names share one namespace across a SQLite schema, while callers name an index within
    // its table. With the table in front, Items and Groups can both have an index Key, stored as
    // Items_Key and Groups_Key. Database::Private::table() strips the prefix again.
    return table + u'_' + index;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Database internals

struct Database::Private
{
    sqlite3 *db = nullptr;
    Access access = Access::Shared;
    QString path;
    bool transaction = false;  // a transaction of the caller
    bool heldReadLock = false; // the read transaction of a shared read-only open
    QString error;
    bool notADatabase = false; // the last failure: the key does not open the file, or it is no database
    // Cursors and readers stay here until close(), even when the caller has finished with them.
    // The plain pointers handed out are therefore valid as long as the connection is open, and the
    // lists grow with every open.
    std::vector<std::unique_ptr<Cursor>> cursors;
    std::vector<std::unique_ptr<RowReader>> readers;
    // A definition is kept until createTable() or close() empties the list, so a schema changed
    // through another connection is not noticed in between.
    QHash<QString, TableDefinition> tables; // by lower-case name
    // Statements of the row operations, prepared once per connection: a copy of many rows runs the same
    // few statements again and again.
    std::unordered_map<QString, std::unique_ptr<Statement>> rowStatements;
    Statement *rowStatement(const QString &sql);
    // Whether a row of schema.table has keyField in the comparison ("=", ">") with key.
    SeekResult seekKey(const QString &schema, const QString &table, const QString &keyField, const QString &comparison,
                       const QVariant &key);
    // The INSERT of the last insertRow(), so that a bulk addition does not build its text for every row.
    struct LastInsert
    {
        QString schema;
        QString table;
        QList<Field> fields;
        // Points into rowStatements, whose entries are held by pointer and so keep their address
        // when the map grows. It has to be reset whenever that map is emptied, as close() does.
        Statement *statement = nullptr;
    } lastInsert;
    // The column names of schema.table in stored order; empty (with the error) on failure.
    QStringList columnNames(const QString &schema, const QString &table);
    // The fields of schema.table with their types, read once per connection; empty (with the error) on
    // failure.
    QHash<QString, QList<Field>> schemaFields;
    QList<Field> fieldsOf(const QString &schema, const QString &table);

    // This covers both read-only modes, whether the file itself was opened read-only or the
    // connection merely forbids changes.
    bool readOnly() const { return access == Access::SharedReadOnly || access == Access::ExclusiveReadOnly; }
    // True when the file is open for writing; else false with the error set.
    bool canWrite()
    {
        if (!db)
            return fail(u"the file is not open"_s);
        if (readOnly())
            return fail(u"the file is open for reading only"_s);
        return true;
    }

    bool fail(const QString &message)
    {
        error = message;
        return false;
    }
    bool failRc(int rc)
    {
        // Set anew by each SQLite failure, so a later error of another kind clears it. Messages
        // set through fail() alone leave it as it was, which is why open() sets it by hand when
        // the file has no salt.
        notADatabase = (rc & 0xff) == SQLITE_NOTADB;
        fail(describe(db, rc));
        platform::logFailure(u"database"_s, path, error);
        return false;
    }

    bool exec(const QString &sql)
    {
        Statement s(db, sql);
        if (!s.prepared())
            return failRc(s.prepareResult());
        int rc;
        // Rows are stepped through and discarded. The stepping is what matters: a SELECT takes its
        // read lock and meets a wrong key only when it runs, and the export function does its work
        // during the step.
        while ((rc = s.step()) == SQLITE_ROW) {}
        return rc == SQLITE_DONE || failRc(rc);
    }

    TableDefinition table(const QString &name);
    // The table of an open file, or an empty definition with the error set.
    TableDefinition existingTable(const QString &name)
    {
        if (!db) {
            fail(u"the file is not open"_s);
            return {};
        }
        TableDefinition def = table(name);
        if (def.name.isEmpty())
            fail(u"no table named "_s + name);
        return def;
    }
    // Translates a query of the dialect, prepares it and binds its values; false (with the error) on
    // failure.
    bool prepareQuery(const QString &query, const QVariantList &values, Statement &statement, QList<Field> &columns);
};

struct Cursor::Private
{
    // The database that owns this cursor. Its error text is separate: a failure of the cursor is
    // kept in the cursor's own error.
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
    // Identifies the current row of a table cursor while onRow is true. It stays valid when the
    // order is dropped, and loadOrder() uses it to find the row's new position.
    qint64 rowid = 0;

    mutable QVariantList rowValues; // the current row of a table cursor
    mutable bool rowLoaded = false;

    enum class Editing { None, Adding, Changing } editing = Editing::None;
    // An invalid variant stands for NULL, so the presence of the key, and not its value, tells
    // whether a field was written.
    QHash<int, QVariant> pending;      // field index -> stored value
    // An unknown field name is recorded under -1. No later setValue() removes that entry, so
    // update() keeps refusing until the edit is cancelled or begun again.
    QHash<int, QString> pendingErrors; // field index -> why the value was refused

    bool fail(const QString &message) const
    {
        error = message;
        return false;
    }

    QString orderBy() const
    {
        QStringList keys;
        if (indexSelected) {
            for (const QString &k : table.index.fields)
                keys.append(dialect::quoteName(k));
        }
        // The rowid makes the order complete: rows with equal key fields keep a fixed sequence, so
        // positions mean the same after each reload. Without a selected index it is the only key.
        keys.append(u"rowid"_s);
        return keys.join(u", "_s);
    }

    bool loadOrder()
    {
        if (orderLoaded)
            return true;
        // Only the rowids are read, not the rows, so a large table costs one number per row.
        // loadRow() fetches the fields of the current row on demand.
        Statement s(db->db, u"SELECT rowid FROM "_s + dialect::quoteName(table.name) + u" ORDER BY "_s + orderBy());
        if (!s.prepared())
            return fail(describe(db->db, s.prepareResult()));
        order.clear();
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            order.push_back(s.int64(0));
        if (rc != SQLITE_DONE)
            return fail(describe(db->db, rc));
        orderLoaded = true;
        // The current row is looked up again by its rowid. If the new order is 5, 9, 2 and the
        // cursor is on rowid 9, pos becomes 1. A row that has vanished in the meantime leaves the
        // cursor with no current row and an unknown position.
        if (onRow) {
            const auto it = std::find(order.begin(), order.end(), rowid);
            pos = it == order.end() ? -1 : int(it - order.begin());
            posKnown = it != order.end();
            onRow = posKnown;
        }
        return true;
    }

    // For a table cursor this is the size of the list read so far, which is 0 before loadOrder()
    // has run. It says something about the table only when rowsKnown() is true.
    int size() const { return query ? int(rows.size()) : int(order.size()); }

    // Puts the cursor on pos (or before / after the rows).
    void place(int p)
    {
        // Expects the rows to be known, so callers run prepareMove() first. Values from -1 to
        // size() are meaningful; both ends leave the cursor without a current row. The loaded
        // field values belong to the old row and are dropped.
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
        // A move abandons an open edit without writing it. The edit is gone even when the move
        // then fails.
        editing = Editing::None;
        pending.clear();
        pendingErrors.clear();
        return query || loadOrder();
    }

    bool loadRow() const
    {
        if (rowLoaded)
            return true;
        Statement s(db->db, u"SELECT * FROM "_s + dialect::quoteName(table.name) + u" WHERE rowid = ?1"_s);
        if (!s.prepared())
            return fail(describe(db->db, s.prepareResult()));
        s.bind(1, rowid);
        const int rc = s.step();
        // No row means that the rowid was deleted after the cursor reached it, perhaps by another
        // connection. That gets its own message, since SQLITE_DONE is not an error to SQLite.
        if (rc != SQLITE_ROW)
            return fail(rc == SQLITE_DONE ? u"the current row no longer exists"_s : describe(db->db, rc));
        rowValues.clear();
        for (int i = 0; i < fields.size(); ++i)
            rowValues.append(s.column(i, fields[i].type));
        rowLoaded = true;
        return true;
    }

    // Moves to the first row of the current order without reading the whole order.
    bool moveToFirstCheaply()
    {
        Statement s(db->db, u"SELECT rowid FROM "_s + dialect::quoteName(table.name) + u" ORDER BY "_s + orderBy()
                                + u" LIMIT 1"_s);
        if (!s.prepared())
            return fail(describe(db->db, s.prepareResult()));
        const int rc = s.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(describe(db->db, rc));
        // The full order is left for the first move. Position 0 is right without it, and
        // loadOrder() looks the rowid up again once it runs.
        orderLoaded = false;
        rowLoaded = false;
        afterDelete = false;
        onRow = rc == SQLITE_ROW;
        rowid = onRow ? s.int64(0) : 0;
        // Known to be the first row; an empty table is known to have no rows at all.
        pos = onRow ? 0 : -1;
        posKnown = true;
        // For an empty table the empty list counts as loaded, so bof() and eof() both answer true
        // at once without another query.
        if (!onRow) {
            order.clear();
            orderLoaded = true;
        }
        return true;
    }

    // Committed or rolled-back changes: read the row and the order again when next needed.
    void invalidate()
    {
        rowLoaded = false;
        // The rows of a query are a copy made when it was opened, so the end of a transaction does
        // not touch them.
        if (query)
            return;
        orderLoaded = false;
        // A current row can be found again by its rowid, and before the first row stays before the
        // first row. A place after the last row or at a deleted row was only an index into the old
        // list and loses its meaning, so moves from there fail until the cursor is placed anew.
        posKnown = onRow || (posKnown && pos < 0);
        afterDelete = false;
    }

    bool rowsKnown() const { return query || orderLoaded; }

    bool writable() const
    {
        if (query)
            return fail(u"the rows of a query cannot be changed"_s);
        if (db->readOnly())
            return fail(u"the file is open for reading only"_s);
        return true;
    }
};

bool Database::Private::prepareQuery(const QString &query, const QVariantList &values, Statement &statement,
                                     QList<Field> &columns)
{
    if (!db)
        return fail(u"the file is not open"_s);
    // The translator looks table definitions up through table(), which shares the connection's
    // cache and gives an empty definition for an unknown name.
    const dialect::Translation t = dialect::translate(
        query, [this](const QString &name) { return table(name); }, values);
    if (!t.error.isEmpty())
        return fail(t.error);
    statement = Statement(db, t.sql);
    if (!statement.prepared())
        return failRc(statement.prepareResult());
    // The translation's own parameter list is bound, not the values passed in, and it is numbered
    // from 1. The columns it returns later tell column() how to read each result.
    for (int i = 0; i < t.parameters.size(); ++i)
        statement.bind(i + 1, t.parameters[i]);
    columns = t.columns;
    return true;
}

// Reads a definition from the schema of the main file and caches it by lower-case name. An unknown
// table gives an empty definition that is not cached, so a table created later is found. The name
// keeps the spelling stored in the file, which the index prefix below depends on.
TableDefinition Database::Private::table(const QString &name)
{
    const QString key = name.toLower();
    if (auto it = tables.constFind(key); it != tables.cend())
        return *it;

    TableDefinition def;
    {
        Statement s(db, u"SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)"_s);
        if (!s.prepared())
            return {};
        s.bind(1, name);
        if (s.step() != SQLITE_ROW)
            return {};
        def.name = s.text(0);
    }
    {
        Statement s(db, u"PRAGMA table_info("_s + dialect::quoteName(def.name) + u')');
        QHash<QString, bool> notNull;
        // In the rows of table_info column 1 is the name, 2 the declared type and 3 the NOT NULL
        // flag. The flags are collected because they decide below whether the index is primary.
        while (s.prepared() && s.step() == SQLITE_ROW) {
            def.fields.append(fieldFromDeclaration(s.text(1), s.text(2)));
            notNull.insert(s.text(1).toLower(), s.int64(3) != 0);
        }
        Statement list(db, u"PRAGMA index_list("_s + dialect::quoteName(def.name) + u')');
        const QString prefix = def.name + u'_';
        while (list.prepared() && list.step() == SQLITE_ROW) {
            const QString stored = list.text(1);
            // Indexes that do not follow the naming of storedIndexName() are passed over, among
            // them the automatic ones of SQLite. The first that fits is taken and the search ends,
            // as a definition holds one index.
            if (!stored.startsWith(prefix))
                continue;
            def.index.name = stored.mid(prefix.size());
            def.index.unique = list.int64(2) != 0;
            Statement info(db, u"PRAGMA index_info("_s + dialect::quoteName(stored) + u')');
            bool allNotNull = true;
            while (info.prepared() && info.step() == SQLITE_ROW) {
                def.index.fields.append(info.text(2));
                allNotNull = allNotNull && notNull.value(info.text(2).toLower());
            }
            // The file has no mark for a primary index, so it is inferred: unique, with each key
            // column declared NOT NULL. createTable() writes NOT NULL for the key fields of a
            // primary index, which makes the two agree.
            def.index.primary = def.index.unique && allNotNull;
            break;
        }
        if (def.index.name.isEmpty())
            def.index = Index{{}, {}, false, false};
    }
    tables.insert(key, def);
    return def;
}

// ---------------------------------------------------------------------------------------------------
// Cursor

Cursor::Cursor(std::unique_ptr<Private> p) : d(std::move(p)) {}
Cursor::~Cursor() = default;

bool Cursor::bof() const
{
    if (d->onRow || !d->posKnown || d->afterDelete)
        return false;
    // A cursor without rows is before the first and after the last row at the same time, so both
    // bof() and eof() are true. An unknown position, as after a seek that found nothing, is
    // neither.
    return d->pos < 0 || (d->rowsKnown() && d->size() == 0);
}

bool Cursor::eof() const
{
    if (d->onRow || !d->posKnown || d->afterDelete)
        return false;
    // While the order has not been read this answers false: the end cannot be told before the
    // number of rows is known.
    return d->rowsKnown() && (d->size() == 0 || d->pos >= d->size());
}

bool Cursor::moveFirst()
{
    if (!d->prepareMove())
        return false;
    d->place(d->size() == 0 ? -1 : 0);
    return d->size() > 0 || d->fail(u"there are no rows"_s);
}

bool Cursor::moveLast()
{
    if (!d->prepareMove())
        return false;
    // With no rows size() - 1 is -1, which place() takes as before the first row.
    d->place(d->size() - 1);
    return d->size() > 0 || d->fail(u"there are no rows"_s);
}

bool Cursor::moveNext()
{
    if (!d->prepareMove())
        return false;
    // A seek that found nothing leaves no place to move on from. Only moveFirst(), moveLast(),
    // setIndex() or a successful seek gives the cursor a position again.
    if (!d->posKnown)
        return d->fail(u"there is no current row"_s);
    if (d->afterDelete) { // the position already names the row that followed the deleted one
        d->place(d->pos);
        return true;
    }
    if (d->pos >= d->size())
        return d->fail(u"the cursor is already after the last row"_s);
    // Stepping off the last row succeeds: with three rows the move from 2 to 3 returns true and
    // eof() becomes true, and only the next call fails. Loops must therefore test eof() and not
    // the result.
    d->place(d->pos + 1);
    return true;
}

bool Cursor::movePrevious()
{
    if (!d->prepareMove())
        return false;
    if (!d->posKnown)
        return d->fail(u"there is no current row"_s);
    if (d->pos < 0)
        return d->fail(u"the cursor is already before the first row"_s);
    // This also holds after a deletion. If row 2 of five was deleted, pos is still 2 and names the
    // old row 3, so moveNext() stays at 2 and movePrevious() goes to 1.
    d->place(d->pos - 1);
    return true;
}

int Cursor::recordCount() const
{
    if (d->query)
        return int(d->rows.size());
    // Table rows are counted in the file each time, so the result includes rows that are not yet
    // in the loaded order. A failure gives -1, which callers must tell from an empty table.
    Statement s(d->db->db, u"SELECT count(*) FROM "_s + dialect::quoteName(d->table.name));
    if (!s.prepared() || s.step() != SQLITE_ROW) {
        d->fail(describe(d->db->db, sqlite3_errcode(d->db->db)));
        return -1;
    }
    return int(s.int64(0));
}

QStringList Cursor::fieldNames() const
{
    QStringList names;
    for (const Field &f : d->fields)
        names.append(f.name);
    return names;
}

QList<Field> Cursor::fields() const
{
    return d->fields;
}

QVariant Cursor::value(const QString &field, bool *ok) const
{
    auto result = [&](bool good, const QVariant &v) {
        if (ok)
            *ok = good;
        return v;
    };
    const int i = fieldIndex(d->fields, field);
    if (i < 0) {
        d->fail(u"no field named "_s + field);
        return result(false, {});
    }
    // During an edit the values already written are seen before those in the file. A refused value
    // is not among them, so the field still shows its earlier content.
    if (d->editing != Private::Editing::None && d->pending.contains(i)) {
        const QVariant v = d->pending.value(i);
        if (!v.isValid())
            return result(true, {});
        // Pending values are kept in stored form; read them back in the field's own type.
        switch (d->fields[i].type) {
        case FieldType::Long:
        case FieldType::Integer:
            return result(true, int(v.toLongLong()));
        case FieldType::Boolean:
            return result(true, v.toLongLong() != 0);
        default:
            return result(true, v);
        }
    }
    // A new row has no stored values to fall back on: a field not yet written reads as NULL with
    // ok set, even though the cursor may still be on another row.
    if (d->editing == Private::Editing::Adding)
        return result(true, {});
    if (!d->onRow) {
        d->fail(u"there is no current row"_s);
        return result(false, {});
    }
    if (d->query)
        return result(true, d->rows[d->pos][i]);
    if (!d->loadRow())
        return result(false, {});
    return result(true, d->rowValues[i]);
}

bool Cursor::addNew()
{
    if (!d->writable())
        return false;
    // The cursor stays where it is. After update() the former row is still current, and the new
    // row is reached by moving or seeking.
    d->editing = Private::Editing::Adding;
    d->pending.clear();
    d->pendingErrors.clear();
    return true;
}

bool Cursor::edit()
{
    if (!d->writable())
        return false;
    // The row's existence is not checked here. If another connection has deleted it, update()
    // finds out when no row is changed.
    if (!d->onRow)
        return d->fail(u"there is no current row"_s);
    d->editing = Private::Editing::Changing;
    d->pending.clear();
    d->pendingErrors.clear();
    return true;
}

bool Cursor::setValue(const QString &field, const QVariant &value)
{
    if (d->editing == Private::Editing::None)
        return d->fail(u"a value is written without addNew or edit"_s);
    const int i = fieldIndex(d->fields, field);
    if (i < 0) {
        d->pendingErrors.insert(-1, u"no field named "_s + field);
        return d->fail(u"no field named "_s + field);
    }
    QString error;
    const QVariant stored = storedValue(d->fields[i], value, &error);
    if (!error.isEmpty()) {
        // The refusal is remembered, so a caller that ignores the result cannot store an
        // incomplete row: update() fails until the same field is given an acceptable value.
        d->pendingErrors.insert(i, error);
        return d->fail(error);
    }
    d->pendingErrors.remove(i);
    d->pending.insert(i, stored);
    return true;
}

bool Cursor::update()
{
    if (d->editing == Private::Editing::None)
        return d->fail(u"update without addNew or edit"_s);
    // The edit stays open, so the caller can set the field again and repeat update(). With several
    // refused values the one reported is arbitrary, as the hash has no order.
    if (!d->pendingErrors.isEmpty())
        return d->fail(d->pendingErrors.cbegin().value());
    if (!d->writable())
        return false;

    QList<int> changed = d->pending.keys();
    // A hash yields its keys in no fixed order. Sorting makes the statement list the fields in
    // table order, and the bind loop below runs through the same list, so number and value match.
    std::sort(changed.begin(), changed.end());
    const QString table = dialect::quoteName(d->table.name);
    QString sql;
    if (d->editing == Private::Editing::Adding) {
        if (changed.isEmpty()) {
            sql = u"INSERT INTO "_s + table + u" DEFAULT VALUES"_s;
        } else {
            QStringList names, marks;
            for (int i : changed) {
                names.append(dialect::quoteName(d->fields[i].name));
                marks.append(u"?"_s + QString::number(marks.size() + 1));
            }
            sql = u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s)
                  + u')';
        }
    } else {
        // An edit that wrote nothing succeeds without a statement, since an UPDATE with an empty
        // SET list would be a syntax error. A new row without values is still inserted, with the
        // defaults of the table.
        if (changed.isEmpty()) {
            d->editing = Private::Editing::None;
            return true;
        }
        QStringList sets;
        for (int i : changed)
            sets.append(dialect::quoteName(d->fields[i].name) + u" = ?"_s + QString::number(sets.size() + 1));
        sql = u"UPDATE "_s + table + u" SET "_s + sets.join(u", "_s) + u" WHERE rowid = ?"_s
              + QString::number(changed.size() + 1);
    }

    Statement s(d->db->db, sql);
    if (!s.prepared())
        return d->fail(describe(d->db->db, s.prepareResult()));
    int n = 1;
    for (int i : changed)
        s.bind(n++, d->pending.value(i));
    // After the loop n is one past the last value. With two changed fields these are ?1 and ?2,
    // and the rowid becomes ?3, matching the number put into the WHERE clause.
    if (d->editing == Private::Editing::Changing)
        s.bind(n, d->rowid);
    const int rc = s.step();
    // A failure such as a duplicate key leaves the edit and its values in place, so the caller may
    // correct them and try again or cancel.
    if (rc != SQLITE_DONE)
        return d->fail(describe(d->db->db, rc));
    // SQLite counts the rows matched, even when the new values equal the old ones, so zero means
    // that the row is gone.
    if (d->editing == Private::Editing::Changing && sqlite3_changes(d->db->db) == 0)
        return d->fail(u"the current row no longer exists"_s);

    // Writing a key field counts as a change of key even when the value is the same; the cost is
    // only that the order is read once more.
    const bool keyChanged = std::any_of(changed.cbegin(), changed.cend(), [&](int i) {
        return d->table.index.fields.contains(d->fields[i].name, Qt::CaseInsensitive);
    });
    if (d->editing == Private::Editing::Adding || keyChanged) {
        // The new or moved row takes its place in the order when the order is next read.
        d->orderLoaded = false;
        d->posKnown = d->onRow || (d->posKnown && d->pos < 0);
    }
    d->editing = Private::Editing::None;
    d->pending.clear();
    // The values are read from the file again, so value() shows what was stored, including column
    // defaults and conversions by SQLite.
    d->rowLoaded = false;
    return true;
}

void Cursor::cancelUpdate()
{
    d->editing = Private::Editing::None;
    d->pending.clear();
    d->pendingErrors.clear();
}

bool Cursor::remove()
{
    if (!d->writable())
        return false;
    if (!d->onRow)
        return d->fail(u"there is no current row"_s);
    d->editing = Private::Editing::None;
    d->pending.clear();
    d->pendingErrors.clear();
    Statement s(d->db->db, u"DELETE FROM "_s + dialect::quoteName(d->table.name) + u" WHERE rowid = ?1"_s);
    if (!s.prepared())
        return d->fail(describe(d->db->db, s.prepareResult()));
    s.bind(1, d->rowid);
    // A row that is already gone also ends in SQLITE_DONE and counts as removed.
    const int rc = s.step();
    if (rc != SQLITE_DONE)
        return d->fail(describe(d->db->db, rc));
    // No current row now; the position keeps naming the place of the deleted row, so that moveNext
    // reaches the row after it and movePrevious the row before it.
    if (d->orderLoaded && d->posKnown) {
        d->order.erase(d->order.begin() + d->pos);
        d->afterDelete = true;
    } else {
        d->orderLoaded = false;
        d->posKnown = false;
    }
    d->onRow = false;
    d->rowLoaded = false;
    return true;
}

bool Cursor::setIndex(const QString &indexName)
{
    if (d->query)
        return d->fail(u"a query has no index"_s);
    // The table definition holds a single index, so this only confirms its name, ignoring case,
    // and switches the cursor from rowid order to key order.
    if (d->table.index.name.isEmpty() || d->table.index.name.compare(indexName, Qt::CaseInsensitive) != 0)
        return d->fail(u"the table "_s + d->table.name + u" has no index named "_s + indexName);
    d->editing = Private::Editing::None;
    d->indexSelected = true;
    // The move also drops an order that was read before, because that list was sorted without the
    // index fields.
    return d->moveToFirstCheaply();
}

SeekResult Cursor::seek(const QVariantList &keys)
{
    if (d->query || !d->indexSelected) {
        d->fail(u"seek needs a selected index"_s);
        return SeekResult::Failed;
    }
    const QStringList &keyFields = d->table.index.fields;
    // Fewer keys than index fields are allowed and match by the leading fields: with an index on
    // Group and Number, one key finds the first row of that group.
    if (keys.isEmpty() || keys.size() > keyFields.size()) {
        d->fail(u"seek takes one to "_s + QString::number(keyFields.size()) + u" key values"_s);
        return SeekResult::Failed;
    }
    d->editing = Private::Editing::None;
    QStringList conditions;
    QVariantList values;
    for (int k = 0; k < keys.size(); ++k) {
        const Field &f = d->fields[fieldIndex(d->fields, keyFields[k])];
        // Key values compare exactly; a text longer than the field cannot match but is no error.
        const Field loose = f.type == FieldType::Text ? Field::memo(f.name) : f;
        QString error;
        // A null key is bound as NULL, and a comparison with = NULL is true for no row. The seek
        // then answers NotFound even if the table has rows with an empty key field.
        const QVariant v = storedValue(loose, keys[k], &error);
        if (!error.isEmpty()) {
            d->fail(error);
            return SeekResult::Failed;
        }
        conditions.append(dialect::quoteName(f.name) + u" = ?"_s + QString::number(k + 1));
        values.append(v);
    }
    Statement s(d->db->db, u"SELECT rowid FROM "_s + dialect::quoteName(d->table.name) + u" WHERE "_s
                               + conditions.join(u" AND "_s) + u" ORDER BY "_s + d->orderBy() + u" LIMIT 1"_s);
    if (!s.prepared()) {
        d->fail(describe(d->db->db, s.prepareResult()));
        return SeekResult::Failed;
    }
    for (int k = 0; k < values.size(); ++k)
        s.bind(k + 1, values[k]);
    const int rc = s.step();
    d->rowLoaded = false;
    if (rc == SQLITE_ROW) {
        d->rowid = s.int64(0);
        d->onRow = true;
        // The row is known by its rowid, but its place is known only if the order has been read.
        // Otherwise the next move reads the order and looks the rowid up there.
        d->posKnown = false;
        if (d->orderLoaded) {
            const auto it = std::find(d->order.begin(), d->order.end(), d->rowid);
            d->posKnown = it != d->order.end();
            d->pos = d->posKnown ? int(it - d->order.begin()) : -1;
        }
        return SeekResult::Found;
    }
    if (rc != SQLITE_DONE) {
        d->fail(describe(d->db->db, rc));
        return SeekResult::Failed;
    }
    // NotFound gives up the former row, and bof() and eof() are both false afterwards, so the
    // result of the seek must be tested. After Failed the former row is still the current one.
    d->onRow = false;
    d->posKnown = false;
    return SeekResult::NotFound;
}

QString Cursor::errorText() const
{
    return d->error;
}

// ---------------------------------------------------------------------------------------------------
// RowReader

struct RowReader::Private
{
    sqlite3 *db = nullptr;
    Statement statement;
    QList<Field> fields;
    bool onRow = false;
    bool failed = false;
    QString error;
};

RowReader::RowReader(std::unique_ptr<Private> p) : d(std::move(p)) {}
RowReader::~RowReader() = default;

bool RowReader::next()
{
    // After the last row the statement has been replaced by an empty one, and further calls end
    // here. A failure is just as lasting: the reader does not try again.
    if (d->failed || (!d->onRow && d->statement.get() == nullptr))
        return false;
    const int rc = d->statement.step();
    d->onRow = rc == SQLITE_ROW;
    // next() returns false both at the end and on an error, so callers ask failed() afterwards to
    // learn whether they have seen all the rows.
    if (!d->onRow && rc != SQLITE_DONE) {
        d->failed = true;
        d->error = describe(d->db, rc);
    }
    if (!d->onRow)
        d->statement = Statement(); // done: the statement lets go of the file at once
    return d->onRow;
}

bool RowReader::failed() const
{
    return d->failed;
}

QList<Field> RowReader::fields() const
{
    return d->fields;
}

bool RowReader::isNull(int column) const
{
    // Without a current row every column counts as null. SQLite's type query is dependable only
    // before the column is converted, so ask this before reading the column as another type.
    return !d->onRow || sqlite3_column_type(d->statement.get(), column) == SQLITE_NULL;
}

QString RowReader::text(int column) const
{
    if (isNull(column))
        return {};
    const QByteArrayView bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QByteArrayView RowReader::utf8(int column) const
{
    if (!d->onRow)
        return {};
    sqlite3_stmt *s = d->statement.get();
    // The view points into memory of the statement. It holds until next() moves on or the same
    // column is read in another form, so a caller that needs the bytes longer must copy them.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(s, column)) : QByteArrayView();
}

double RowReader::number(int column) const
{
    // NULL reads as 0, and so does a call without a current row; isNull() tells these from a
    // stored zero.
    return d->onRow ? sqlite3_column_double(d->statement.get(), column) : 0.0;
}

qint64 RowReader::integer(int column) const
{
    return d->onRow ? sqlite3_column_int64(d->statement.get(), column) : 0;
}

QString RowReader::errorText() const
{
    return d->error;
}

// ---------------------------------------------------------------------------------------------------
// Database

Database::Database() : d(std::make_unique<Private>()) {}

Database::~Database()
{
    close();
}

bool Database::open(const QString &path, Access access, const QString &password)
{
    // Opening again first closes the former file, and with it the cursors and readers handed out
    // from it. The object can be reused after both success and failure.
    close();
    d->error.clear();
    d->notADatabase = false;
    d->access = access;
    d->path = path;
    if (!QFileInfo(path).isFile())
        return d->fail(u"the file does not exist: "_s + path);

    QByteArray rawKey;
    if (!password.isEmpty()) {
        // The key depends on the salt in the file's header, so the header is read before SQLite
        // opens the file. A file from which no salt can be read is reported like one with a wrong
        // password.
        const auto salt = keys::fileSalt(path);
        if (!salt) {
            d->notADatabase = true;
            platform::logFailure(u"database"_s, path, u"no salt in the file header"_s);
            return d->fail(u"the password does not open the file, or it is not a database file"_s);
        }
        rawKey = rawKeyText(keys::fileKey(password.toUtf8(), *salt));
    }

    // A reader opens a writable file for writing too, and forbids itself to change anything: a write cut
    // off by a crash leaves a journal that only a writing connection may roll back, and until then no
    // read-only connection could read the file. Only a file that cannot be written is opened read-only.
    const bool readOnlyFile = access == Access::SharedReadOnly && !QFileInfo(path).isWritable();
    const int flags = readOnlyFile ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &d->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when the open fails. Its message is taken
        // first, then close() releases it.
        d->failRc(rc);
        close();
        return false;
    }
    // The key has to be set before the first statement touches the file. SQLCipher does not test
    // it at this point; a wrong one shows when the schema is read below.
    if (!rawKey.isEmpty())
        rc = sqlite3_key(d->db, rawKey.constData(), int(rawKey.size()));
    rawKey.fill('\0');
    if (rc != SQLITE_OK || !registerFunctions(d->db)) {
        d->failRc(rc != SQLITE_OK ? rc : SQLITE_ERROR);
        close();
        return false;
    }
    // Set before the locks are requested, so that a lock held briefly by another user is waited
    // for and not reported as a failure at once.
    sqlite3_busy_timeout(d->db, lockWaitMs);

    // Reading the schema proves the password; the locks of the access mode are taken on the way.
    bool ok = true;
    switch (access) {
    case Access::Exclusive:
    case Access::ExclusiveReadOnly:
        // In this locking mode the lock taken by BEGIN EXCLUSIVE is not given up at COMMIT, so
        // other connections stay out until this one closes. Without the transaction the lock would
        // come only with the first read or write.
        ok = d->exec(u"PRAGMA locking_mode = EXCLUSIVE"_s) && d->exec(u"BEGIN EXCLUSIVE"_s)
             && d->exec(u"SELECT count(*) FROM sqlite_master"_s) && d->exec(u"COMMIT"_s)
             && (access == Access::Exclusive || d->exec(u"PRAGMA query_only = ON"_s));
        break;
    case Access::SharedReadOnly:
        // BEGIN alone takes no lock; the SELECT after it does. The transaction stays open until
        // close(), so everything read through this connection shows the file at one moment. The
        // flag tells close() that it has to be ended.
        ok = (readOnlyFile || d->exec(u"PRAGMA query_only = ON"_s)) && d->exec(u"BEGIN"_s)
             && d->exec(u"SELECT count(*) FROM sqlite_master"_s);
        d->heldReadLock = ok;
        break;
    case Access::Shared:
        ok = d->exec(u"SELECT count(*) FROM sqlite_master"_s);
        break;
    }
    if (!ok) {
        const QString error = d->error;
        const bool notADatabase = d->notADatabase;
        close();
        d->error = error;
        d->notADatabase = notADatabase;
        return false;
    }
    return true;
}

bool Database::isOpen() const
{
    return d->db != nullptr;
}

void Database::close()
{
    // Statements are finalized before the connection is closed, because sqlite3_close_v2 would
    // otherwise keep the connection and its locks alive until the last of them is gone. lastInsert
    // goes first, as it points into rowStatements.
    d->lastInsert = {};
    d->rowStatements.clear();
    d->schemaFields.clear();
    d->readers.clear();
    d->cursors.clear();
    d->tables.clear();
    if (d->db) {
        // Work that was not committed is undone, including a transaction left open by a step that
        // failed halfway, which only the autocommit state reveals. Its result is ignored, since
        // closing must go on.
        if (d->transaction || d->heldReadLock || !sqlite3_get_autocommit(d->db))
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(d->db);
    }
    d->db = nullptr;
    d->transaction = false;
    d->heldReadLock = false;
}

bool Database::createTable(const TableDefinition &def)
{
    if (!d->canWrite())
        return false;
    if (def.name.isEmpty() || def.fields.isEmpty())
        return d->fail(u"a table needs a name and fields"_s);
    QStringList columns;
    QStringList seen;
    // The definition is checked in full before any SQL runs. Repeated names are found without
    // regard to case, because SQLite would treat them as the same column.
    for (const Field &f : def.fields) {
        if (f.name.isEmpty() || seen.contains(f.name, Qt::CaseInsensitive))
            return d->fail(u"empty or repeated field name in "_s + def.name);
        if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
            return d->fail(u"a text field holds 1 to 255 characters: "_s + f.name);
        seen.append(f.name);
        // NOT NULL on the key fields is more than a constraint: Database::Private::table()
        // recognises a primary index by it when the definition is read back.
        const bool key = def.index.primary && def.index.fields.contains(f.name, Qt::CaseInsensitive);
        columns.append(dialect::quoteName(f.name) + u' ' + typeName(f) + (key ? u" NOT NULL"_s : QString()));
    }
    QStringList keyColumns;
    for (const QString &k : def.index.fields) {
        const int i = fieldIndex(def.fields, k);
        if (i < 0)
            return d->fail(u"the index "_s + def.index.name + u" names an unknown field "_s + k);
        keyColumns.append(dialect::quoteName(def.fields[i].name));
    }
    if (def.index.name.isEmpty() || keyColumns.isEmpty())
        return d->fail(u"a table needs its index"_s);
    if (def.index.primary && !def.index.unique)
        return d->fail(u"a primary index is unique"_s);

    // All or nothing, also inside a transaction of the caller.
    if (!d->exec(u"SAVEPOINT create_table"_s))
        return false;
    // The index is created along with the table because cursors and readers find the table's order
    // through it. For a table Items with a unique index Key on Number the second statement is
    // CREATE UNIQUE INDEX Items_Key ON Items (Number).
    const bool ok = d->exec(u"CREATE TABLE "_s + dialect::quoteName(def.name) + u" ("_s + columns.join(u", "_s) + u')')
                    && d->exec(u"CREATE "_s + (def.index.unique ? u"UNIQUE "_s : QString()) + u"INDEX "_s
                               + dialect::quoteName(storedIndexName(def.name, def.index.name)) + u" ON "_s
                               + dialect::quoteName(def.name) + u" ("_s + keyColumns.join(u", "_s) + u')');
    if (!ok) {
        const QString error = d->error;
        // ROLLBACK TO undoes the work but leaves the savepoint open, so it must still be released.
        // The first error is set aside, because these statements could replace it with their own.
        d->exec(u"ROLLBACK TO create_table"_s);
        d->exec(u"RELEASE create_table"_s);
        d->error = error;
        return false;
    }
    d->tables.clear();
    // Outside a transaction the savepoint has opened one, and this release commits it, so it can
    // fail as a commit can. Inside the caller's transaction the table becomes permanent only with
    // the caller's commit.
    return d->exec(u"RELEASE create_table"_s);
}

QStringList Database::tableNames()
{
    QStringList names;
    if (!d->db)
        return names;
    // In LIKE an underscore matches any character; the escape makes it literal, so only names that
    // really begin with sqlite_ are left out. These are reserved for SQLite's own tables.
    Statement s(d->db, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                       u"ESCAPE '!' ORDER BY rowid"_s);
    while (s.prepared() && s.step() == SQLITE_ROW)
        names.append(s.text(0));
    return names;
}

TableDefinition Database::tableDefinition(const QString &table)
{
    return d->db ? d->table(table) : TableDefinition{};
}

Cursor *Database::openTable(const QString &table)
{
    const TableDefinition def = d->existingTable(table);
    if (def.name.isEmpty())
        return nullptr;
    auto p = std::make_unique<Cursor::Private>();
    p->db = d.get();
    p->table = def;
    p->fields = def.fields;
    // A cursor starts on the first row, or before the rows if the table is empty. Its error is
    // copied to the database, since the cursor is discarded on failure and the caller gets no
    // object to ask.
    if (!p->moveToFirstCheaply()) {
        d->error = p->error;
        return nullptr;
    }
    d->cursors.push_back(std::unique_ptr<Cursor>(new Cursor(std::move(p))));
    return d->cursors.back().get();
}

Cursor *Database::openQuery(const QString &query, const QVariantList &values)
{
    Statement s;
    QList<Field> columns;
    if (!d->prepareQuery(query, values, s, columns))
        return nullptr;

    auto p = std::make_unique<Cursor::Private>();
    p->db = d.get();
    p->query = true;
    p->fields = columns;
    int rc;
    // All rows are read into memory here, so the cursor can move both ways and is unaffected by
    // later changes. The statement ends with this function and holds no lock afterwards. For long
    // results that are read once, readQuery() avoids the copy.
    while ((rc = s.step()) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row.append(s.column(i, columns[i].type));
        p->rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        d->failRc(rc);
        return nullptr;
    }
    p->place(p->rows.isEmpty() ? -1 : 0);
    d->cursors.push_back(std::unique_ptr<Cursor>(new Cursor(std::move(p))));
    return d->cursors.back().get();
}

RowReader *Database::readQuery(const QString &query, const QVariantList &values)
{
    auto p = std::make_unique<RowReader::Private>();
    // The statement is kept in the reader and runs as next() is called. Until the last row has
    // been read it stays active and holds its read lock, so an abandoned reader keeps the lock
    // until close().
    if (!d->prepareQuery(query, values, p->statement, p->fields))
        return nullptr;
    p->db = d->db;
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

RowReader *Database::readTable(const QString &table, const QStringList &fields, bool descending,
                               const QVariantList &keys)
{
    const TableDefinition def = d->existingTable(table);
    if (def.name.isEmpty())
        return nullptr;
    if (def.index.fields.isEmpty()) {
        d->fail(u"the table has no index: "_s + def.name);
        return nullptr;
    }
    auto p = std::make_unique<RowReader::Private>();
    QStringList columns;
    // The reader numbers its columns in the order of the names passed in, from 0, whatever their
    // order in the table.
    for (const QString &name : fields) {
        const int i = fieldIndex(def.fields, name);
        if (i < 0) {
            d->fail(u"no field named "_s + name);
            return nullptr;
        }
        p->fields.append(def.fields[i]);
        columns.append(dialect::quoteName(def.fields[i].name));
    }
    // As a table cursor orders: the key fields as stored, then the table's own order.
    const QString direction = descending ? u" DESC"_s : QString();
    QStringList order;
    for (const QString &k : def.index.fields)
        order.append(dialect::quoteName(k) + direction);
    order.append(u"rowid"_s + direction);
    // Only the rows whose first index fields equal the keys, compared exactly as a seek does.
    if (keys.size() > def.index.fields.size()) {
        d->fail(u"more keys than index fields"_s);
        return nullptr;
    }
    QStringList conditions;
    QVariantList values;
    // The keys apply to the leading index fields in turn. As in Cursor::seek(), text is not
    // checked against the field size, and a null key matches no row.
    for (int k = 0; k < keys.size(); ++k) {
        const Field &f = def.fields[fieldIndex(def.fields, def.index.fields[k])];
        const Field loose = f.type == FieldType::Text ? Field::memo(f.name) : f;
        QString error;
        values.append(storedValue(loose, keys[k], &error));
        if (!error.isEmpty()) {
            d->fail(error);
            return nullptr;
        }
        conditions.append(dialect::quoteName(f.name) + u" = ?"_s + QString::number(k + 1));
    }
    const QString where = conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
    p->db = d->db;
    // With an index on Group and Number, one key and descending set, the statement ends in WHERE
    // Group = ?1 ORDER BY Group DESC, Number DESC, rowid DESC. The direction is repeated because
    // DESC applies only to the term it follows.
    p->statement = Statement(d->db, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + dialect::quoteName(def.name)
                                        + where + u" ORDER BY "_s + order.join(u", "_s));
    if (!p->statement.prepared()) {
        d->failRc(p->statement.prepareResult());
        return nullptr;
    }
    for (int k = 0; k < values.size(); ++k)
        p->statement.bind(k + 1, values[k]);
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

qint64 Database::rowCount(const QString &table)
{
    const TableDefinition def = d->existingTable(table);
    if (def.name.isEmpty())
        return -1;
    Statement s(d->db, u"SELECT count(*) FROM "_s + dialect::quoteName(def.name));
    if (!s.prepared()) {
        d->failRc(s.prepareResult());
        return -1;
    }
    const int rc = s.step();
    if (rc != SQLITE_ROW) {
        d->failRc(rc);
        return -1;
    }
    return s.int64(0);
}

Statement *Database::Private::rowStatement(const QString &sql)
{
    auto it = rowStatements.find(sql);
    if (it == rowStatements.end()) {
        // The SQL text is the key, so calls that build the same text share a statement. One that
        // cannot be prepared is not kept, and the next call tries again.
        auto s = std::make_unique<Statement>(db, sql);
        if (!s->prepared()) {
            failRc(s->prepareResult());
            return nullptr;
        }
        it = rowStatements.emplace(sql, std::move(s)).first;
    }
    // Each caller receives the statement without bindings and ready to run. Since it is shared, it
    // must not be used any more once the same text has been requested again.
    it->second->reset();
    return it->second.get();
}

QStringList Database::Private::columnNames(const QString &schema, const QString &table)
{
    Statement s(db, u"PRAGMA "_s + dialect::quoteName(schema) + u".table_info("_s + dialect::quoteName(table) + u')');
    if (!s.prepared()) {
        failRc(s.prepareResult());
        return {};
    }
    QStringList names;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1))));
    if (rc != SQLITE_DONE) {
        failRc(rc);
        return {};
    }
    if (names.isEmpty())
        fail(u"no table named "_s + schema + u'.' + table);
    return names;
}

QList<Field> Database::Private::fieldsOf(const QString &schema, const QString &table)
{
    // Unlike table(), this covers attached files, so the schema is part of the key: Items in main
    // is kept as main.items. Entries last until close().
    const QString key = schema.toLower() + u'.' + table.toLower();
    if (auto it = schemaFields.constFind(key); it != schemaFields.cend())
        return *it;
    Statement s(db, u"PRAGMA "_s + dialect::quoteName(schema) + u".table_info("_s + dialect::quoteName(table) + u')');
    if (!s.prepared()) {
        failRc(s.prepareResult());
        return {};
    }
    QList<Field> fields;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        fields.append(fieldFromDeclaration(s.text(1), s.text(2)));
    if (rc != SQLITE_DONE) {
        failRc(rc);
        return {};
    }
    if (fields.isEmpty()) {
        fail(u"no table named "_s + schema + u'.' + table);
        return {};
    }
    schemaFields.insert(key, fields);
    return fields;
}

RowReader *Database::readRowsAfter(const QString &schema, const QString &table, const QStringList &fields,
                                   const QString &keyField, const QVariant &after, int limit)
{
    if (!d->db) {
        d->fail(u"the file is not open"_s);
        return nullptr;
    }
    const QList<Field> all = d->fieldsOf(schema, table);
    if (all.isEmpty())
        return nullptr;
    auto p = std::make_unique<RowReader::Private>();
    QStringList columns;
    for (const QString &name : fields) {
        const int i = fieldIndex(all, name);
        if (i < 0) {
            d->fail(u"no field named "_s + name);
            return nullptr;
        }
        p->fields.append(all[i]);
        columns.append(dialect::quoteName(all[i].name));
    }
    if (fieldIndex(all, keyField) < 0) {
        d->fail(u"no field named "_s + keyField);
        return nullptr;
    }
    const QString key = dialect::quoteName(keyField);
    // Serves reading in pages, where the caller passes the last key it received. With the keys 1,
    // 2, 5, 9 and a limit of 2, a null key yields 1 and 2, and then 2 yields 5 and 9. The key
    // should be unique, as rows that share the last key of a page would be skipped.
    const bool from = after.isValid() && !after.isNull();
    p->db = d->db;
    // A negative limit is raised to 0 and yields no rows; passed on as it is, SQLite would read it
    // as no limit at all.
    p->statement =
        Statement(d->db, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + dialect::quoteName(schema) + u'.'
                             + dialect::quoteName(table) + (from ? u" WHERE "_s + key + u" > ?1"_s : QString())
                             + u" ORDER BY "_s + key + u" LIMIT "_s + QString::number(std::max(limit, 0)));
    if (!p->statement.prepared()) {
        d->failRc(p->statement.prepareResult());
        return nullptr;
    }
    if (from)
        p->statement.bind(1, after);
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

SeekResult Database::updateRow(const QString &schema, const QString &table, const QString &keyField,
                               const QVariant &key, const QStringList &fields, const QVariantList &values)
{
    if (!d->canWrite())
        return SeekResult::Failed;
    if (fields.isEmpty() || fields.size() != values.size()) {
        d->fail(u"every field written needs one value"_s);
        return SeekResult::Failed;
    }
    const QList<Field> all = d->fieldsOf(schema, table);
    if (all.isEmpty())
        return SeekResult::Failed;
    QList<const Field *> targets;
    QStringList sets;
    for (const QString &name : fields) {
        const int i = fieldIndex(all, name);
        if (i < 0) {
            d->fail(u"no field named "_s + name);
            return SeekResult::Failed;
        }
        // These pointers lead into all, which is constant and lives to the end of the function, so
        // they stay valid while the values are converted below.
        targets.append(&all[i]);
        sets.append(dialect::quoteName(all[i].name) + u" = ?"_s + QString::number(sets.size() + 1));
    }
    Statement *s = d->rowStatement(u"UPDATE "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table)
                                   + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s + dialect::quoteName(keyField)
                                   + u" = ?"_s + QString::number(fields.size() + 1));
    if (!s)
        return SeekResult::Failed;
    // The values are converted and bound before the statement runs, so one that is refused leaves
    // the row untouched. What was bound so far is cleared when the statement is next requested.
    for (qsizetype i = 0; i < values.size(); ++i) {
        QString error;
        const QVariant stored = storedValue(*targets[i], values[i], &error);
        if (!error.isEmpty()) {
            d->fail(error);
            return SeekResult::Failed;
        }
        s->bind(int(i + 1), stored);
    }
    // The key takes the number after the last field, ?3 for two fields. It is bound as given,
    // without the conversion the field values go through.
    s->bind(int(fields.size() + 1), key);
    const int rc = s->step();
    if (rc != SQLITE_DONE) {
        d->failRc(rc);
        s->reset();
        return SeekResult::Failed;
    }
    // Rows that match count as changed even if their values stay the same, so NotFound means that
    // no row has this key.
    const bool changed = sqlite3_changes(d->db) > 0;
    s->reset();
    return changed ? SeekResult::Found : SeekResult::NotFound;
}

bool Database::attach(const QString &path, const QString &schema, const QString &password)
{
    if (!d->db)
        return d->fail(u"the file is not open"_s);
    if (d->transaction)
        return d->fail(u"a file cannot be attached inside a transaction"_s);
    if (!QFileInfo(path).isFile())
        return d->fail(u"the file does not exist: "_s + path);
    QByteArray rawKey;
    if (!password.isEmpty()) {
        const auto salt = keys::fileSalt(path);
        if (!salt)
            return d->fail(u"the password does not open the file, or it is not a database file"_s);
        rawKey = rawKeyText(keys::fileKey(password.toUtf8(), *salt));
    }
    {
        // The braces finalize the statement before the schema is probed. The KEY clause belongs to
        // SQLCipher and takes the key in the same raw form as open(); without it SQLCipher would
        // use the key of the main file.
        Statement attach(d->db, u"ATTACH DATABASE ?1 AS "_s + dialect::quoteName(schema) + u" KEY ?2"_s);
        if (!attach.prepared())
            return d->failRc(attach.prepareResult());
        attach.bind(1, QString::fromLocal8Bit(QFile::encodeName(path)));
        attach.bind(2, QString::fromLatin1(rawKey));
        rawKey.fill('\0');
        const int rc = attach.step();
        if (rc != SQLITE_DONE)
            return d->failRc(rc);
    }
    // Reading the schema proves the password; on an exclusive connection (whose locking mode covers every
    // attached file) the exclusive lock is taken here and kept until the connection closes.
    const bool exclusive = d->access == Access::Exclusive || d->access == Access::ExclusiveReadOnly;
    const QString probe = u"SELECT count(*) FROM "_s + dialect::quoteName(schema) + u".sqlite_master"_s;
    const bool ok =
        exclusive ? d->exec(u"BEGIN EXCLUSIVE"_s) && d->exec(probe) && d->exec(u"COMMIT"_s) : d->exec(probe);
    if (!ok) {
        const QString error = d->error;
        // If the failure came between BEGIN and COMMIT, the transaction is still open, and SQLite
        // does not detach a file in the middle of one. The caller then gets the first error back
        // and not one of this cleanup.
        if (!sqlite3_get_autocommit(d->db))
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        d->exec(u"DETACH DATABASE "_s + dialect::quoteName(schema));
        d->error = error;
        return false;
    }
    return true;
}

qint64 Database::rowCount(const QString &schema, const QString &table)
{
    if (!d->db) {
        d->fail(u"the file is not open"_s);
        return -1;
    }
    // Unlike the other rowCount() this one names the schema and so works on attached files, and it
    // keeps its statement for repeated calls.
    Statement *s =
        d->rowStatement(u"SELECT count(*) FROM "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table));
    if (!s)
        return -1;
    const int rc = s->step();
    if (rc != SQLITE_ROW) {
        d->failRc(rc);
        return -1;
    }
    const qint64 rows = s->int64(0);
    s->reset(); // no statement stays open in the middle of its rows
    return rows;
}

SeekResult Database::findKey(const QString &schema, const QString &table, const QString &keyField, const QVariant &key)
{
    return d->seekKey(schema, table, keyField, u"="_s, key);
}

SeekResult Database::findLaterKey(const QString &schema, const QString &table, const QString &keyField,
                                  const QVariant &key)
{
    // Tells whether any row lies beyond the key, for example whether another page of
    // readRowsAfter() would have content.
    return d->seekKey(schema, table, keyField, u">"_s, key);
}

SeekResult Database::Private::seekKey(const QString &schema, const QString &table, const QString &keyField,
                                      const QString &comparison, const QVariant &key)
{
    if (!db) {
        fail(u"the file is not open"_s);
        return SeekResult::Failed;
    }
    // The comparison becomes part of the SQL text and must be an operator fixed in the code, never
    // a value from outside; the key itself is bound. One row is enough for the answer, hence the
    // limit.
    Statement *s = rowStatement(u"SELECT 1 FROM "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table)
                                + u" WHERE "_s + dialect::quoteName(keyField) + u' ' + comparison + u" ?1 LIMIT 1"_s);
    if (!s || !s->bind(1, key))
        return SeekResult::Failed;
    const int rc = s->step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failRc(rc);
    // The result code is kept and the error described before the reset. The reset ends the
    // statement while it may still stand on a row, so it does not hold its read lock.
    s->reset();
    if (rc == SQLITE_ROW)
        return SeekResult::Found;
    return rc == SQLITE_DONE ? SeekResult::NotFound : SeekResult::Failed;
}

SeekResult Database::copyRow(const QString &fromSchema, const QString &toSchema, const QString &table,
                             const QString &keyField, const QVariant &key, const QVariant &newKey)
{
    if (!d->canWrite())
        return SeekResult::Failed;
    // The key is a description and not SQL, so that a repeated copy need not read the column names
    // just to build the text. It cannot meet an entry of rowStatement(), whose texts begin with an
    // SQL keyword.
    const QString sqlKey = u"copy "_s + fromSchema + u' ' + toSchema + u' ' + table + u' ' + keyField;
    auto it = d->rowStatements.find(sqlKey);
    Statement *s = nullptr;
    if (it != d->rowStatements.end()) {
        s = it->second.get();
        s->reset();
    } else {
        const QStringList columns = d->columnNames(fromSchema, table);
        if (columns.isEmpty() || !columns.contains(keyField)) {
            if (!columns.isEmpty())
                d->fail(u"no field named "_s + keyField);
            return SeekResult::Failed;
        }
        QStringList names;
        QStringList values;
        // Every column is copied under its own name, except that the key is replaced by the new
        // one. For Items with Id and Name this gives INSERT INTO Items (Id, Name) SELECT ?2, Name
        // FROM Items WHERE Id = ?1, each table with its schema. The target table needs all the
        // columns of the source.
        for (const QString &c : columns) {
            names.append(dialect::quoteName(c));
            values.append(c == keyField ? u"?2"_s : dialect::quoteName(c));
        }
        const QString sql = u"INSERT INTO "_s + dialect::quoteName(toSchema) + u'.' + dialect::quoteName(table)
                            + u" ("_s + names.join(u", "_s) + u") SELECT "_s + values.join(u", "_s) + u" FROM "_s
                            + dialect::quoteName(fromSchema) + u'.' + dialect::quoteName(table) + u" WHERE "_s
                            + dialect::quoteName(keyField) + u" = ?1"_s;
        auto prepared = std::make_unique<Statement>(d->db, sql);
        if (!prepared->prepared()) {
            d->failRc(prepared->prepareResult());
            return SeekResult::Failed;
        }
        s = d->rowStatements.emplace(sqlKey, std::move(prepared)).first->second.get();
    }
    if (!s->bind(1, key) || !s->bind(2, newKey)) {
        d->fail(u"a key cannot be bound"_s);
        return SeekResult::Failed;
    }
    const int rc = s->step();
    if (rc != SQLITE_DONE) {
        d->failRc(rc);
        return SeekResult::Failed;
    }
    // The SELECT yields no row when the source lacks the key; the INSERT then succeeds without
    // adding anything, and this count is what reveals it.
    return sqlite3_changes(d->db) > 0 ? SeekResult::Found : SeekResult::NotFound;
}

bool Database::insertRow(const QString &schema, const QString &table, const QList<Field> &fields,
                         const QVariantList &values)
{
    if (!d->canWrite())
        return false;
    if (fields.size() != values.size() || fields.isEmpty())
        return d->fail(u"the values do not match the fields"_s);
    Private::LastInsert &last = d->lastInsert;
    Statement *s = last.statement;
    // Comparing the last call's arguments is cheaper than building the text for every row. If the
    // caller alternates between tables this misses, but rowStatement() still finds the prepared
    // statement.
    if (s && last.schema == schema && last.table == table && last.fields == fields) {
        s->reset();
    } else {
        QStringList names;
        QStringList marks;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            names.append(dialect::quoteName(fields[i].name));
            marks.append(u'?' + QString::number(i + 1));
        }
        s = d->rowStatement(u"INSERT INTO "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table) + u" ("_s
                            + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')');
        if (!s)
            return false;
        last = {schema, table, fields, s};
    }
    // The row is written only after all its values have been accepted. If one is refused, the
    // values already bound are cleared by the reset at the start of the next call.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString why;
        const QVariant stored = storedValue(fields[i], values[i], &why);
        if (!why.isEmpty())
            return d->fail(why);
        if (!s->bind(int(i + 1), stored))
            return d->fail(u"a value cannot be bound"_s);
    }
    const int rc = s->step();
    // failRc() always returns false, so ok is true only for SQLITE_DONE. The error is read before
    // the reset that follows.
    const bool ok = rc == SQLITE_DONE || d->failRc(rc);
    s->reset();
    return ok;
}

SeekResult Database::removeKey(const QString &schema, const QString &table, const QString &keyField,
                               const QVariant &key)
{
    if (!d->canWrite())
        return SeekResult::Failed;
    Statement *s = d->rowStatement(u"DELETE FROM "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table)
                                   + u" WHERE "_s + dialect::quoteName(keyField) + u" = ?1"_s);
    if (!s || !s->bind(1, key))
        return SeekResult::Failed;
    const int rc = s->step();
    if (rc != SQLITE_DONE) {
        d->failRc(rc);
        return SeekResult::Failed;
    }
    // All rows with this key are deleted, and Found means that there was at least one.
    return sqlite3_changes(d->db) > 0 ? SeekResult::Found : SeekResult::NotFound;
}

bool Database::beginTransaction()
{
    if (!d->db)
        return d->fail(u"the file is not open"_s);
    if (d->transaction)
        return d->fail(u"a transaction is already open"_s);
    // A shared read-only connection already reads inside its own transaction and cannot write.
    if (d->access != Access::SharedReadOnly && !d->exec(d->readOnly() ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s))
        return false;
    d->transaction = true;
    return true;
}

bool Database::commit()
{
    if (!d->transaction)
        return d->fail(u"no transaction is open"_s);
    if (d->access != Access::SharedReadOnly && !d->exec(u"COMMIT"_s))
        return false; // still open: the caller rolls back
    d->transaction = false;
    // The commit gives up the lock on a shared connection, and others may write from now on. Table
    // cursors therefore read their row and their order again when next used.
    for (auto &c : d->cursors)
        c->d->invalidate();
    return true;
}

bool Database::rollback()
{
    if (!d->transaction)
        return d->fail(u"no transaction is open"_s);
    bool ok = true;
    if (d->access != Access::SharedReadOnly) {
        // SQLite may already have rolled back by itself, for example after a full disk, and then
        // refuses the command. The connection being back in autocommit mode shows that nothing is
        // open, so this counts as success.
        ok = d->exec(u"ROLLBACK"_s) || sqlite3_get_autocommit(d->db);
    }
    d->transaction = false;
    for (auto &c : d->cursors)
        c->d->invalidate();
    return ok;
}

bool Database::inTransaction() const
{
    return d->transaction;
}

bool Database::failedAsNotADatabase() const
{
    return d->notADatabase;
}

QString Database::errorText() const
{
    return d->error;
}

// ---------------------------------------------------------------------------------------------------
// Files

QString unusedTemporaryPath(const QString &path)
{
    // For data.mdb the result looks like data.mdb.1234-00ab12cd.tmp, with the process number and
    // eight random hex digits. The file lies in the same folder, so a rename onto the original
    // stays within one file system. The name is not reserved, only unused at the time of the
    // check.
    QString temporary;
    do {
        temporary = path
                    + u".%1-%2.tmp"_s.arg(QCoreApplication::applicationPid())
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(temporary));
    return temporary;
}

bool createDatabaseFile(const QString &path, const QString &password, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(u"the file already exists: "_s + path);

    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && !password.isEmpty()) {
        // The salt is chosen here and passed with the key, so SQLCipher writes this one into the
        // header instead of making its own. open() later reads it there and derives the same key.
        const QByteArray salt = keys::newSalt();
        QByteArray rawKey = rawKeyText(keys::fileKey(password.toUtf8(), salt), salt);
        rc = sqlite3_key(db, rawKey.constData(), int(rawKey.size()));
        rawKey.fill('\0');
    }
    // Writing the header makes the file (and, when encrypted, its salt) exist on disk.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    // The message is taken while the connection still exists, as it is read from there. After
    // success it is simply not used.
    const QString message = describe(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        // The path did not exist before, so whatever is there now is an unfinished file of this
        // call and can go.
        QFile::remove(path);
        return fail(message);
    }
    return true;
}

namespace {

// Writes a compacted copy of the open file to target, a new file made like any other (its own salt; the
// key derived for it is remembered, so attaching it costs no second derivation), and checks that every
// row arrived and the copy is sound. The target is a disposable file until the caller gives it its
// name, so it is written without a rollback journal. Returns the failure's description, empty on success;
// on failure the caller removes the target.
QString writeCompactedCopy(Database::Private *d, const QStringList &tables, const QString &target,
                           const QString &password, const std::function<void()> &whileWorking = {})
{
    sqlite3 *handle = d->db;
    QString createError;
    if (!createDatabaseFile(target, password, &createError))
        return createError.isEmpty() ? u"the compacted file cannot be made"_s : createError;
    QByteArray rawKey;
    if (!password.isEmpty()) {
        const auto salt = keys::fileSalt(target);
        if (!salt)
            return u"the target file cannot be read"_s;
        rawKey = rawKeyText(keys::fileKey(password.toUtf8(), *salt));
    }
    {
        Statement attach(handle, u"ATTACH DATABASE ?1 AS compacted KEY ?2"_s);
        if (!attach.prepared())
            return describe(handle, attach.prepareResult());
        attach.bind(1, QString::fromLocal8Bit(QFile::encodeName(target)));
        attach.bind(2, QString::fromLatin1(rawKey));
        rawKey.fill('\0');
        const int rc = attach.step();
        if (rc != SQLITE_DONE)
            return describe(handle, rc);
    }
    // From here on an empty text means that no step has given a reason yet, so a message left from
    // earlier use must not remain.
    d->error.clear();
    // The copy of a full group file takes seconds: the caller gets a turn every so often (to paint).
    struct Ticker
    {
        // While it exists, SQLite calls the function after about every 200000 steps of its virtual
        // machine; returning 0 lets the statement go on. The function must not use this
        // connection. The destructor removes the handler, because it points to a function object
        // of the caller.
        sqlite3 *handle;
        const std::function<void()> *work;
        Ticker(sqlite3 *h, const std::function<void()> *w) : handle(h), work(w)
        {
            if (*work)
                sqlite3_progress_handler(
                    handle, 200000,
                    [](void *p) {
                        (*static_cast<const std::function<void()> *>(p))();
                        return 0;
                    },
                    const_cast<std::function<void()> *>(work));
        }
        ~Ticker() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } ticker(handle, &whileWorking);
    // The journal mode cannot be changed inside a transaction, so it comes before BEGIN. The
    // transaction keeps the source unchanged during the export and writes the copy as a whole.
    bool ok = d->exec(u"PRAGMA compacted.journal_mode = OFF"_s) && d->exec(u"BEGIN"_s)
              && d->exec(u"SELECT sqlcipher_export('compacted')"_s);
    if (ok) {
        // sqlcipher_export copies tables, indexes and rows but not the user version, so that
        // number is carried over by hand before the commit.
        Statement version(handle, u"PRAGMA main.user_version"_s);
        const qint64 v = version.prepared() && version.step() == SQLITE_ROW ? version.int64(0) : 0;
        ok = d->exec(u"PRAGMA compacted.user_version = "_s + QString::number(v)) && d->exec(u"COMMIT"_s);
    }
    // A transaction left open by a failed step has to end here, or the file could not be detached
    // below.
    if (!ok && !sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    // Every row must have arrived before the copy counts as done.
    for (const QString &t : tables) {
        if (!ok)
            break;
        // Both counts are compared within one query, which returns 1 when they are equal. A table
        // missing from the copy makes the preparation fail and so counts as a failure too.
        Statement count(handle, u"SELECT (SELECT count(*) FROM main."_s + dialect::quoteName(t)
                                    + u") = (SELECT count(*) FROM compacted."_s + dialect::quoteName(t) + u')');
        ok = count.prepared() && count.step() == SQLITE_ROW && count.int64(0) == 1;
        if (!ok && d->error.isEmpty())
            d->error = u"the compacted copy lacks rows of "_s + t;
    }
    // The quick check reads every page and record of the copy; the full integrity check would also
    // compare each index with its table, which the export has just built from the rows themselves, at
    // about a third more time on a full group file.
    if (ok) {
        Statement check(handle, u"PRAGMA compacted.quick_check"_s);
        // A sound file gives a single row with the text ok; otherwise the rows describe the faults
        // found, and the first one already decides.
        ok = check.prepared() && check.step() == SQLITE_ROW && check.text(0) == u"ok"_s;
        if (!ok && d->error.isEmpty())
            d->error = u"the compacted copy does not pass the integrity check"_s;
    }
    // The reason is set aside before the file is detached, because a failing DETACH would put its
    // own message in its place. The copy is detached in either case, so that the caller can remove
    // or rename the file.
    const QString message = d->error.isEmpty() && !ok ? u"the compacted copy cannot be written"_s : d->error;
    const bool detached = d->exec(u"DETACH DATABASE compacted"_s);
    if (!ok)
        return message;
    return detached ? QString() : d->error;
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + u"-journal"_s);
}

} // namespace

bool compactDatabaseFile(const QString &source, const QString &target, const QString &password, QString *error)
{
    if (QFileInfo::exists(target)) {
        if (error)
            *error = u"the target file already exists: "_s + target;
        return false;
    }
    Database db;
    // The exclusive lock keeps other connections from changing the source between the export and
    // the comparison of the row counts.
    if (!db.open(source, Access::Exclusive, password)) {
        if (error)
            *error = db.errorText();
        return false;
    }
    const QString message = writeCompactedCopy(db.d.get(), db.tableNames(), target, password);
    // Closed before the target is removed: should the detach have failed, the connection would
    // still hold that file open.
    db.close();
    if (message.isEmpty())
        return true;
    removeWithJournal(target);
    if (error)
        *error = message;
    return false;
}

bool compactDatabaseFileInPlace(const QString &path, const QString &temporaryPath, const QString &password,
                                QString *error, const std::function<void()> &beforeReplace,
                                const std::function<void()> &whileWorking)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (QFileInfo::exists(temporaryPath))
        return fail(u"the temporary file already exists: "_s + temporaryPath);
    Database db;
    if (!db.open(path, Access::Exclusive, password))
        return fail(db.errorText());
    // The copy is made next to the file under the temporary name. Up to the rename, a failure
    // costs only that copy.
    const QString message = writeCompactedCopy(db.d.get(), db.tableNames(), temporaryPath, password, whileWorking);
    if (!message.isEmpty()) {
        db.close();
        removeWithJournal(temporaryPath);
        return fail(message);
    }
    // Runs after the copy has passed its checks and directly before the exchange, while the lock
    // is still held. It is not called when the copy fails.
    if (beforeReplace)
        beforeReplace();
    // The file is still held: no one can have written to it since the copy was checked. rename() puts
    // the copy in its place in one step; until then the original stays whole under its own name.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read first, since closing the connection and removing files may overwrite it. A
        // typical reason is a temporary path on another file system, which rename() cannot bridge.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        db.close();
        removeWithJournal(temporaryPath);
        return fail(u"the compacted copy cannot take the file's name: "_s + reason);
    }
    // The connection still refers to the replaced file, which now has no name of its own, so it
    // must not be used for reading any more. Closing it releases the lock, and later opens find
    // the compacted file.
    db.close();
    QFile::remove(temporaryPath + u"-journal"_s);
    return true;
}

} // namespace storage
