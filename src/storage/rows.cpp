// Row operations on a table of the main or an attached file, named by schema: the statements are prepared
// once per connection, since copies and bulk changes run the same few again and again.

#include "engineprivate.h"

#include "querydialect.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace storage {

using namespace detail;

// Hands out the prepared statement for this SQL text, preparing it on first use. The map owns it
// and callers get a plain pointer, so two uses of the same text share one statement: finish with
// it before asking for the same text again. A statement that cannot be prepared is not kept, so
// the next call tries again.
Statement *Database::Private::rowStatement(const QString &sql)
{
    auto it = rowStatements.find(sql);
    if (it == rowStatements.end()) {
        auto s = std::make_unique<Statement>(db, sql);
        if (!s->prepared()) {
            failRc(s->prepareResult());
            return nullptr;
        }
        it = rowStatements.emplace(sql, std::move(s)).first;
    }
    // A cached statement may still stand where its last user left it, for example after a bind
    // that failed, so it is reset before it is handed out.
    it->second->reset();
    return it->second.get();
}

// Runs a bound INSERT, UPDATE or DELETE and turns its outcome into a SeekResult: Found when at
// least one row was touched, NotFound when the statement ran but matched none. SQLite counts
// matched rows, so an UPDATE that writes the values already there still gives Found.
SeekResult Database::Private::changeRows(Statement &s)
{
    const int rc = s.step();
    // sqlite3_changes keeps the count of the last statement that succeeded, so it means something
    // only after SQLITE_DONE; after an error it would report an earlier change.
    const bool changed = rc == SQLITE_DONE && sqlite3_changes(db) > 0;
    if (rc != SQLITE_DONE)
        failRc(rc);
    s.reset();
    if (rc != SQLITE_DONE)
        return SeekResult::Failed;
    return changed ? SeekResult::Found : SeekResult::NotFound;
}

// Reads the column names from the file itself, in stored order. Nothing is cached here; copyRow
// asks only when it has to build a new statement.
QStringList Database::Private::columnNames(const QString &schema, const QString &table)
{
    Statement s(db, u"PRAGMA "_s + dialect::quoteName(schema) + u".table_info("_s + dialect::quoteName(table) + u')');
    if (!s.prepared()) {
        failRc(s.prepareResult());
        return {};
    }
    QStringList names;
    int rc;
    // Column 1 of table_info is the name of the table's column.
    while ((rc = s.step()) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1))));
    if (rc != SQLITE_DONE) {
        failRc(rc);
        return {};
    }
    // SQLite answers table_info for an unknown table with no rows and no error, so an empty list
    // is the only sign that the table is missing.
    if (names.isEmpty())
        fail(u"no table named "_s + schema + u'.' + table);
    return names;
}

// The fields with their types, read from the declarations once per table and then served from
// schemaFields. An empty list means failure, and failures are not cached. A cached list shows the
// table as it was at the first call.
QList<Field> Database::Private::fieldsOf(const QString &schema, const QString &table)
{
    // Schema and table names match in any case: "main.TblCst" and "MAIN.tblcst" share the entry
    // "main.tblcst".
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

// Reads a table page by page in key order. The caller passes the last key it has seen as `after`,
// and the comparison is a strict ">", so that row does not come again: with keys 3, 5, 8 and a
// limit of 2, the first page gives 3 and 5, and a call after 5 gives 8. The reader belongs to the
// Database; the caller gets a pointer it must not delete.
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
        // The field is taken from the table's own list, so the reader knows its type and the SQL
        // uses the stored spelling of the name.
        p->fields.append(all[i]);
        columns.append(dialect::quoteName(all[i].name));
    }
    if (fieldIndex(all, keyField) < 0) {
        d->fail(u"no field named "_s + keyField);
        return nullptr;
    }
    const QString key = dialect::quoteName(keyField);
    // An invalid or null key means the start of the table. It has to drop the WHERE clause, since
    // a comparison with NULL is never true and would return no rows.
    const bool from = after.isValid() && !after.isNull();
    p->db = d->db;
    // A negative LIMIT means no limit to SQLite, so a negative argument is raised to 0 and gives
    // an empty page instead of the whole table.
    p->statement =
        Statement(d->db, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + dialect::quoteName(schema) + u'.'
                             + dialect::quoteName(table) + (from ? u" WHERE "_s + key + u" > ?1"_s : QString())
                             + u" ORDER BY "_s + key + u" LIMIT "_s + QString::number(std::max(limit, 0)));
    if (!p->statement.prepared()) {
        d->failRc(p->statement.prepareResult());
        return nullptr;
    }
    if (from) {
        p->keys.append(Field::memo(keyField)); // so that the reader can restart after another key
        if (!p->bindKeys({after})) {
            d->fail(p->error);
            return nullptr;
        }
    }
    d->readers.push_back(std::unique_ptr<RowReader>(new RowReader(std::move(p))));
    return d->readers.back().get();
}

