// Mirrors: narrow copies of a few fields of a wide table, kept by triggers stored in the file.

#include "engineprivate.h"

#include "querydialect.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace storage {

using namespace detail;

namespace {

// Rows copied per statement while a mirror is filled; between two the caller hears how far it got.
constexpr int kCopyBatch = 1000;
// Rows a held mirror keeps before it writes them: few, so that their values are still in the processor's
// caches when they are written, and the memory held does not grow with the rows added.
constexpr size_t kHeldRows = 64;

// The SQL texts of one mirror. An empty table text is the sign of failure that callers test for,
// so it is filled in only once every field has been found.
struct MirrorSql
{
    QString table;
    // Runs parallel to triggers, in the order insert, update, delete; holdMirrorInserts takes
    // index 0 as the insert trigger.
    QStringList triggerNames;
    QStringList triggers;
    QStringList columns; // quoted, in order
};

QString triggerName(const QString &mirror, const QString &event)
{
    return mirror + u'_' + event;
}

// The statements that make the mirror; the file keeps their texts, which tell a mirror made for other
// fields (or by someone else) from ours. Empty on failure, with the error set.
MirrorSql mirrorSql(Database::Private &d, const QString &table, const QString &mirror, const QStringList &fields)
{
    MirrorSql m;
    const TableDefinition def = d.existingTable(table);
    if (def.name.isEmpty())
        return m;
    // Without fields the CREATE TABLE would have an empty column list and the update trigger's
    // WHEN would end in a bare OR, both syntax errors in SQLite.
    if (fields.isEmpty() || mirror.isEmpty()) {
        d.fail(u"a mirror needs a name and fields"_s);
        return m;
    }
    QStringList declarations, fromNew, changed, assignments;
    for (const QString &name : fields) {
        const int i = fieldIndex(def.fields, name);
        if (i < 0) {
            d.fail(u"no field named "_s + name);
            return m;
        }
        // The spelling comes from the table's definition and not from the caller, so that the
        // texts hasMirror compares do not depend on how the caller wrote the name.
        const QString column = dialect::quoteName(def.fields[i].name);
        m.columns.append(column);
        declarations.append(column + u' ' + typeName(def.fields[i]));
        fromNew.append(u"new."_s + column);
        // IS NOT treats NULL as a value. With <> a change from NULL to 5 would compare as NULL,
        // and the update trigger would not fire.
        changed.append(u"new."_s + column + u" IS NOT old."_s + column);
        assignments.append(column + u" = new."_s + column);
    }
    const QString source = dialect::quoteName(def.name);
    const QString target = dialect::quoteName(mirror);
    const QString columns = m.columns.join(u", "_s);
    m.table = u"CREATE TABLE "_s + target + u" ("_s + declarations.join(u", "_s) + u')';
    m.triggerNames = {triggerName(mirror, u"insert"_s), triggerName(mirror, u"update"_s),
                      triggerName(mirror, u"delete"_s)};
    // The insert replaces a row of the same rowid, so that a mirror row left over by a write without the
    // triggers cannot make the table's insert fail; the update changes the mirror only when a mirrored
    // field (or the rowid) changed.
    m.triggers = {
        u"CREATE TRIGGER "_s + dialect::quoteName(m.triggerNames[0]) + u" AFTER INSERT ON "_s + source
            + u" BEGIN INSERT OR REPLACE INTO "_s + target + u" (rowid, "_s + columns + u") VALUES (new.rowid, "_s
            + fromNew.join(u", "_s) + u"); END"_s,
        u"CREATE TRIGGER "_s + dialect::quoteName(m.triggerNames[1]) + u" AFTER UPDATE ON "_s + source
            + u" WHEN new.rowid IS NOT old.rowid OR "_s + changed.join(u" OR "_s) + u" BEGIN UPDATE "_s + target
            + u" SET rowid = new.rowid, "_s + assignments.join(u", "_s) + u" WHERE rowid = old.rowid; END"_s,
        u"CREATE TRIGGER "_s + dialect::quoteName(m.triggerNames[2]) + u" AFTER DELETE ON "_s + source
            + u" BEGIN DELETE FROM "_s + target + u" WHERE rowid = old.rowid; END"_s,
    };
    return m;
}

} // namespace

