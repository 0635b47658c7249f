/*
 * Writes the rows of a bulk change to one group's database in a single transaction.
 * writeBulkChange opens the file exclusively, checks that the item definitions are still current,
 * looks for duplicates of the unique item and then updates row by row. Any return before the
 * commit leaves the rollback to the session's destructor, so either all rows still in the file are
 * written or none is. The order of writtenFields and the order of the set calls in the row loop
 * must stay the same.
 */
#include "bulkchange.h"

#include "access.h"
#include "config.h"
#include "configstore.h"
#include "customer.h"
#include "customerstore.h"
#include "datastore.h"
#include "schema.h"
#include "textcompare.h"
#include "values.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

const QString kTable = u"TblCst"_s;
const QString kKey = u"qIdu"_s;
const QString kMain = u"main"_s;

// Lets a caller store the text and return Failed in one statement; a null error drops the text.
BulkChangeResult failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return BulkChangeResult::Failed;
}

// The list line comes first, then the typed items, their four joined texts by kind, and the update
// date. A field added or moved here needs the same change in the set calls of writeBulkChange.
QStringList writtenFields()
{
    QStringList fields = QStringList{u"qClpAas"_s} + typedItemFields();
    fields << u"qClpAabStr"_s << u"qClpAabNum"_s << u"qClpAabDte"_s << u"qClpAabChk"_s << u"lDteUpd"_s;
    return fields;
}

// The value the unique check compares, as a text key: strings folded as the engine's equality folds them,
// numbers and dates by value. Empty for an empty cell (never a duplicate).
QString uniqueKey(ItemKind kind, const QString &text)
{
    if (text.isEmpty())
        return QString();
    switch (kind) {
    case ItemKind::String:
        return text::fold(text);
    case ItemKind::Number:
        // Seventeen significant digits tell any two doubles apart, while 1.5 and 1.50 give the
        // same key.
        return QString::number(toTypedValue(u"d"_s, text).toDouble(), 'g', 17);
    case ItemKind::Date:
        return QString::number(parseDate(text));
    default:
        return QString();
    }
}

// Makes the key of a stored value in column 1. It must take the same form as uniqueKey gives for
// the same value, or equal values would not be found.
QString storedUniqueKey(ItemKind kind, const RowReader &rows)
{
    if (rows.isNull(1))
        return QString();
    switch (kind) {
    case ItemKind::String:
        return rows.text(1).isEmpty() ? QString() : text::fold(rows.text(1));
    case ItemKind::Number:
        return QString::number(rows.number(1), 'g', 17);
    case ItemKind::Date:
        return QString::number(rows.integer(1));
    default:
        return QString();
    }
}

// The first changed row whose unique value another record (not among the changed ones) or an earlier
// changed row holds; 0 when there is none, -1 when the file could not be read.
int firstDuplicateRow(Database &db, int uniqueItem, const QList<BulkChangeRow> &rows, QString *value)
{
    const ItemSlot slot = itemSlot(uniqueItem);
    // The caller lets only string, number and date items through, so the last branch means a date.
    const QString field = slot.kind == ItemKind::String   ? numberedField(u"qStr"_s, slot.index)
                          : slot.kind == ItemKind::Number ? numberedField(u"dNum"_s, slot.index)
                                                          : numberedField(u"lDte"_s, slot.index);
    // The old values of changed records do not count, since they are about to be replaced. If one
    // row goes from A to B and another from B to A, both are left out of stored; B and then A are
    // taken without a clash, and the result is 0.
    QSet<QString> changedIds;
    for (const BulkChangeRow &r : rows)
        changedIds.insert(r.id);
    QSet<QString> stored;   // the keys of the records that keep their value
    QSet<QString> existing; // the identifiers in the file
    RowReader *reader = db.readTable(kTable, {kKey, field});
    if (!reader)
        return -1;
    while (reader->next()) {
        const QString id = reader->text(0);
        existing.insert(id);
        if (!changedIds.contains(id))
            stored.insert(storedUniqueKey(slot.kind, *reader));
    }
    // The loop also ends on a read error, and a partial set of keys could hide a duplicate.
    if (reader->failed())
        return -1;
    stored.remove(QString());
    QSet<QString> taken = stored;
    // Rows are checked in the order given, each key joining the taken ones, so of two changed rows
    // with the same value the later one is reported. The caller tests for a result above 0, so row
    // numbers must start at 1.
    for (const BulkChangeRow &r : rows) {
        if (!existing.contains(r.id))
            continue; // deleted meanwhile: it is not written
        const QString text = r.cells.value(uniqueItem - 1);
        const QString key = uniqueKey(slot.kind, text);
        if (key.isEmpty())
            continue;
        if (taken.contains(key)) {
            *value = text;
            return r.row;
        }
        taken.insert(key);
    }
    return 0;
}

} // namespace

