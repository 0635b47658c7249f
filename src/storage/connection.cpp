// The connection: opening and closing a file, its tables, the cursors and readers it opens, transactions.

#include "engineprivate.h"

#include "platform/log.h"
#include "querydialect.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace storage {

using namespace detail;

// Gate for calls that change the file, such as createTable(). The refusal leaves its text through
// fail(), so a caller only has to return false. The open check comes first, because an access mode
// alone says nothing while no file is open.
bool Database::Private::canWrite()
{
    if (!db)
        return fail(u"the file is not open"_s);
    if (readOnly())
        return fail(u"the file is open for reading only"_s);
    return true;
}

// The cause of a failure of the engine, where the engine or the system names it.
platform::FileCause causeOfEngineFailure(sqlite3 *db, int rc)
{
    // Extended result codes keep the primary code in their low byte and the detail above it.
    // SQLITE_READONLY_ROLLBACK, for example, is 776 = 8 + 3 * 256, and 776 & 0xff gives 8,
    // SQLITE_READONLY. Without the mask such a code would fall into the default branch.
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return platform::FileCause::NoSpace;
    case SQLITE_READONLY:
        return platform::FileCause::ReadOnly;
    case SQLITE_PERM:
        return platform::FileCause::NoPermission;
    default:
        // The remaining codes do not name a cause themselves, so the connection is asked for the
        // system's error number. Without a connection there is nothing to ask.
        return db ? platform::fileCauseOfErrno(sqlite3_system_errno(db)) : platform::FileCause::Unknown;
    }
}

// Records a failed engine call and returns false, so that callers can write "return failRc(rc)".
// Call it right after the failure, before another engine call on the same connection, because the
// system error number is read from the connection's current state.
bool Database::Private::failRc(int rc)
{
    // Assigned anew by each engine failure, unlike the cause below, which stays once it is named.
    // It therefore describes the latest failure only.
    notADatabase = (rc & 0xff) == SQLITE_NOTADB;
    // A later failure of the same work (the rollback after a full disk) does not hide a cause once named.
    if (const platform::FileCause named = causeOfEngineFailure(db, rc); named != platform::FileCause::Unknown)
        cause = named;
    fail(describe(db, rc));
    platform::logFailure(u"database"_s, path, error);
    return false;
}

// Runs a statement to its end and drops the rows it gives. A failure to prepare and a failure
// while stepping both go through failRc(), so the caller finds the error and the cause recorded.
bool Database::Private::exec(const QString &sql)
{
    Statement s(db, sql);
    if (!s.prepared())
        return failRc(s.prepareResult());
    int rc;
    // Stopping at the first row would leave the statement unfinished. A "SELECT count(*)" gives
    // SQLITE_ROW once and then SQLITE_DONE; only the second one confirms that it ran through.
    while ((rc = s.step()) == SQLITE_ROW) {}
    return rc == SQLITE_DONE || failRc(rc);
}

// Like table(), but an unknown table or a closed file also sets the error. Callers recognise the
// failure by the empty name of the definition returned.
TableDefinition Database::Private::existingTable(const QString &name)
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

// Common first half of openQuery() and readQuery(): translates the query, prepares the SQL that
// results and binds its parameters. The translation looks up tables through table(), so it uses
// the same cached definitions as the cursors. columns is set only on success; nothing has been
// stepped yet on return.
bool Database::Private::prepareQuery(const QString &query, const QVariantList &values, Statement &statement,
                                     QList<Field> &columns)
{
    if (!db)
        return fail(u"the file is not open"_s);
    const dialect::Translation t = dialect::translate(
        query, [this](const QString &name) { return table(name); }, values);
    if (!t.error.isEmpty())
        return fail(t.error);
    statement = Statement(db, t.sql);
    if (!statement.prepared())
        return failRc(statement.prepareResult());
    // The engine numbers parameters from 1 and the list from 0, so t.parameters[0] is bound to
    // parameter 1. The translation's own list is bound rather than the caller's values, since its
    // order is the one that fits t.sql.
    for (int i = 0; i < t.parameters.size(); ++i)
        statement.bind(i + 1, t.parameters[i]);
    columns = t.columns;
    return true;
}