// Drops whatever mirror and triggers have these names, makes them anew and copies the table's
// rows, all inside a savepoint, so that a failure leaves the file as it was. The savepoint also
// works within a transaction that is already open. The caller's function gets the running total
// after each batch that added rows, so it is not called for an empty table.
bool Database::createMirror(const QString &table, const QString &mirror, const QStringList &fields,
                            const std::function<void(qint64)> &copied)
{
    if (!d->canWrite())
        return false;
    const MirrorSql m = mirrorSql(*d, table, mirror, fields);
    if (m.table.isEmpty())
        return false;
    if (!d->exec(u"SAVEPOINT create_mirror"_s))
        return false;
    bool ok = true;
    // The triggers belong to the source table, so dropping the mirror table would leave them in
    // place and the CREATE TRIGGER statements would fail on their names. Once ok is false the
    // remaining statements are skipped.
    for (const QString &name : m.triggerNames)
        ok = ok && d->exec(u"DROP TRIGGER IF EXISTS "_s + dialect::quoteName(name));
    ok = ok && d->exec(u"DROP TABLE IF EXISTS "_s + dialect::quoteName(mirror)) && d->exec(m.table);
    for (const QString &trigger : m.triggers)
        ok = ok && d->exec(trigger);
    if (ok) {
        // In batches of rowids, so that a caller can show how far the copy is.
        const QString columns = m.columns.join(u", "_s);
        // Each batch resumes after the highest rowid copied so far. With 2500 rows the batches add
        // 1000, 1000 and 500, and a fourth that adds none ends the loop.
        Statement batch(d->db, u"INSERT INTO "_s + dialect::quoteName(mirror) + u" (rowid, "_s + columns
                                   + u") SELECT rowid, "_s + columns + u" FROM "_s + dialect::quoteName(table)
                                   + u" WHERE rowid > ?1 ORDER BY rowid LIMIT "_s + QString::number(kCopyBatch));
        Statement last(d->db, u"SELECT max(rowid) FROM "_s + dialect::quoteName(mirror));
        ok = batch.prepared() && last.prepared();
        if (!ok)
            d->failRc(batch.prepared() ? last.prepareResult() : batch.prepareResult());
        // Rowids may be negative, so the copy starts from the lowest 64-bit value and not from 0.
        qint64 after = std::numeric_limits<qint64>::min();
        qint64 total = 0;
        while (ok) {
            sqlite3_bind_int64(batch.get(), 1, after);
            const int rc = batch.step();
            // A statement must be reset before its parameter can be bound again; the result of the
            // step is already in rc.
            sqlite3_reset(batch.get());
            if (rc != SQLITE_DONE) {
                ok = d->failRc(rc);
                break;
            }
            const int added = sqlite3_changes(d->db);
            if (added == 0)
                break;
            total += added;
            ok = last.step() == SQLITE_ROW;
            // Read before the reset, which ends access to the row's columns.
            after = last.int64(0);
            sqlite3_reset(last.get());
            if (copied)
                copied(total);
        }
    }
    if (!ok) {
        // Kept aside so that the two statements below cannot replace the error that caused the
        // failure. ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then closes
        // it.
        const QString error = d->error;
        d->exec(u"ROLLBACK TO create_mirror"_s);
        d->exec(u"RELEASE create_mirror"_s);
        d->error = error;
        d->tables.clear();
        return false;
    }
    d->tables.clear();
    // When no transaction was open before the savepoint, this release is the commit and can itself
    // fail, hence its result is returned.
    return d->exec(u"RELEASE create_mirror"_s);
}