QString bulkDuplicateText(const QString &heading, const QString &value, int row)
{
    return duplicateValueText(heading, value) + u"\r\r（"_s
           + formatNumber(QString::number(row), screenNumberFormat(0, true)) + u"行目）"_s;
}

// The list of written rows is emptied at once and filled only after the commit, so it stays empty
// for any result but Written. The duplicate text, error and cause may be null, and the progress
// callback may be empty.
BulkChangeResult writeBulkChange(const DataFolder &folder, int group, const QList<BulkChangeRow> &rows,
                                 bool renewUpdateDate, QList<BulkWrittenRow> &written, QString *duplicateText,
                                 const platform::ProgressCallback &progress, QString *error, platform::FileCause *cause)
{
    written.clear();
    TableSession session;
    const CauseOnExit causeOfFailure(session.database(), cause);
    // Exclusive access is held from before the duplicate check until after the commit, so no other
    // installation can add a clashing value in between.
    if (!session.openFile(folder.database(group), AccessMode::ExclusiveReadWrite))
        return failed(error, session.errorText());
    Database &db = session.database();
    if (!db.beginTransaction())
        return failed(error, db.errorText());
    // The cells are placed by item number, so rows entered under other definitions must not be
    // written. This case has its own result, apart from a plain failure.
    if (const Result current = checkItemDefinitions(folder, group); !current) {
        if (error)
            *error = current.error();
        return current.definitionsHaveChanged() ? BulkChangeResult::DefinitionsChanged : BulkChangeResult::Failed;
    }

    const ItemDefinitions &items = folder.config.itemsOfGroup(group);
    // A number outside this range, such as 0 or that of a check item, means that no unique check
    // is made.
    if (items.uniqueItem >= 1 && items.uniqueItem <= kStringItems + kNumberItems + kDateItems) {
        QString value;
        const int row = firstDuplicateRow(db, items.uniqueItem, rows, &value);
        if (row < 0)
            return failed(error, db.errorText());
        if (row > 0) {
            if (duplicateText)
                *duplicateText = bulkDuplicateText(items.heading(items.uniqueItem), value, row);
            return BulkChangeResult::Duplicate;
        }
    }

    const QStringList fields = writtenFields();
    const int today = storedToday();
    const NumberFormat rowsFormat = screenNumberFormat(0, true);
    QList<BulkWrittenRow> done;
    // A hundredth of the rows, rounded up, and at least 1 for an empty list. For 250 rows it is 3:
    // 83 advances of 3 rows, and the closing report sends the last one.
    qint64 every = std::max<qint64>(1, (rows.size() + 99) / 100);
    qint64 pending = 0;
    if (progress)
        progress(platform::ProgressStep::Start, int(rows.size()));
    // With end set, it sends the rows still pending and then End. The error returns inside the row
    // loop call it that way too, so the progress display is finished before they return.
    const auto report = [&](bool end) {
        if (progress && pending > 0 && (end || pending >= every)) {
            progress(platform::ProgressStep::Advance, int(pending));
            pending = 0;
        }
        if (progress && end)
            progress(platform::ProgressStep::End, 0);
    };
    // One statement each for reading and for writing a row, prepared once for all the rows.
    RowReader *stored = db.readTable(kTable, {u"qClpAas"_s, u"lDteUpd"_s, u"lAahRowS"_s}, false, {QString()});
    // The reader was opened with an empty key as a placeholder; restart puts in each row's
    // identifier. A null reader gives a null update, so one test covers both.
    RowUpdate *update = stored ? db.prepareUpdate(kMain, kTable, kKey, fields) : nullptr;
    if (!update)
        return failed(error, db.errorText());
    for (const BulkChangeRow &r : rows) {
        // Counted before the row is read, so that deleted rows count too and the advances add up
        // to the total announced at the start.
        ++pending;
        report(false);
        // What the window cannot know: the stored update date and history cells of this record now.
        if (!stored->restart({r.id})) {
            report(true);
            return failed(error, stored->errorText());
        }
        if (!stored->next()) {
            if (stored->failed()) {
                report(true);
                return failed(error, stored->errorText());
            }
            continue; // deleted by another installation since the window opened
        }
        const QStringList oldLine = splitClip(stored->text(0), ClipForm::Row, kListLineCells).cells;
        // Without renewal the stored date is written back unchanged.
        const int updateDate = renewUpdateDate ? today : int(stored->integer(1));
        const qint64 historyRows = stored->integer(2);
        // This must come after the three columns have been read, because it moves the reader off
        // the row.
        stored->next(); // lets go of the statement

        QStringList cells = r.cells;
        // Pads a short row with empty cells and cuts a long one, so that the indexes below stay in
        // range.
        cells.resize(kBasicItems);
        QStringList line = cells;
        // The list line is the basic items followed by update date, number of history rows and the
        // last cell of the old line. That cell is carried over from the file; value() gives an
        // empty text if the old line was shorter.
        line << formatDate(updateDate, 1) << formatNumber(QString::number(historyRows), rowsFormat)
             << oldLine.value(kListLineCells - 1);
        const QString listLine = joinClip(line, ClipForm::Row);
        // The fields by their place in writtenFields().
        int field = 0;
        // In the calls that follow, set stands to the left of ok, so it runs and field moves on
        // even after an earlier failure. The row is written only if all of them succeeded.
        bool ok = update->set(field++, listLine);
        int cell = 0;
        for (int i = 0; i < kStringItems; ++i)
            ok = update->set(field++, cells[cell++]) && ok;
        for (int i = 0; i < kNumberItems; ++i)
            ok = update->set(field++, toTypedValue(u"d"_s, cells[cell++]).toDouble()) && ok;
        for (int i = 0; i < kDateItems; ++i)
            ok = update->set(field++, parseDate(cells[cell++])) && ok;
        // Only the text "1" counts as checked; anything else is stored as 0.
        for (int i = 0; i < kCheckItems; ++i)
            ok = update->set(field++, cells[cell++] == u"1" ? 1 : 0) && ok;
        // The same cells once more as joined text, one field per kind. Each slice starts where the
        // previous kind ends, in the order string, number, date, check.
        ok = update->set(field++, joinClip(cells.mid(0, kStringItems), ClipForm::Column)) && ok;
        ok = update->set(field++, joinClip(cells.mid(kStringItems, kNumberItems), ClipForm::Column)) && ok;
        ok = update->set(field++, joinClip(cells.mid(kStringItems + kNumberItems, kDateItems), ClipForm::Column)) && ok;
        ok = update->set(field++,
                         joinClip(cells.mid(kStringItems + kNumberItems + kDateItems, kCheckItems), ClipForm::Column))
             && ok;
        ok = update->set(field++, updateDate) && ok;
        const SeekResult updated = ok ? update->write(r.id) : SeekResult::Failed;
        if (updated == SeekResult::Failed) {
            report(true);
            return failed(error, u"row "_s + QString::number(r.row) + u": "_s + update->errorText());
        }
        // A record that the update did not find is no error, but it is left out of the result.
        if (updated == SeekResult::Found)
            done.append({r.row, r.id, listLine});
    }
    report(true);
    // A failed commit returns before the rows are handed over, so the caller does not take them as
    // written.
    if (!session.closeAll(CloseAction::Commit))
        return failed(error, u"the bulk change could not be committed: "_s + db.errorText());
    written = std::move(done);
    return BulkChangeResult::Written;
}

} // namespace storage