// Reads a table's definition from the schema and keeps it under the lower-case name, so different
// spellings share one entry. An unknown table returns an empty definition and is not cached, so it
// is found once it exists. No error text is set here; existingTable() does that.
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
        // The stored spelling replaces the one asked for. A request for "ORDERS" may find
        // "Orders"; the index prefix below is compared with case and would not match the caller's
        // spelling.
        def.name = s.text(0);
    }
    {
        Statement s(db, u"PRAGMA table_info("_s + dialect::quoteName(def.name) + u')');
        QHash<QString, bool> notNull;
        while (s.prepared() && s.step() == SQLITE_ROW) {
            // The columns of table_info are number, name, declared type and the NOT NULL flag,
            // hence 1, 2 and 3. The flags are kept aside because the kind of index is worked out
            // from them further down.
            def.fields.append(fieldFromDeclaration(s.text(1), s.text(2)));
            notNull.insert(s.text(1).toLower(), s.int64(3) != 0);
        }
        Statement list(db, u"PRAGMA index_list("_s + dialect::quoteName(def.name) + u')');
        // Index names share one namespace in an SQLite file, so they are stored with the table's
        // name in front. For the table "Orders" a stored "Orders_Key" becomes the index "Key",
        // while an automatic "sqlite_autoindex_Orders_1" lacks the prefix and is passed over. The
        // first match ends the search: a definition holds one index.
        const QString prefix = def.name + u'_';
        while (list.prepared() && list.step() == SQLITE_ROW) {
            const QString stored = list.text(1);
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
            // The file has no mark for a primary index, so it is inferred: unique, with NOT NULL
            // on its fields. createTable() writes NOT NULL for exactly this purpose. A unique
            // index with one nullable field reads back as unique but not primary.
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
// Database

Database::Database() : d(std::make_unique<Private>()) {}

// Closing first gives an open transaction its rollback and drops cursors and readers while the
// connection still exists.
Database::~Database()
{
    close();
}

// Opens in a fixed order: file check, key, connection, cipher format, functions, lock wait, then
// the locks and the first read. Any file opened earlier is closed first, even when the new one
// then fails. After a failure the object is closed, but the error, the cause and the
// not-a-database mark can still be read.
bool Database::open(const QString &path, Access access, const QString &password)
{
    close();
    d->error.clear();
    d->notADatabase = false;
    d->cause = platform::FileCause::Unknown;
    d->access = access;
    d->path = path;
    // Checked before the engine is asked, so that a missing file gets its own cause instead of a
    // general failure to open.
    if (!QFileInfo(path).isFile()) {
        d->cause = platform::FileCause::Missing;
        platform::logFailure(u"database"_s, path, u"the file does not exist"_s);
        return d->fail(u"the file does not exist: "_s + path);
    }

    auto key = rawKeyOfFile(path, password);
    if (!key) {
        d->notADatabase = true;
        platform::logFailure(u"database"_s, path, u"no salt in the file header"_s);
        return d->fail(u"the password does not open the file, or it is not a database file"_s);
    }
    QByteArray rawKey = std::move(*key);

    // A reader opens a writable file for writing too, and forbids itself to change anything: a write cut
    // off by a crash leaves a journal that only a writing connection may roll back, and until then no
    // read-only connection could read the file. Only a file that cannot be written is opened read-only.
    const bool readOnlyFile = access == Access::SharedReadOnly && !QFileInfo(path).isWritable();
    const int flags = readOnlyFile ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &d->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        d->failRc(rc);
        close();
        return false;
    }
    // The key must be set before anything touches the file's pages, and the cipher format after
    // the key but before the first read. sqlite3_key does not test the password, so SQLITE_OK here
    // says nothing about it.
    if (!rawKey.isEmpty()) {
        rc = sqlite3_key(d->db, rawKey.constData(), int(rawKey.size()));
        if (rc == SQLITE_OK)
            rc = keepSqlcipher3Format(d->db, CipherFormatFor::Main);
    }
    // Overwrites the key in this buffer as soon as the engine has it, ahead of the branch below so
    // that the failing path does it too.
    rawKey.fill('\0');
    if (rc != SQLITE_OK || !registerFunctions(d->db)) {
        // registerFunctions() reports only true or false. When it fails, rc is still SQLITE_OK, so
        // SQLITE_ERROR is passed to keep a success code out of the failure's description.
        d->failRc(rc != SQLITE_OK ? rc : SQLITE_ERROR);
        close();
        return false;
    }
    // Set before the first lock is requested: the statements below then wait for another
    // connection's lock up to this time instead of failing at once as busy.
    sqlite3_busy_timeout(d->db, lockWaitMs);

    // Reading the schema proves the password; the locks of the access mode are taken on the way.
    bool ok = true;
    switch (access) {
    case Access::Exclusive:
    case Access::ExclusiveReadOnly:
        // In the exclusive locking mode a COMMIT does not release the file lock. The short
        // transaction therefore takes the lock and leaves it held until the connection closes.
        // query_only comes last and only for the read-only variant.
        ok = d->exec(u"PRAGMA locking_mode = EXCLUSIVE"_s) && d->exec(u"BEGIN EXCLUSIVE"_s)
             && d->exec(u"SELECT count(*) FROM sqlite_master"_s) && d->exec(u"COMMIT"_s)
             && (access == Access::Exclusive || d->exec(u"PRAGMA query_only = ON"_s));
        break;
    case Access::SharedReadOnly:
        // A plain BEGIN takes no lock; the SELECT after it does. The transaction then stays open
        // on purpose, which keeps the read lock until close(), and heldReadLock records that.
        ok = (readOnlyFile || d->exec(u"PRAGMA query_only = ON"_s)) && d->exec(u"BEGIN"_s)
             && d->exec(u"SELECT count(*) FROM sqlite_master"_s);
        d->heldReadLock = ok;
        break;
    case Access::Shared:
        // Outside a transaction the lock ends with the statement, so this mode holds nothing
        // between calls.
        ok = d->exec(u"SELECT count(*) FROM sqlite_master"_s);
        break;
    }
    if (!ok) {
        // The first failure is what the caller should see, so its text and mark are carried across
        // the close.
        const QString error = d->error;
        const bool notADatabase = d->notADatabase;
        close();
        d->error = error;
        d->notADatabase = notADatabase;
        return false;
    }
    return true;
}

platform::FileCause Database::failureCause() const
{
    // A cursor's failure is recorded on the cursor; the connection still knows its cause.
    if (d->cause == platform::FileCause::Unknown && d->db)
        return causeOfEngineFailure(d->db, sqlite3_extended_errcode(d->db));
    return d->cause;
}

bool Database::isOpen() const
{
    return d->db != nullptr;
}

// Drops everything that may hold a prepared statement before the connection goes: sqlite3_close_v2
// with unfinished statements would only postpone the real closing and keep the file open. It can
// be called repeatedly or without an open file, and it leaves the error and cause in place.
// Pointers to cursors and readers of this connection end here.
void Database::close()
{
    d->lastInsert = {};
    d->heldMirrors.clear();
    d->rowStatements.clear();
    d->schemaFields.clear();
    d->readers.clear();
    d->updates.clear();
    d->cursors.clear();
    d->tables.clear();
    if (d->db) {
        // The flags do not cover every case. When open() fails between BEGIN EXCLUSIVE and COMMIT,
        // neither is set, and only the engine's autocommit state shows the transaction.
        if (d->transaction || d->heldReadLock || !sqlite3_get_autocommit(d->db))
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(d->db);
    }
    d->db = nullptr;
    d->transaction = false;
    d->heldReadLock = false;
}

// Creates a table together with its one index. The definition is checked completely before any SQL
// runs, so a rejected definition changes nothing in the file.
bool Database::createTable(const TableDefinition &def)
{
    if (!d->canWrite())
        return false;
    if (def.name.isEmpty() || def.fields.isEmpty())
        return d->fail(u"a table needs a name and fields"_s);
    QStringList columns;
    QStringList seen;
    for (const Field &f : def.fields) {
        if (f.name.isEmpty() || seen.contains(f.name, Qt::CaseInsensitive))
            return d->fail(u"empty or repeated field name in "_s + def.name);
        if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
            return d->fail(u"a text field holds 1 to 255 characters: "_s + f.name);
        seen.append(f.name);
        // NOT NULL goes only to the fields of a primary index. table() relies on it to tell a
        // primary index from one that is merely unique.
        const bool key = def.index.primary && def.index.fields.contains(f.name, Qt::CaseInsensitive);
        columns.append(dialect::quoteName(f.name) + u' ' + typeName(f) + (key ? u" NOT NULL"_s : QString()));
    }
    QStringList keyColumns;
    for (const QString &k : def.index.fields) {
        const int i = fieldIndex(def.fields, k);
        if (i < 0)
            return d->fail(u"the index "_s + def.index.name + u" names an unknown field "_s + k);
        // Takes the field's own spelling, as the index may name it in another case.
        keyColumns.append(dialect::quoteName(def.fields[i].name));
    }
    if (def.index.name.isEmpty() || keyColumns.isEmpty())
        return d->fail(u"a table needs its index"_s);
    if (def.index.primary && !def.index.unique)
        return d->fail(u"a primary index is unique"_s);

    // All or nothing, also inside a transaction of the caller.
    if (!d->exec(u"SAVEPOINT create_table"_s))
        return false;
    const bool ok = d->exec(u"CREATE TABLE "_s + dialect::quoteName(def.name) + u" ("_s + columns.join(u", "_s) + u')')
                    && d->exec(u"CREATE "_s + (def.index.unique ? u"UNIQUE "_s : QString()) + u"INDEX "_s
                               + dialect::quoteName(storedIndexName(def.name, def.index.name)) + u" ON "_s
                               + dialect::quoteName(def.name) + u" ("_s + keyColumns.join(u", "_s) + u')');
    if (!ok) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow.
        // Either could fail and replace the error, hence the saved copy of the one that matters.
        const QString error = d->error;
        d->exec(u"ROLLBACK TO create_table"_s);
        d->exec(u"RELEASE create_table"_s);
        d->error = error;
        return false;
    }
    // The cached definitions are dropped so that the next lookup reads the changed schema.
    d->tables.clear();
    return d->exec(u"RELEASE create_table"_s);
}

