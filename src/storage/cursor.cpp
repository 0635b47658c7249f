// Table and query cursors, and the readers of rows.

#include "engineprivate.h"

#include "querydialect.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace storage {

using namespace detail;

// ---------------------------------------------------------------------------------------------------
// Cursor internals

QString Cursor::Private::orderBy() const
{
    QStringList keys;
    if (indexSelected) {
        for (const QString &k : table.index.fields)
            keys.append(dialect::quoteName(k));
    }
    // The rowid goes last so that rows with equal index keys still have one fixed order.
    // loadOrder, moveToFirstCheaply and seek all sort by this text and therefore agree on which of
    // several equal rows comes first.
    keys.append(u"rowid"_s);
    return keys.join(u", "_s);
}

bool Cursor::Private::writable() const
{
    if (query)
        return fail(u"the rows of a query cannot be changed"_s);
    if (db->readOnly())
        return fail(u"the file is open for reading only"_s);
    return true;
}

// Reads the rowids of the whole table in cursor order; a position is an index into that list.
// Field values are not read here but row by row in loadRow.
bool Cursor::Private::loadOrder()
{
    if (orderLoaded)
        return true;
    Statement s(db->db, u"SELECT rowid FROM "_s + dialect::quoteName(table.name) + u" ORDER BY "_s + orderBy());
    if (!s.prepared())
        return failEngine(s.prepareResult());
    order.clear();
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        order.push_back(s.int64(0));
    // A read that breaks off leaves orderLoaded false, so a partial list is not taken for the full
    // order.
    if (rc != SQLITE_DONE)
        return failEngine(rc);
    orderLoaded = true;
    // A current row stays current across a reload: its place is looked up again by rowid. With the
    // order 5, 9, 2 and rowid 9, pos becomes 1. If the rowid is gone, there is no current row any
    // more.
    if (onRow) {
        const auto it = std::find(order.begin(), order.end(), rowid);
        pos = it == order.end() ? -1 : int(it - order.begin());
        posKnown = it != order.end();
        onRow = posKnown;
    }
    return true;
}

// Fetches the current row on first use and keeps it in rowValues until rowLoaded is cleared. Code
// that changes the row or moves to another must clear that flag, or value() returns old data.
bool Cursor::Private::loadRow() const
{
    if (rowLoaded)
        return true;
    Statement s(db->db, u"SELECT * FROM "_s + dialect::quoteName(table.name) + u" WHERE rowid = ?1"_s);
    if (!s.prepared())
        return failEngine(s.prepareResult());
    s.bind(1, rowid);
    const int rc = s.step();
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? fail(u"the current row no longer exists"_s) : failEngine(rc);
    rowValues.clear();
    // Columns of SELECT * are matched to fields by number, so fields must stay in the table's own
    // column order.
    for (int i = 0; i < fields.size(); ++i)
        rowValues.append(s.column(i, fields[i].type));
    rowLoaded = true;
    return true;
}