// Compares the texts SQLite keeps in sqlite_master with those mirrorSql builds now, character for
// character. Any change to that wording, even a space, makes mirrors already in files count as
// absent. While a mirror is held its insert trigger is gone, so the answer is false then too.
bool Database::hasMirror(const QString &table, const QString &mirror, const QStringList &fields)
{
    const MirrorSql m = mirrorSql(*d, table, mirror, fields);
    if (m.table.isEmpty())
        return false;
    Statement s(d->db, u"SELECT sql FROM sqlite_master WHERE name = ?1 AND type = ?2"_s);
    if (!s.prepared())
        return d->failRc(s.prepareResult());
    // One statement serves all the lookups, so it is reset before each binding. No row gives a
    // null string, which equals none of the expected texts.
    const auto stored = [&s](const QString &name, const QString &type) {
        s.reset();
        s.bind(1, name);
        s.bind(2, type);
        return s.step() == SQLITE_ROW ? s.text(0) : QString();
    };
    if (stored(mirror, u"table"_s) != m.table)
        return false;
    for (int i = 0; i < m.triggers.size(); ++i) {
        if (stored(m.triggerNames[i], u"trigger"_s) != m.triggers[i])
            return false;
    }
    return true;
}

// Drops the insert trigger of each mirror and queues the rows in memory instead. The calls go in
// this order: this one, then holdMirroredValues directly after each insert into the table, then
// finishHeldMirrors before the commit. The update and delete triggers stay in force.
bool Database::holdMirrorInserts(const QString &table, const QList<std::pair<QString, QStringList>> &mirrors)
{
    if (!d->canWrite())
        return false;
    // Autocommit is on when no transaction is open. The transaction ties the dropped trigger to
    // the queued rows: rolling back restores the trigger and removes the rows together.
    if (sqlite3_get_autocommit(d->db))
        return d->fail(u"holding the mirrors needs an open transaction"_s);
    for (const auto &[mirror, fields] : mirrors) {
        const MirrorSql m = mirrorSql(*d, table, mirror, fields);
        if (m.table.isEmpty())
            return false;
        Private::HeldMirror held;
        held.table = table;
        held.mirror = mirror;
        held.fields = fields;
        // Kept word for word, so that the trigger made again by finishHeldMirrors matches what
        // hasMirror expects.
        held.insertTrigger = m.triggers[0];
        // There is no IF EXISTS here: a mirror whose insert trigger is missing is an error, not
        // something to hold.
        if (!d->exec(u"DROP TRIGGER "_s + dialect::quoteName(m.triggerNames[0])))
            return false;
        d->heldMirrors.push_back(std::move(held));
    }
    return true;
}