namespace {

// "UPDATE schema.table SET field1 = ?1, .. WHERE keyField = ?n+1" for the fields; the fields themselves
// (with their types) in `targets`. An empty text (with the error) when a field does not exist.
QString updateStatement(Database::Private &d, const QString &schema, const QString &table, const QString &keyField,
                        const QStringList &fields, QList<Field> &targets)
{
    const QList<Field> all = d.fieldsOf(schema, table);
    if (all.isEmpty())
        return QString();
    QStringList sets;
    for (const QString &name : fields) {
        const int i = fieldIndex(all, name);
        if (i < 0) {
            d.fail(u"no field named "_s + name);
            return QString();
        }
        targets.append(all[i]);
        // The number is taken before the append, so the first field gets ?1, the second ?2, and
        // the position of a parameter is the position in `targets` plus one.
        sets.append(dialect::quoteName(all[i].name) + u" = ?"_s + QString::number(sets.size() + 1));
    }
    return u"UPDATE "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table) + u" SET "_s
           + sets.join(u", "_s) + u" WHERE "_s + dialect::quoteName(keyField) + u" = ?"_s
           + QString::number(fields.size() + 1);
}

} // namespace

// Changes one row in a single call, using the cached statement for this set of fields. Every value
// is converted to its field's stored form before anything runs, so a refused value leaves the row
// as it was. For many rows with the same fields, prepareUpdate saves building the SQL text each
// time.
SeekResult Database::updateRow(const QString &schema, const QString &table, const QString &keyField,
                               const QVariant &key, const QStringList &fields, const QVariantList &values)
{
    if (!d->canWrite())
        return SeekResult::Failed;
    if (fields.isEmpty() || fields.size() != values.size()) {
        d->fail(u"every field written needs one value"_s);
        return SeekResult::Failed;
    }
    QList<Field> targets;
    const QString sql = updateStatement(*d, schema, table, keyField, fields, targets);
    Statement *s = sql.isEmpty() ? nullptr : d->rowStatement(sql);
    if (!s)
        return SeekResult::Failed;
    for (qsizetype i = 0; i < values.size(); ++i) {
        QString error;
        const QVariant stored = storedValue(targets[i], values[i], &error);
        if (!error.isEmpty()) {
            d->fail(error);
            return SeekResult::Failed;
        }
        s->bind(int(i + 1), stored);
    }
    s->bind(int(fields.size() + 1), key);
    return d->changeRows(*s);
}

// Prepares an update whose values can be set once and written to many rows. It has a statement of
// its own rather than one from rowStatements, because its bindings must survive from row to row
// and a shared statement would be rebound by other callers. The Database owns the RowUpdate, which
// in turn points back to it, so it cannot be used after the Database is gone.
RowUpdate *Database::prepareUpdate(const QString &schema, const QString &table, const QString &keyField,
                                   const QStringList &fields)
{
    if (!d->canWrite())
        return nullptr;
    if (fields.isEmpty()) {
        d->fail(u"an update needs fields"_s);
        return nullptr;
    }
    auto p = std::make_unique<RowUpdate::Private>();
    const QString sql = updateStatement(*d, schema, table, keyField, fields, p->fields);
    if (sql.isEmpty())
        return nullptr;
    // The key field is not among the fields updateStatement looks up, so its name is checked here,
    // before the first row is written.
    if (fieldIndex(d->fieldsOf(schema, table), keyField) < 0) {
        d->fail(u"no field named "_s + keyField);
        return nullptr;
    }
    p->statement = Statement(d->db, sql);
    if (!p->statement.prepared()) {
        d->failRc(p->statement.prepareResult());
        return nullptr;
    }
    p->db = d.get();
    // One text per field, empty while the field's value is acceptable; set() fills it and write()
    // reads it.
    p->refused.resize(size_t(fields.size()));
    d->updates.push_back(std::unique_ptr<RowUpdate>(new RowUpdate(std::move(p))));
    return d->updates.back().get();
}

