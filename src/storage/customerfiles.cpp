/*
 * Counts, copies, moves and deletes rows of one table across the group files, each function
 * working through a session of its own. The two writing functions share one shape: clear the
 * outputs, open the file exclusively, begin a transaction, walk the selection while sorting its
 * pairs into handled and missing ones, commit, and only then hand both lists to the caller. A row
 * that is not found is collected and the walk goes on, while a failed database call ends the whole
 * operation. A transfer also gives each copied row a new identifier, chosen against the target
 * table.
 */
#include "customerfiles.h"

#include "access.h"
#include "datastore.h"
#include "recordids.h"
#include "stepreport.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

const QString kTable = u"TblCst"_s;
const QString kKey = u"qIdu"_s;
const QString kMain = u"main"_s;
const QString kOther = u"other"_s;

} // namespace

Result countCustomerFiles(const DataFolder &folder, int group, qint64 &count)
{
    TableSession session;
    if (!session.openFile(folder.database(group), AccessMode::ExclusiveReadOnly))
        return session.failure();
    const qint64 rows = session.database().rowCount(kTable);
    // Taken before the session is closed, so that it describes the count and not the close.
    const Result why = session.failure();
    session.closeAll(CloseAction::None);
    if (rows < 0)
        return why;
    count = rows;
    return Result::done();
}

Result countAllGroups(const DataFolder &folder, std::array<qint64, kGroups> &counts)
{
    // Filled locally, so the caller's array stays unchanged when a later group fails.
    std::array<qint64, kGroups> read{};
    for (int group = 1; group <= kGroups; ++group) {
        TableSession session;
        if (!session.openFile(folder.database(group), AccessMode::SharedReadOnly))
            return session.failure();
        read[size_t(group - 1)] = session.database().rowCount(kTable);
        if (read[size_t(group - 1)] < 0)
            return session.failure();
        session.closeAll(CloseAction::None);
    }
    counts = read;
    return Result::done();
}

Result transferCustomerFiles(const DataFolder &folder, Transfer kind, int from, int to,
                             const CustomerSelection &selection, CustomerSelection &written,
                             const platform::ProgressCallback &progress, CustomerSelection *gone)
{
    // The outputs must be other objects than the selection: clearing them here would otherwise
    // empty it before it is read.
    written.clear();
    if (gone)
        gone->clear();
    TableSession session;
    // The lower group's file is opened first and the higher one attached to it: every installation locks
    // two group files in the same order.
    const bool within = from == to;
    const int first = std::min(from, to);
    if (!session.openFile(folder.database(first), AccessMode::ExclusiveReadWrite))
        return session.failure();
    Database &db = session.database();
    if (!within && !db.attach(folder.databasePath(std::max(from, to)), kOther, folder.password))
        return failureOf(db);
    // Main is the lower group's file. From 5 to 2, group 2 is main, so the source is "other" and
    // the target "main"; from 2 to 5 it is the reverse.
    const QString source = within || from == first ? kMain : kOther;
    const QString target = within || to == first ? kMain : kOther;
    if (!db.beginTransaction())
        return failureOf(db);

    // A move within one group deletes a row for each one it adds, so even a full group can be
    // moved within itself.
    const bool limited = !(within && kind == Transfer::Move);
    const qint64 before = limited ? db.rowCount(target, kTable) : 0;
    if (before < 0)
        return failureOf(db);
    CustomerSelection done;
    CustomerSelection missing;
    QString previousId;
    // Within one group a new identifier is never one that the selection names: a selected record that is
    // gone would come back as the copy just made under its identifier, and be copied or moved again.
    QSet<QString> selected;
    if (within)
        for (const SelectedCustomer &pair : selection)
            selected.insert(pair.id);
    const RecordIdLookup isTaken = [&](const QString &id) {
        return selected.contains(id) ? SeekResult::Found : db.findKey(target, kTable, kKey, id);
    };
    {
        StepReport report(progress, selection.size());
        for (const SelectedCustomer &pair : selection) {
            // With room for two more, the loop stops once two rows are copied. The pairs after
            // that land in neither list, and what was copied is still committed.
            if (limited && before + done.size() >= kMaxCustomersPerGroup)
                break;
            const QString id = nextBulkRecordId(previousId, isTaken);
            if (id.isEmpty())
                return failureOf(db, u"no new record identifier: "_s + db.errorText());
            const SeekResult copied = db.copyRow(source, target, kTable, kKey, pair.id, id);
            if (copied == SeekResult::Failed)
                return failureOf(db);
            if (copied == SeekResult::Found) {
                // The copy comes first because it reads the row deleted here. Anything but Found
                // ends the transfer, or the customer would be left in both places.
                if (kind == Transfer::Move && db.removeKey(source, kTable, kKey, pair.id) != SeekResult::Found)
                    return failureOf(db, u"the moved record could not be deleted: "_s + db.errorText());
                previousId = id;
                // The row number is the source's, which lets the caller match the new identifier
                // to the list entry it came from.
                done.append({pair.row, id});
            } else {
                missing.append(pair);
            }
            report.advance();
        }
    }
    if (!session.closeAll(CloseAction::Commit))
        return failureOf(db, u"the customer files could not be committed: "_s + db.errorText());
    written = std::move(done);
    if (gone)
        *gone = std::move(missing);
    return Result::done();
}

Result deleteCustomerFiles(const DataFolder &folder, int group, const CustomerSelection &selection,
                           CustomerSelection &deleted, const platform::ProgressCallback &progress,
                           CustomerSelection *gone)
{
    deleted.clear();
    if (gone)
        gone->clear();
    TableSession session;
    if (!session.openFile(folder.database(group), AccessMode::ExclusiveReadWrite))
        return session.failure();
    Database &db = session.database();
    if (!db.beginTransaction())
        return failureOf(db);
    CustomerSelection done;
    CustomerSelection missing;
    {
        StepReport report(progress, selection.size());
        for (const SelectedCustomer &pair : selection) {
            // An identifier that stands twice in the selection is deleted the first time and
            // counts as missing the second.
            const SeekResult removed = db.removeKey(kMain, kTable, kKey, pair.id);
            if (removed == SeekResult::Failed)
                return failureOf(db);
            (removed == SeekResult::Found ? done : missing).append(pair);
            report.advance();
        }
    }
    if (!session.closeAll(CloseAction::Commit))
        return failureOf(db, u"the deletion could not be committed: "_s + db.errorText());
    // Handed over only after the commit, so a failure leaves the caller with the empty lists made
    // at the start.
    deleted = std::move(done);
    if (gone)
        *gone = std::move(missing);
    return Result::done();
}

} // namespace storage
