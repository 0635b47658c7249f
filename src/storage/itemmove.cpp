/*
 * Reorders the item slots of one class, in its definitions row and in the customer records of the
 * groups that use the class. moveItems hands the work to moveItemsInFiles, which opens and
 * attaches the files, begins one transaction, checks the definitions, rewrites their row and then
 * the records in batches. The new values come from applyItemMove and moveRecordItems, which touch
 * no file. An ItemMove names, for each slot, the former slot its content comes from, counted from
 * 1. The commit is the last step, and each failure returns before it or from it.
 */
#include "itemmove.h"

#include "access.h"
#include "configstore.h"
#include "customer.h"
#include "datastore.h"
#include "schema.h"
#include "stepreport.h"
#include "values.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

const QString kConfigurationId = u"000000000001"_s;
const QString kCustomers = u"TblCst"_s;
const QString kKey = u"qIdu"_s;
// Rows read at a time while the group's records are rewritten: few enough that the pages a batch read are
// still in the engine's page cache when its rows are rewritten, beside the pages the rows before changed,
// so that no page is read and decrypted twice.
constexpr int kBatchRows = 8;

// Returns false so that callers can report and leave in one statement. The error pointer may be
// null here.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

template<size_t N>
bool isPermutation(const std::array<int, N> &former)
{
    // N values within 1 to N and without a repeat must cover every slot. {2, 3, 1} passes; {1, 1,
    // 3} fails at the second 1, as it would lose slot 2 and double slot 1. The range is tested
    // first because the value then serves as an index.
    std::array<bool, N> seen{};
    for (int f : former) {
        if (f < 1 || f > int(N) || seen[size_t(f - 1)])
            return false;
        seen[size_t(f - 1)] = true;
    }
    return true;
}

template<typename T, size_t N>
std::array<T, N> permuted(const std::array<T, N> &values, const std::array<int, N> &former)
{
    // With values {a, b, c} and former {3, 1, 2} the result is {c, a, b}. Reading from values
    // rather than from moved keeps an overwritten slot from being copied on. The indexes are not
    // checked, so former must have passed isPermutation.
    std::array<T, N> moved = values;
    for (size_t i = 0; i < N; ++i)
        moved[i] = values[size_t(former[i] - 1)];
    return moved;
}

// The TblCst fields a move reads, in this order: the key, the list line, then the typed basic items.
QStringList readFields()
{
    // moveGroupRecords reads the columns by position, so its reading sequence must follow any
    // change of this order.
    return QStringList{kKey, u"qClpAas"_s} + typedItemFields();
}

// The fields a move writes: the list line, the typed basic items and the four packed basic texts.
QStringList writtenFields()
{
    // Leaves out the key, which finds the row and is not rewritten. The list line thereby becomes
    // field 0 of the update.
    QStringList fields = readFields().mid(1);
    // Same order as kBasicColumns, whose loop fills these four by position.
    fields << u"qClpAabStr"_s << u"qClpAabNum"_s << u"qClpAabDte"_s << u"qClpAabChk"_s;
    return fields;
}

// The cells of the four packed basic texts within the 72 basic cells: first cell and count.
constexpr std::pair<int, int> kBasicColumns[] = {{0, kStringItems},
                                                 {kStringItems, kNumberItems},
                                                 {kStringItems + kNumberItems, kDateItems},
                                                 {kStringItems + kNumberItems + kDateItems, kCheckItems}};

// The heading, switch and decimals fields of a TblHed row that move with their items.
template<typename Defs, typename Visitor>
void visitMovingHedFields(Defs &d, Visitor &&v)
{
    // Reading and writing the row both go through this walk, so a field name stays paired with its
    // member. Field numbers start at 1, array indexes at 0.
    for (int n = 1; n <= kStringItems; ++n)
        v(numberedField(u"qHedStr"_s, n), d.stringHeadings[size_t(n - 1)]);
    for (int n = 1; n <= kNumberItems; ++n)
        v(numberedField(u"qHedNum"_s, n), d.numberHeadings[size_t(n - 1)]);
    for (int n = 1; n <= kDateItems; ++n)
        v(numberedField(u"qHedDte"_s, n), d.dateHeadings[size_t(n - 1)]);
    for (int n = 1; n <= kCheckItems; ++n)
        v(numberedField(u"qHedChk"_s, n), d.checkHeadings[size_t(n - 1)]);
    for (int n = 1; n <= kStringItems; ++n)
        v(numberedField(u"bImeStr"_s, n), d.stringIme[size_t(n - 1)]);
    for (int n = 1; n <= kNumberItems; ++n)
        v(numberedField(u"bCmaNum"_s, n), d.numberSeparators[size_t(n - 1)]);
    for (int n = 1; n <= kNumberItems; ++n)
        v(numberedField(u"lKtaNum"_s, n), d.numberDecimals[size_t(n - 1)]);
}