RowUpdate::RowUpdate(std::unique_ptr<Private> p) : d(std::move(p)) {}
RowUpdate::~RowUpdate() = default;

// Binds the value for the field at this position, counted from 0 in the order given to
// prepareUpdate; SQLite counts parameters from 1, so position 0 is ?1. The value holds for each
// later write() until it is set again.
bool RowUpdate::set(int field, const QVariant &value)
{
    if (field < 0 || field >= d->fields.size()) {
        d->error = u"no field at position "_s + QString::number(field);
        return false;
    }
    // A refused value leaves the previous one bound. Its reason is therefore remembered per field,
    // and write() fails until the same field receives a value that can be stored; otherwise the
    // old value would go into the wrong row.
    QString &why = d->refused[size_t(field)];
    why.clear();
    const QVariant stored = storedValue(d->fields[field], value, &why);
    if (!why.isEmpty()) {
        d->error = why;
        return false;
    }
    d->statement.bind(field + 1, stored);
    return true;
}

// Writes the values now set to the row with this key. Only the key is bound anew: after setting
// two fields, writing keys A, B and C gives all three rows the same two values, with the key as
// ?3. NotFound means that no row has the key.
SeekResult RowUpdate::write(const QVariant &key)
{
    for (const QString &why : d->refused) {
        if (!why.isEmpty()) {
            d->error = why;
            return SeekResult::Failed;
        }
    }
    d->statement.bind(int(d->fields.size() + 1), key);
    const int rc = d->statement.step();
    // Read before any other statement runs on the connection, since the next change would
    // overwrite the count.
    const bool changed = rc == SQLITE_DONE && sqlite3_changes(d->db->db) > 0;
    // Reset without clearing the bindings: the values stay set for the next row.
    sqlite3_reset(d->statement.get());
    if (rc != SQLITE_DONE) {
        d->db->failRc(rc);
        d->error = d->db->error;
        return SeekResult::Failed;
    }
    return changed ? SeekResult::Found : SeekResult::NotFound;
}

// The text of the last failure. A later success does not clear it, so it is meaningful only after
// a call that failed.
QString RowUpdate::errorText() const
{
    return d->error;
}

// Returns -1 on failure, so that an empty table, which gives 0, can be told from a table that
// could not be read.
qint64 Database::rowCount(const QString &schema, const QString &table)
{
    if (!d->db) {
        d->fail(u"the file is not open"_s);
        return -1;
    }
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

// Whether any row has a key greater than this one; the key itself need not exist. With keys 5 and
// 9, the answer for 5 is Found and for 9 NotFound.
SeekResult Database::findLaterKey(const QString &schema, const QString &table, const QString &keyField,
                                  const QVariant &key)
{
    return d->seekKey(schema, table, keyField, u">"_s, key);
}

// Looks for one row and reads no data from it: LIMIT 1 stops at the first match. The comparison
// goes into the SQL as it stands, so it must be a fixed operator from the callers above, while the
// key is bound as a parameter.
SeekResult Database::Private::seekKey(const QString &schema, const QString &table, const QString &keyField,
                                      const QString &comparison, const QVariant &key)
{
    if (!db) {
        fail(u"the file is not open"_s);
        return SeekResult::Failed;
    }
    Statement *s = rowStatement(u"SELECT 1 FROM "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table)
                                + u" WHERE "_s + dialect::quoteName(keyField) + u' ' + comparison + u" ?1 LIMIT 1"_s);
    if (!s || !s->bind(1, key))
        return SeekResult::Failed;
    const int rc = s->step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failRc(rc);
    // The reset ends the read after the first row, which would otherwise keep the statement open;
    // rc still holds the outcome for the lines below.
    s->reset();
    if (rc == SQLITE_ROW)
        return SeekResult::Found;
    return rc == SQLITE_DONE ? SeekResult::NotFound : SeekResult::Failed;
}