QStringList Database::tableNames()
{
    QStringList names;
    if (!d->db)
        return names;
    // An underscore is a wildcard in LIKE. The escaped "!_" matches it literally, so
    // "sqlite_sequence" is left out but a table named "sqliteX" would be listed.
    Statement s(d->db, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                       u"ESCAPE '!' ORDER BY rowid"_s);
    while (s.prepared() && s.step() == SQLITE_ROW)
        names.append(s.text(0));
    return names;
}

TableDefinition Database::tableDefinition(const QString &table)
{
    // An unknown table gives an empty definition without setting an error, unlike the calls that
    // go through existingTable().
    return d->db ? d->table(table) : TableDefinition{};
}

// The connection owns the cursor; the caller gets a plain pointer that is valid no longer than
// until close(). nullptr means failure, with the reason in errorText().
Cursor *Database::openTable(const QString &table)
{
    const TableDefinition def = d->existingTable(table);
    if (def.name.isEmpty())
        return nullptr;
    auto p = std::make_unique<Cursor::Private>();
    p->db = d.get();
    p->table = def;
    p->fields = def.fields;
    if (!p->moveToFirstCheaply()) {
        // The positioning error sits on the cursor, which is discarded here, so it is copied to
        // the connection.
        d->error = p->error;
        return nullptr;
    }
    d->cursors.push_back(std::unique_ptr<Cursor>(new Cursor(std::move(p))));
    return d->cursors.back().get();
}