// The class's definitions row, read, moved and written back on the open cursor of TblHed.
bool moveDefinitionsRow(TableSession &session, int classNumber, const ItemMove &move, QString *error)
{
    // A missing row gets a message of its own; the other failures pass on the session's text.
    const SeekResult found = session.seekKey(u"qIdulClaIDX"_s, {kConfigurationId, classNumber});
    if (found == SeekResult::NotFound)
        return fail(error, u"the item definitions of class "_s + QString::number(classNumber) + u" are not stored"_s);
    if (found != SeekResult::Found)
        return fail(error, session.errorText());
    Cursor *c = session.cursor();
    ItemDefinitions stored;
    bool ok = true;
    // Once a read fails, ok stops the later ones, so the error text reported belongs to the first
    // failure. Just the moving fields are loaded; the other members of stored keep their defaults
    // and are not written back.
    visitMovingHedFields(stored, [&](const QString &field, auto &member) { ok = ok && readField(c, field, member); });
    if (!ok)
        return fail(error, session.errorText());
    applyItemMove(stored, move);
    // edit() has to come before the setValue calls and update() after them. If a step fails,
    // update() is skipped.
    ok = c->edit();
    visitMovingHedFields(stored, [&](const QString &field, const auto &member) {
        ok = ok && c->setValue(field, QVariant::fromValue(member));
    });
    if (!ok || !c->update())
        return fail(error, session.errorText());
    return true;
}

// Rewrites every record of one attached group file, batch by batch in the order of the key.
bool moveGroupRecords(Database &db, const QString &schema, const ItemMove &move, const QStringList &read,
                      const QStringList &written, const std::function<void()> &step, QString *error)
{
    // Prepared once and reused for each record; the fields are set by their place in written.
    RowUpdate *update = db.prepareUpdate(schema, kCustomers, kKey, written);
    if (!update)
        return fail(error, db.errorText());
    // A null string means that no batch has been read yet. Afterwards it holds the last key
    // handled, and the next batch starts behind it.
    QString after;
    struct Row
    {
        QString id;
        QString line;
        std::array<QString, kStringItems> strings;
        std::array<double, kNumberItems> numbers{};
        std::array<int, kDateItems> dates{};
        std::array<int, kCheckItems> checks{};
    };
    std::vector<Row> batch;
    batch.reserve(kBatchRows);
    RowReader *later = nullptr; // the batches after the first, one statement restarted after each
    for (;;) {
        batch.clear();
        RowReader *rows = nullptr;
        // The first batch has no lower key and uses its own statement; the second prepares later,
        // and the following ones restart it with a new key. With 20 records the batches hold 8, 8
        // and 4 rows, and a fourth, empty one ends the loop.
        if (after.isNull())
            rows = db.readRowsAfter(schema, kCustomers, read, kKey, QVariant(), kBatchRows);
        else if (!later)
            rows = later = db.readRowsAfter(schema, kCustomers, read, kKey, after, kBatchRows);
        else if (later->restart({after}))
            rows = later;
        else
            return fail(error, later->errorText());
        // Covers both calls of readRowsAfter above, as either can return null.
        if (!rows)
            return fail(error, db.errorText());
        // The batch is read to its end before any of its rows is rewritten, so no update happens
        // while the reader is still stepping through them.
        while (rows->next()) {
            Row &r = batch.emplace_back();
            // Counts through the columns in the order of readFields(): key, list line, strings,
            // numbers, dates, checks.
            int col = 0;
            r.id = rows->text(col++);
            r.line = rows->text(col++);
            for (QString &s : r.strings)
                s = rows->text(col++);
            for (double &n : r.numbers)
                n = rows->number(col++);
            for (int &d : r.dates)
                d = int(rows->integer(col++));
            for (int &k : r.checks)
                k = int(rows->integer(col++));
        }
        // next() returns false at the end and on an error alike. Without this test a failed read
        // would look like an empty batch and the move would be committed half done.
        if (rows->failed())
            return fail(error, rows->errorText());
        if (batch.empty())
            return true;
        for (const Row &r : batch) {
            const MovedRecord m = moveRecordItems(r.strings, r.numbers, r.dates, r.checks, r.line, move);
            // The fields by their place in writtenFields().
            int field = 0;
            bool ok = update->set(field++, m.listLine);
            // set() stands before the && so that it is called for each value, and field keeps
            // counting, even after a failure.
            for (const QString &s : m.strings)
                ok = update->set(field++, s) && ok;
            for (double n : m.numbers)
                ok = update->set(field++, n) && ok;
            for (int d : m.dates)
                ok = update->set(field++, d) && ok;
            for (int k : m.checks)
                ok = update->set(field++, k) && ok;
            // Each packed text is a slice of the moved cells, so it agrees with the typed fields
            // written just above.
            for (const auto &[first, count] : kBasicColumns)
                ok = update->set(field++, joinClip(m.cells.mid(first, count), ClipForm::Column)) && ok;
            // A record that is not found stops the whole move instead of being skipped, since it
            // would keep its items in the old slots.
            if (!ok || update->write(r.id) != SeekResult::Found)
                return fail(error, u"the record "_s + r.id + u" could not be rewritten: "_s + update->errorText());
            step();
        }
        // The update doesn't change the key, so the last key read still marks the place to go on
        // from.
        after = batch.back().id;
    }
}

} // namespace