// Copies a whole row under a new key inside SQLite, without reading its values into the program.
// The schemas may be the same or different. Found means copied, NotFound that no row has the old
// key; a new key that breaks a unique index of the target gives Failed.
SeekResult Database::copyRow(const QString &fromSchema, const QString &toSchema, const QString &table,
                             const QString &keyField, const QVariant &key, const QVariant &newKey)
{
    if (!d->canWrite())
        return SeekResult::Failed;
    // The statement is cached under this short description instead of its SQL, because building
    // the SQL needs the column list from the file. It starts with "copy", so it cannot meet an SQL
    // text stored by rowStatement.
    const QString sqlKey = u"copy "_s + fromSchema + u' ' + toSchema + u' ' + table + u' ' + keyField;
    auto it = d->rowStatements.find(sqlKey);
    Statement *s = nullptr;
    if (it != d->rowStatements.end()) {
        s = it->second.get();
        s->reset();
    } else {
        const QStringList columns = d->columnNames(fromSchema, table);
        // This match and the one in the loop below are case-sensitive, so the key field must be
        // spelled as the table declares it.
        if (columns.isEmpty() || !columns.contains(keyField)) {
            if (!columns.isEmpty())
                d->fail(u"no field named "_s + keyField);
            return SeekResult::Failed;
        }
        QStringList names;
        QStringList values;
        for (const QString &c : columns) {
            names.append(dialect::quoteName(c));
            // Every column is copied as it is except the key, which takes ?2. For columns qIdu and
            // qStr01 with key qIdu, the SELECT reads ?2 and "qStr01" from the row where qIdu is
            // ?1. Columns are named on both sides, so the target may store them in another order.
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
    return d->changeRows(*s);
}

// Inserts one row, with values in the order of `fields`. Bulk imports call this with the same
// table and fields over and over, so the last statement is remembered and its SQL text is neither
// built nor looked up again.
bool Database::insertRow(const QString &schema, const QString &table, const QList<Field> &fields,
                         const QVariantList &values)
{
    if (!d->canWrite())
        return false;
    if (fields.size() != values.size() || fields.isEmpty())
        return d->fail(u"the values do not match the fields"_s);
    Private::LastInsert &last = d->lastInsert;
    Statement *s = last.statement;
    // All three must match: the same table with its fields in another order needs other SQL, since
    // each parameter stands for a position in the list.
    if (s && last.schema == schema && last.table == table && last.fields == fields) {
        sqlite3_reset(s->get()); // every parameter is bound again below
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
        // Remembered only once the statement is prepared. The pointer refers to a statement owned
        // by rowStatements and is valid only as long as its entry there.
        last = {schema, table, fields, s, {}};
    }
    std::vector<detail::BoundValue> &bound = last.values;
    bound.resize(size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString why;
        if (!detail::boundValue(fields[i], values[i], bound[size_t(i)], &why))
            return d->fail(why);
        if (!s->bind(int(i + 1), bound[size_t(i)]))
            return d->fail(u"a value cannot be bound"_s);
    }
    const int rc = s->step();
    const bool ok = rc == SQLITE_DONE || d->failRc(rc);
    sqlite3_reset(s->get());
    // Only rows of the main file are mirrored. By then the row is already inserted, so a false
    // from holdMirroredValues does not mean that the insert was undone.
    if (ok && !d->heldMirrors.empty() && schema == u"main"_s)
        return d->holdMirroredValues(table, fields, bound);
    return ok;
}

// Deletes every row with this key; NotFound means there was none, which is not an error.
SeekResult Database::removeKey(const QString &schema, const QString &table, const QString &keyField,
                               const QVariant &key)
{
    if (!d->canWrite())
        return SeekResult::Failed;
    Statement *s = d->rowStatement(u"DELETE FROM "_s + dialect::quoteName(schema) + u'.' + dialect::quoteName(table)
                                   + u" WHERE "_s + dialect::quoteName(keyField) + u" = ?1"_s);
    if (!s || !s->bind(1, key))
        return SeekResult::Failed;
    return d->changeRows(*s);
}
} // namespace storage