// Reads the whole result into memory before returning, so the statement is finished and later
// changes to the tables do not alter these rows. For a large result readQuery() needs less memory.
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
    // -1 stands for no current row; an empty result is a valid cursor, not a failure.
    p->place(p->rows.isEmpty() ? -1 : 0);
    d->cursors.push_back(std::unique_ptr<Cursor>(new Cursor(std::move(p))));
    return d->cursors.back().get();
}

// Hands over the prepared statement unstepped, so rows are fetched as the reader advances and an
// error while stepping can appear only then. The connection owns the reader, as it does the
// cursors.
RowReader *Database::readQuery(const QString &query, const QVariantList &values)
{
    auto p = std::make_unique<RowReader::Private>();
    if (!d->prepareQuery(query, values, p->statement, p->fields))
        return nullptr;
    p->db = d->db;
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

namespace {

// The reader's fields of the table and their quoted columns; false (with the error) for a field the table
// does not have.
bool selectFields(Database::Private &d, const TableDefinition &def, const QStringList &fields, QList<Field> &selected,
                  QStringList &columns)
{
    for (const QString &name : fields) {
        const int i = fieldIndex(def.fields, name);
        if (i < 0)
            return d.fail(u"no field named "_s + name);
        selected.append(def.fields[i]);
        columns.append(dialect::quoteName(def.fields[i].name));
    }
    return true;
}

} // namespace

// Both bounds are included: 10 and 20 can give up to 11 rows, fewer where rowids are missing.
// rowidRange() supplies the outer bounds from which a caller can form such pieces.
RowReader *Database::readInStoredOrder(const QString &table, const QStringList &fields, qint64 firstRowid,
                                      qint64 lastRowid)
{
    const TableDefinition def = d->existingTable(table);
    auto p = std::make_unique<RowReader::Private>();
    QStringList columns;
    // The order of the two tests matters: for an unknown table selectFields() is not run, so the
    // error of existingTable() stands.
    if (def.name.isEmpty() || !selectFields(*d, def, fields, p->fields, columns))
        return nullptr;
    p->db = d->db;
    p->statement = Statement(d->db, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + dialect::quoteName(def.name)
                                        + u" WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid"_s);
    if (!p->statement.prepared()) {
        d->failRc(p->statement.prepareResult());
        return nullptr;
    }
    p->statement.bind(1, firstRowid);
    p->statement.bind(2, lastRowid);
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

// Returns a value to be compared for equality with an earlier one of the same file. An empty array
// means failure and must not be compared as a state.
QByteArray Database::fileState()
{
    if (!d->db) {
        d->fail(u"the file is not open"_s);
        return {};
    }
    // Through the engine's own handle of the file: a second handle of this process, when closed, would
    // drop the locks the engine holds on it.
    sqlite3_file *file = nullptr;
    int rc = sqlite3_file_control(d->db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK || !file || !file->pMethods) {
        d->failRc(rc != SQLITE_OK ? rc : SQLITE_ERROR);
        return {};
    }
    // Bytes 24..39 of the header: the change counter, the size in pages, the free list.
    constexpr int kOffset = 24;
    // The result is 24 bytes long: these 16 and the 8 of the file size appended below.
    constexpr int kBytes = 16;
    sqlite3_int64 size = 0;
    QByteArray state(kBytes, '\0');
    rc = file->pMethods->xRead(file, state.data(), kBytes, kOffset);
    if (rc == SQLITE_OK)
        rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK) {
        d->failRc(rc);
        return {};
    }
    state.append(reinterpret_cast<const char *>(&size), sizeof size);
    return state;
}

// first and last are written only on success. An empty table counts as a failure, because it has
// no range to give.
bool Database::rowidRange(const QString &table, qint64 &first, qint64 &last)
{
    const TableDefinition def = d->existingTable(table);
    if (def.name.isEmpty())
        return false;
    // Each aggregate alone, so that each is one step down the table's tree (both in one select would
    // read every row).
    const QString name = dialect::quoteName(def.name);
    Statement s(d->db, u"SELECT (SELECT min(rowid) FROM "_s + name + u"), (SELECT max(rowid) FROM "_s + name + u')');
    if (!s.prepared())
        return d->failRc(s.prepareResult());
    const int rc = s.step();
    if (rc != SQLITE_ROW)
        return d->failRc(rc);
    // Aggregates return a row even for an empty table, with NULL in it. Read as an integer that
    // NULL would be 0, so the type is tested first.
    if (sqlite3_column_type(s.get(), 0) == SQLITE_NULL)
        return d->fail(u"the table is empty"_s);
    first = s.int64(0);
    last = s.int64(1);
    return true;
}

// Reads rows in index order without a cursor. keys may cover just the leading index fields: with
// an index on two fields, one key selects all rows sharing the first, and no keys select the whole
// table.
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
    if (!selectFields(*d, def, fields, p->fields, columns))
        return nullptr;
    // As a table cursor orders: the key fields as stored, then the table's own order.
    const QString direction = descending ? u" DESC"_s : QString();
    // The direction is repeated for each term, because DESC applies only to the term it follows.
    // Two fields a and b read backwards give "a DESC, b DESC, rowid DESC", the exact reverse of
    // the forward order.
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
    // Parameters are numbered in key order, so two keys give "a = ?1 AND b = ?2", and p->keys
    // describes the same positions for bindKeys().
    for (int k = 0; k < keys.size(); ++k) {
        const Field &f = def.fields[fieldIndex(def.fields, def.index.fields[k])];
        // A key longer than its field finds nothing; it is no error.
        p->keys.append(f.type == FieldType::Text ? Field::memo(f.name) : f);
        conditions.append(dialect::quoteName(f.name) + u" = ?"_s + QString::number(k + 1));
    }
    const QString where = conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
    p->db = d->db;
    p->statement = Statement(d->db, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + dialect::quoteName(def.name)
                                        + where + u" ORDER BY "_s + order.join(u", "_s));
    if (!p->statement.prepared()) {
        d->failRc(p->statement.prepareResult());
        return nullptr;
    }
    if (!p->bindKeys(keys)) {
        d->fail(p->error);
        return nullptr;
    }
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

// -1 reports a failure, which keeps it apart from 0 for an empty table.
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

// Makes a second file available under a schema name on this connection. It is refused inside a
// transaction opened by beginTransaction().
bool Database::attach(const QString &path, const QString &schema, const QString &password)
{
    if (!d->db)
        return d->fail(u"the file is not open"_s);
    if (d->transaction)
        return d->fail(u"a file cannot be attached inside a transaction"_s);
    if (!QFileInfo(path).isFile())
        return d->fail(u"the file does not exist: "_s + path);
    auto rawKey = rawKeyOfFile(path, password);
    if (!rawKey)
        return d->fail(u"the password does not open the file, or it is not a database file"_s);
    // Success is SQLITE_DONE here, the result of a finished statement, not SQLITE_OK.
    if (const int rc = attachWithKey(d->db, path, dialect::quoteName(schema), *rawKey); rc != SQLITE_DONE)
        return d->failRc(rc);
    // Reading the schema proves the password; on an exclusive connection (whose locking mode covers every
    // attached file) the exclusive lock is taken here and kept until the connection closes.
    const bool exclusive = d->access == Access::Exclusive || d->access == Access::ExclusiveReadOnly;
    const QString probe = u"SELECT count(*) FROM "_s + dialect::quoteName(schema) + u".sqlite_master"_s;
    const bool ok =
        exclusive ? d->exec(u"BEGIN EXCLUSIVE"_s) && d->exec(probe) && d->exec(u"COMMIT"_s) : d->exec(probe);
    // The exclusive probe can fail with its transaction still open. That has to end first, since
    // SQLite does not detach a file inside a transaction. The probe's error is restored afterwards
    // in case DETACH sets another.
    if (!ok) {
        const QString error = d->error;
        if (!sqlite3_get_autocommit(d->db))
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        d->exec(u"DETACH DATABASE "_s + dialect::quoteName(schema));
        d->error = error;
        return false;
    }
    return true;
}

// BEGIN IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
// in the middle of the work. Transactions do not nest; a second call fails and leaves the first
// untouched.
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

// A false result after a failed mirror step or COMMIT leaves the transaction open, and the caller
// must then call rollback().
bool Database::commit()
{
    if (!d->transaction)
        return d->fail(u"no transaction is open"_s);
    // Never a file without the triggers of its mirrors.
    if (!d->heldMirrors.empty() && !finishHeldMirrors())
        return false;
    if (d->access != Access::SharedReadOnly && !d->exec(u"COMMIT"_s))
        return false; // still open: the caller rolls back
    d->transaction = false;
    // Cursors outlive the transaction, so each is told that what it holds may no longer be
    // current.
    for (auto &c : d->cursors)
        c->d->invalidate();
    return true;
}

bool Database::rollback()
{
    if (!d->transaction)
        return d->fail(u"no transaction is open"_s);
    bool ok = true;
    d->heldMirrors.clear(); // the rollback gives their triggers back
    if (d->access != Access::SharedReadOnly) {
        // After some errors, such as a full disk, the engine has already rolled back by itself and
        // ROLLBACK fails. Autocommit being on again shows that no transaction is left, which
        // counts as success.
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
    // True when no key could be derived from the file header or when the latest engine failure was
    // SQLITE_NOTADB, which a wrong password also causes.
    return d->notADatabase;
}

QString Database::errorText() const
{
    // Meaningful only after a call has reported failure: open() clears the text, but a successful
    // commit() or rollback() leaves an older one standing.
    return d->error;
}
} // namespace storage