// Each slot is its own former slot, so applying the result changes nothing. It is a valid starting
// point for setFormerSlot.
ItemMove ItemMove::identity()
{
    ItemMove m;
    for (ItemKind kind : {ItemKind::String, ItemKind::Number, ItemKind::Date, ItemKind::Check})
        for (int slot = 1; slot <= itemCount(kind); ++slot)
            m.setFormerSlot(kind, slot, slot);
    return m;
}

bool ItemMove::isIdentity() const
{
    return *this == identity();
}

// Each kind is checked by itself, as items move just within their own kind.
bool ItemMove::isValid() const
{
    return isPermutation(strings) && isPermutation(numbers) && isPermutation(dates) && isPermutation(checks);
}

// A slot out of range is ignored, but former is stored unchecked. While a swap is being entered,
// two slots may name the same source; isValid() tells whether the finished move can be applied.
void ItemMove::setFormerSlot(ItemKind kind, int slot, int former)
{
    if (slot < 1 || slot > itemCount(kind))
        return;
    switch (kind) {
    case ItemKind::String:
        strings[size_t(slot - 1)] = former;
        break;
    case ItemKind::Number:
        numbers[size_t(slot - 1)] = former;
        break;
    case ItemKind::Date:
        dates[size_t(slot - 1)] = former;
        break;
    case ItemKind::Check:
        checks[size_t(slot - 1)] = former;
        break;
    case ItemKind::None:
        break;
    }
}

void applyItemMove(ItemDefinitions &items, const ItemMove &move)
{
    // An invalid move leaves the items as they are, without a report; permuted would otherwise
    // index outside the arrays.
    if (!move.isValid())
        return;
    // The arrays moved here are the ones visitMovingHedFields reads and writes. A new per-item
    // field belongs in both places, or it would stay behind when its heading moves.
    items.stringHeadings = permuted(items.stringHeadings, move.strings);
    items.stringIme = permuted(items.stringIme, move.strings);
    items.numberHeadings = permuted(items.numberHeadings, move.numbers);
    items.numberDecimals = permuted(items.numberDecimals, move.numbers);
    items.numberSeparators = permuted(items.numberSeparators, move.numbers);
    items.dateHeadings = permuted(items.dateHeadings, move.dates);
    items.checkHeadings = permuted(items.checkHeadings, move.checks);
}