// Finds the first row with LIMIT 1 instead of loading all rowids, so that selecting an index on a
// large table does not cost a full read of the order.
bool Cursor::Private::moveToFirstCheaply()
{
    Statement s(db->db,
                u"SELECT rowid FROM "_s + dialect::quoteName(table.name) + u" ORDER BY "_s + orderBy() + u" LIMIT 1"_s);
    if (!s.prepared())
        return failEngine(s.prepareResult());
    const int rc = s.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failEngine(rc);
    // A list loaded earlier may follow another sort order, so it is dropped here and read again by
    // loadOrder.
    orderLoaded = false;
    rowLoaded = false;
    afterDelete = false;
    onRow = rc == SQLITE_ROW;
    rowid = onRow ? s.int64(0) : 0;
    // Known to be the first row; an empty table is known to have no rows at all.
    pos = onRow ? 0 : -1;
    posKnown = true;
    // For an empty table the empty list already is the complete order, and loadOrder has nothing
    // left to read.
    if (!onRow) {
        order.clear();
        orderLoaded = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Cursor

Cursor::Cursor(std::unique_ptr<Private> p) : d(std::move(p)) {}
Cursor::~Cursor() = default;

// False while there is a current row, while the position is unknown and right after a deletion.
// With no rows at all, bof and eof are both true.
bool Cursor::bof() const
{
    if (d->onRow || !d->posKnown || d->afterDelete)
        return false;
    return d->pos < 0 || (d->rowsKnown() && d->size() == 0);
}

bool Cursor::eof() const
{
    if (d->onRow || !d->posKnown || d->afterDelete)
        return false;
    // The end can be told only by comparing with the number of rows, so eof stays false until that
    // is known; bof can answer from a negative position alone.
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
    // With no rows this is place(-1), the same position before the first row that moveFirst
    // chooses.
    d->place(d->size() - 1);
    return d->size() > 0 || d->fail(u"there are no rows"_s);
}

bool Cursor::moveNext()
{
    if (!d->prepareMove())
        return false;
    if (!d->posKnown)
        return d->fail(u"there is no current row"_s);
    // Example: the row at position 1 of three is deleted. The old third row now has position 1, so
    // adding 1 here would skip it.
    if (d->afterDelete) { // the position already names the row that followed the deleted one
        d->place(d->pos);
        return true;
    }
    if (d->pos >= d->size())
        return d->fail(u"the cursor is already after the last row"_s);
    // Stepping off the last row succeeds and leaves the position at size(), where eof is true; the
    // next call fails. movePrevious mirrors this with position -1.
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
    d->place(d->pos - 1);
    return true;
}

// For a table the database counts the rows at each call, so the order list need not be loaded.
// Returns -1 on failure.
int Cursor::recordCount() const
{
    if (d->query)
        return int(d->rows.size());
    Statement s(d->db->db, u"SELECT count(*) FROM "_s + dialect::quoteName(d->table.name));
    if (!s.prepared() || s.step() != SQLITE_ROW) {
        d->failEngine(sqlite3_errcode(d->db->db));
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

// Looks first at the values of an unfinished addNew or edit, then at the current row. A null field
// and a failure both return an invalid QVariant; ok tells them apart.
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
    // A field not yet set in a new record reads as null, not as the value of the row the cursor
    // still stands on.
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

// Nothing is written before update(). Calling this during an unfinished addNew or edit discards
// the values set so far; the current row stays where it is.
bool Cursor::addNew()
{
    if (!d->writable())
        return false;
    d->editing = Private::Editing::Adding;
    d->pending.clear();
    d->pendingErrors.clear();
    return true;
}

bool Cursor::edit()
{
    if (!d->writable())
        return false;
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
        // Index -1 belongs to no field, so no later setValue clears this error. update() keeps
        // refusing until the edit is cancelled or begun anew.
        d->pendingErrors.insert(-1, u"no field named "_s + field);
        return d->fail(u"no field named "_s + field);
    }
    QString error;
    const QVariant stored = storedValue(d->fields[i], value, &error);
    if (!error.isEmpty()) {
        d->pendingErrors.insert(i, error);
        return d->fail(error);
    }
    // A good value clears an earlier error of the same field, so a caller can correct a rejected
    // value and still update.
    d->pendingErrors.remove(i);
    d->pending.insert(i, stored);
    return true;
}

bool Cursor::update()
{
    if (d->editing == Private::Editing::None)
        return d->fail(u"update without addNew or edit"_s);
    // Errors were kept by setValue so that a caller who ignored its result cannot save a record
    // with a value missing. The edit stays open after this failure.
    if (!d->pendingErrors.isEmpty())
        return d->fail(d->pendingErrors.cbegin().value());
    if (!d->writable())
        return false;

    // The names, the parameter numbers and the bound values below all follow this one list, which
    // keeps each value with its column.
    QList<int> changed = d->pending.keys();
    std::sort(changed.begin(), changed.end());
    const QString table = dialect::quoteName(d->table.name);
    QString sql;
    if (d->editing == Private::Editing::Adding) {
        if (changed.isEmpty()) {
            // SQLite accepts no empty column list, so a record without any set value needs this
            // form.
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
        if (changed.isEmpty()) {
            d->editing = Private::Editing::None;
            return true;
        }
        QStringList sets;
        for (int i : changed)
            sets.append(dialect::quoteName(d->fields[i].name) + u" = ?"_s + QString::number(sets.size() + 1));
        // The rowid takes the parameter number after the values: two changed fields use ?1 and ?2,
        // and the rowid ?3. The binding loop below leaves n at that same number.
        sql = u"UPDATE "_s + table + u" SET "_s + sets.join(u", "_s) + u" WHERE rowid = ?"_s
              + QString::number(changed.size() + 1);
    }

    Statement s(d->db->db, sql);
    if (!s.prepared())
        return d->failEngine(s.prepareResult());
    int n = 1;
    for (int i : changed)
        s.bind(n++, d->pending.value(i));
    if (d->editing == Private::Editing::Changing)
        s.bind(n, d->rowid);
    const int rc = s.step();
    if (rc != SQLITE_DONE)
        return d->failEngine(rc);
    // An UPDATE that matches no row still ends with SQLITE_DONE, so a row deleted in the meantime
    // shows only in the change count.
    if (d->editing == Private::Editing::Changing && sqlite3_changes(d->db->db) == 0)
        return d->fail(u"the current row no longer exists"_s);

    const bool keyChanged = std::any_of(changed.cbegin(), changed.cend(), [&](int i) {
        return d->table.index.fields.contains(d->fields[i].name, Qt::CaseInsensitive);
    });
    if (d->editing == Private::Editing::Adding || keyChanged) {
        // The new or moved row takes its place in the order when the order is next read.
        d->orderLoaded = false;
        // A current row is found again by its rowid, and the place before the first row holds for
        // any order. Other places, such as after the last row, may be wrong once a row is added or
        // moved, so they become unknown.
        d->posKnown = d->onRow || (d->posKnown && d->pos < 0);
    }
    d->editing = Private::Editing::None;
    d->pending.clear();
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
        return d->failEngine(s.prepareResult());
    s.bind(1, d->rowid);
    const int rc = s.step();
    if (rc != SQLITE_DONE)
        return d->failEngine(rc);
    // No current row now; the position keeps naming the place of the deleted row, so that moveNext
    // reaches the row after it and movePrevious the row before it.
    if (d->orderLoaded && d->posKnown) {
        d->order.erase(d->order.begin() + d->pos);
        d->afterDelete = true;
    } else {
        // Without a loaded list and a known place, the gap left by the row cannot be named. The
        // position becomes unknown, and bof and eof both return false.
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
    if (d->table.index.name.isEmpty() || d->table.index.name.compare(indexName, Qt::CaseInsensitive) != 0)
        return d->fail(u"the table "_s + d->table.name + u" has no index named "_s + indexName);
    d->editing = Private::Editing::None;
    d->indexSelected = true;
    return d->moveToFirstCheaply();
}

// Finds the first row, in index order, whose leading key fields equal the given values; fewer
// values than key fields are allowed. NotFound is an ordinary result that sets no error text,
// unlike Failed.
SeekResult Cursor::seek(const QVariantList &keys)
{
    if (d->query || !d->indexSelected) {
        d->fail(u"seek needs a selected index"_s);
        return SeekResult::Failed;
    }
    const QStringList &keyFields = d->table.index.fields;
    if (keys.isEmpty() || keys.size() > keyFields.size()) {
        d->fail(u"seek takes one to "_s + QString::number(keyFields.size()) + u" key values"_s);
        return SeekResult::Failed;
    }
    d->editing = Private::Editing::None;
    QStringList conditions;
    QVariantList values;
    for (int k = 0; k < keys.size(); ++k) {
        // The result of fieldIndex is used unchecked: each index field must be among the cursor's
        // fields.
        const Field &f = d->fields[fieldIndex(d->fields, keyFields[k])];
        // Key values compare exactly; a text longer than the field cannot match but is no error.
        const Field loose = f.type == FieldType::Text ? Field::memo(f.name) : f;
        QString error;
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
        d->failEngine(s.prepareResult());
        return SeekResult::Failed;
    }
    for (int k = 0; k < values.size(); ++k)
        s.bind(k + 1, values[k]);
    const int rc = s.step();
    d->rowLoaded = false;
    if (rc == SQLITE_ROW) {
        d->rowid = s.int64(0);
        d->onRow = true;
        d->posKnown = false;
        // The place is looked up only in a list that is already loaded. Otherwise it stays unknown
        // and loadOrder finds it by rowid, so a plain lookup does not read the whole order.
        if (d->orderLoaded) {
            const auto it = std::find(d->order.begin(), d->order.end(), d->rowid);
            d->posKnown = it != d->order.end();
            d->pos = d->posKnown ? int(it - d->order.begin()) : -1;
        }
        return SeekResult::Found;
    }
    if (rc != SQLITE_DONE) {
        d->failEngine(rc);
        return SeekResult::Failed;
    }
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

RowReader::RowReader(std::unique_ptr<Private> p) : d(std::move(p)) {}
RowReader::~RowReader() = default;

bool RowReader::next()
{
    // SQLite would start a finished statement over if it were stepped again, so the end and a
    // failure are remembered here.
    if (d->failed || d->finished || d->statement.get() == nullptr)
        return false;
    const int rc = d->statement.step();
    d->onRow = rc == SQLITE_ROW;
    if (!d->onRow && rc != SQLITE_DONE) {
        d->failed = true;
        d->error = describe(d->db, rc);
    }
    if (!d->onRow) {
        // Done: the statement lets go of the file at once.
        d->finished = true;
        // A reader without keys cannot restart and gives up its statement. One with keys just
        // resets it, which keeps it prepared for restart().
        if (d->keys.isEmpty())
            d->statement = Statement();
        else
            d->statement.reset();
    }
    return d->onRow;
}

bool RowReader::Private::bindKeys(const QVariantList &values)
{
    if (values.size() != keys.size()) {
        error = u"the reader takes "_s + QString::number(keys.size()) + u" keys"_s;
        return false;
    }
    for (int k = 0; k < values.size(); ++k) {
        QString why;
        const QVariant stored = storedValue(keys[k], values[k], &why);
        if (!why.isEmpty()) {
            error = why;
            return false;
        }
        statement.bind(k + 1, stored);
    }
    return true;
}

bool RowReader::restart(const QVariantList &keys)
{
    if (d->keys.isEmpty() || d->statement.get() == nullptr) {
        d->error = u"only a reader of rows by their keys can restart"_s;
        return false;
    }
    // SQLite refuses new values for a statement that is still running, so the reset must come
    // before bindKeys.
    d->statement.reset();
    d->onRow = false;
    d->finished = false;
    // Keys that cannot be bound mark the reader as failed, so next() does not run with a mix of
    // old and new keys.
    d->failed = !d->bindKeys(keys);
    return !d->failed;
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
    return !d->onRow || sqlite3_column_type(d->statement.get(), column) == SQLITE_NULL;
}

QString RowReader::text(int column) const
{
    // The null test comes before the text is fetched, because SQLite's column type is no longer
    // defined after a conversion.
    if (isNull(column))
        return {};
    const QByteArrayView bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

// The view points into SQLite's own memory and ends with the next call of next() or restart();
// copy the bytes to keep them longer.
QByteArrayView RowReader::utf8(int column) const
{
    if (!d->onRow)
        return {};
    sqlite3_stmt *s = d->statement.get();
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    // The text is fetched before its length, so that the count is that of the UTF-8 form.
    return p ? QByteArrayView(p, sqlite3_column_bytes(s, column)) : QByteArrayView();
}

// A null column reads as 0, as does a reader without a current row; isNull tells a null from a
// stored zero. The same holds for integer().
double RowReader::number(int column) const
{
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
} // namespace storage