bool Database::Private::holdMirroredValues(const QString &table, const QList<Field> &fields,
                                           const std::vector<BoundValue> &bound)
{
    // Read once, before the loop: writing one mirror's rows inserts into that mirror and changes
    // the last rowid, which would give the next mirror a wrong one.
    const qint64 rowid = sqlite3_last_insert_rowid(db);
    for (HeldMirror &m : heldMirrors) {
        if (m.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // The positions of the mirrored fields are worked out again only when an insert brings a
        // different field list. A position of -1 marks a field the insert did not give.
        if (m.at.empty() || !(m.mappedFields == fields)) {
            m.mappedFields = fields;
            m.at.clear();
            for (const QString &name : m.fields)
                m.at.push_back(fieldIndex(fields, name));
        }
        if (std::find(m.at.cbegin(), m.at.cend(), -1) != m.at.cend()) {
            // A field not given holds what the table gave it: the mirror copies the stored row.
            m.copyRowids.push_back(rowid);
        } else {
            // Each rowid here goes with exactly one value per mirrored field, which is how
            // writeHeldRows finds a row's values by arithmetic.
            m.rowids.push_back(rowid);
            for (const int i : m.at) {
                const BoundValue &b = bound[size_t(i)];
                HeldMirror::Value v{};
                v.kind = b.kind;
                switch (b.kind) {
                case BoundValue::Kind::Null:
                    break;
                case BoundValue::Kind::Integer:
                    v.integer = b.integer;
                    break;
                case BoundValue::Kind::Real:
                    v.real = b.real;
                    break;
                case BoundValue::Kind::Text:
                    // The value holds the text's index in texts, not the text itself, so all
                    // values have the same form.
                    v.text = m.texts.size();
                    m.texts.push_back(b.text);
                    break;
                }
                m.values.push_back(v);
            }
        }
        // Both queues count together: 40 rows with values and 24 to copy reach the limit of 64.
        if (m.rowids.size() + m.copyRowids.size() >= kHeldRows && !writeHeldRows(m))
            return false;
    }
    return true;
}

// Writes the rows with held values, then those to be copied from the table, and empties the queues
// only when all have succeeded. It runs when the queues are full and once more from
// finishHeldMirrors for the rest.
bool Database::Private::writeHeldRows(HeldMirror &m)
{
    // Prepared at the first write and kept for the later ones. Both statements are stored or
    // neither, so testing add covers copy as well.
    if (!m.add) {
        QStringList columns, marks;
        for (const QString &name : m.fields) {
            columns.append(dialect::quoteName(name));
            // Parameter 1 is the rowid, so three fields get ?2, ?3 and ?4.
            marks.append(u'?' + QString::number(marks.size() + 2));
        }
        // As the insert trigger writes them: INSERT OR REPLACE under the table's rowid.
        const QString into = u"INSERT OR REPLACE INTO "_s + dialect::quoteName(m.mirror) + u" (rowid, "_s
                             + columns.join(u", "_s) + u") "_s;
        auto add = std::make_unique<Statement>(db, into + u"VALUES (?1, "_s + marks.join(u", "_s) + u')');
        auto copy = std::make_unique<Statement>(db, into + u"SELECT rowid, "_s + columns.join(u", "_s) + u" FROM "_s
                                                        + dialect::quoteName(m.table) + u" WHERE rowid = ?1"_s);
        if (!add->prepared() || !copy->prepared())
            return failRc(add->prepared() ? copy->prepareResult() : add->prepareResult());
        m.add = std::move(add);
        m.copy = std::move(copy);
    }
    sqlite3_stmt *add = m.add->get();
    const size_t width = size_t(m.fields.size());
    for (size_t r = 0; r < m.rowids.size(); ++r) {
        // Every parameter is bound for every row; a text is SQLite's to read until the step is done.
        int rc = sqlite3_bind_int64(add, 1, m.rowids[r]);
        for (size_t j = 0; j < width && rc == SQLITE_OK; ++j) {
            // With three fields, field 1 of row 2 is value 2 * 3 + 1 = 7 and goes to parameter 3.
            const HeldMirror::Value &v = m.values[r * width + j];
            const int p = int(j + 2);
            switch (v.kind) {
            case BoundValue::Kind::Null:
                rc = sqlite3_bind_null(add, p);
                break;
            case BoundValue::Kind::Integer:
                rc = sqlite3_bind_int64(add, p, v.integer);
                break;
            case BoundValue::Kind::Real:
                rc = sqlite3_bind_double(add, p, v.real);
                break;
            case BoundValue::Kind::Text: {
                const QByteArray &text = m.texts[v.text];
                rc = sqlite3_bind_text64(add, p, text.constData(), sqlite3_uint64(text.size()), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return fail(u"a value cannot be bound"_s);
        rc = sqlite3_step(add);
        // Reset before the result is examined, so that the statement is released after a failure
        // too.
        sqlite3_reset(add);
        if (rc != SQLITE_DONE)
            return failRc(rc);
    }
    sqlite3_stmt *copy = m.copy->get();
    for (const qint64 rowid : m.copyRowids) {
        sqlite3_bind_int64(copy, 1, rowid);
        const int rc = sqlite3_step(copy);
        sqlite3_reset(copy);
        if (rc != SQLITE_DONE)
            return failRc(rc);
    }
    m.rowids.clear();
    m.values.clear();
    m.texts.clear();
    m.copyRowids.clear();
    return true;
}

// Writes what is still queued and makes the insert triggers again. If it fails, some triggers may
// still be missing, and only rolling back the caller's transaction restores them.
bool Database::finishHeldMirrors()
{
    // Moved out first, so that nothing is held any more whatever happens below. A moved-from
    // vector has no specified content, hence the clear.
    std::vector<Private::HeldMirror> held = std::move(d->heldMirrors);
    d->heldMirrors.clear();
    for (Private::HeldMirror &m : held) {
        if (!d->writeHeldRows(m) || !d->exec(m.insertTrigger))
            return false;
    }
    return true;
}

} // namespace storage