QString plainNumberText(double value)
{
    // Zero and non-finite values become an empty cell. This also keeps zero away from the
    // logarithm below.
    if (value == 0 || !std::isfinite(value))
        return QString();
    // Rounded to 15 significant digits first, so that a value stored as 1234567.8899999999 reads 1234567.89.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // For 1234567.89 the magnitude is 6, which leaves 14 - 6 = 8 decimals: 1234567.89000000,
    // trimmed below to 1234567.89. From 1e14 upwards no decimals are left, and the clamp stops the
    // count from going negative.
    const int magnitude = int(std::floor(std::log10(std::fabs(rounded))));
    const int decimals = std::clamp(14 - magnitude, 0, 30);
    QString text = QString::number(rounded, 'f', decimals);
    // Zeros are cut just behind a decimal point. Without this test 500000000000000, printed
    // without decimals, would shrink to 5.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

MovedRecord moveRecordItems(const std::array<QString, kStringItems> &strings,
                            const std::array<double, kNumberItems> &numbers, const std::array<int, kDateItems> &dates,
                            const std::array<int, kCheckItems> &checks, const QString &oldListLine,
                            const ItemMove &move)
{
    MovedRecord m;
    // The permutations are applied without a check, so the caller must have validated the move, as
    // moveItemsInFiles does before it opens anything.
    m.strings = permuted(strings, move.strings);
    m.numbers = permuted(numbers, move.numbers);
    m.dates = permuted(dates, move.dates);
    m.checks = permuted(checks, move.checks);
    m.cells.reserve(kListLineCells);
    // The cells are appended as strings, numbers, dates and checks. kBasicColumns cuts them by
    // position, so this order must not change.
    for (const QString &s : m.strings)
        m.cells.append(s);
    for (double n : m.numbers)
        m.cells.append(plainNumberText(n));
    for (int d : m.dates)
        m.cells.append(formatDate(d, 1));
    // The text cell is reduced to 1 or 0, while the typed value in m.checks moves unchanged.
    for (int k : m.checks)
        m.cells.append(k != 0 ? u"1"_s : u"0"_s);
    // A copy, so that m.cells keeps just the basic cells the packed texts are cut from.
    QStringList line = m.cells;
    const QStringList old = splitClip(oldListLine, ClipForm::Row, kListLineCells).cells;
    // The old line supplies just the cells behind the basic ones, which a move doesn't affect. The
    // basic cells are rebuilt from the typed values rather than reordered from the old text.
    line << old.mid(kBasicItems);
    m.listLine = joinClip(line, ClipForm::Row);
    return m;
}

namespace {

// Failures leave by two routes: a text in error, or a complete Result in refused when the
// definitions check turns the move down.
bool moveItemsInFiles(const DataFolder &folder, int classNumber, const ItemMove &move,
                      const platform::ProgressCallback &progress, QString *error, Result &refused,
                      platform::FileCause *cause)
{
    if (classNumber < 1 || classNumber > kClasses)
        return fail(error, u"no class "_s + QString::number(classNumber));
    if (!move.isValid())
        return fail(error, u"the move is not a reordering of the slots"_s);
    TableSession session;
    // Declared after session and so destroyed before it, while the database it was given still
    // exists.
    const CauseOnExit causeOfFailure(session.database(), cause);
    if (!session.openTable(folder.database(0), AccessMode::ExclusiveReadWrite, u"TblHed"_s))
        return fail(error, session.errorText());
    Database &db = session.database();
    // Every group file is held for the whole operation, attached in the order of the group numbers.
    std::array<QString, kGroups> schemas;
    for (int group = 1; group <= kGroups; ++group) {
        // The schema name qualifies TblCst in the calls below, since each group file has a table
        // of that name.
        schemas[size_t(group - 1)] = u"g"_s + numberedField(QString(), group);
        if (!db.attach(folder.databasePath(group), schemas[size_t(group - 1)], folder.password))
            return fail(error, db.errorText());
    }
    // Begun after all files are attached, so that the definitions row and the records of all
    // groups fall under one commit. The check below runs inside it too, ahead of the first change.
    if (!db.beginTransaction())
        return fail(error, db.errorText());
    // The move was chosen on the definitions in memory: after another installation's move or settings it
    // would put the items elsewhere than the user saw.
    if (Result current = checkClassDefinitionsIn(db, folder, classNumber); !current) {
        // Kept as a whole Result, so that moveItems can return it as it came instead of building a
        // new one from a text.
        refused = std::move(current);
        return false;
    }
    if (!moveDefinitionsRow(session, classNumber, move, error))
        return false;

    QList<int> groups;
    // The rows are counted before any is rewritten, because the progress report needs its total at
    // the start.
    qint64 total = 0;
    for (int group = 1; group <= kGroups; ++group) {
        // Groups of other classes are attached but not rewritten, as their records follow other
        // definitions.
        if (folder.config.group(group).classNumber != classNumber)
            continue;
        const qint64 rows = db.rowCount(schemas[size_t(group - 1)], kCustomers);
        // A negative count signals a failed query, not an empty table.
        if (rows < 0)
            return fail(error, db.errorText());
        total += rows;
        groups.append(group);
    }
    {
        // The block ends the progress report before the commit starts.
        StepReport steps(progress, total);
        const QStringList read = readFields();
        const QStringList written = writtenFields();
        // With no group in the class the loop does nothing, and the moved definitions row is
        // committed alone.
        for (int group : groups) {
            if (!moveGroupRecords(
                    db, schemas[size_t(group - 1)], move, read, written, [&] { steps.advance(); }, error))
                return false;
        }
    }
    if (!session.closeAll(CloseAction::Commit))
        return fail(error, u"the item move could not be committed: "_s + db.errorText());
    return true;
}

} // namespace

Result moveItems(const DataFolder &folder, int classNumber, const ItemMove &move,
                 const platform::ProgressCallback &progress)
{
    QString error;
    Result refused;
    platform::FileCause cause = platform::FileCause::Unknown;
    const bool ok = moveItemsInFiles(folder, classNumber, move, progress, &error, refused, &cause);
    // refused counts as success until the definitions check replaces it, so it is tested first; in
    // that case error holds no text to report.
    if (!refused)
        return refused;
    return ok ? Result::done() : Result::failed(error, cause);
}

} // namespace storage
