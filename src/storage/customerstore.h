#pragma once

#include "access.h"
#include "customer.h"
#include "datastore.h"

#include "platform/progress.h"

#include <QList>
#include <QString>
#include <functional>

// Reading and writing customer files in the database file of a group (TblCst). Each operation opens the
// file, works and closes it again, also on failure. Loads open the file shared and read-only; every write
// is one exclusive transaction that is rolled back on any error, so a failure leaves the stored rows as
// they were. The operations take the data folder, the group number (1..10) and the record they work on;
// the current group and the current record belong to the caller.
namespace storage {

// ---- The customer list ("aas") ----

// Start with the number of rows the group's file holds, Advance with the number of rows read since the
// last report (about every 1 % of the rows, at most 100 times), End (value 0) after the last row or a
// failure. A caller without a progress callback saves the counting of the rows. Start comes a second
// time, with the same number, when the read has to start over (identifiers the program did not make).
using ListProgressStep = platform::ProgressStep;
using CustomerListProgress = platform::ProgressCallback;

// The ORDER BY clause of the list for two list sort keys (codes 1..76: 1 creation order, 2..37 the string
// items, 38..49 numbers, 50..61 dates, 62..73 checks, 74 update date, 75 history rows, 76 history total)
// and their orders (2 descending, anything else ascending). Equal keys give one key; a code outside 2..76
// sorts by [qIdu]. Example: keys 6 descending and 1 ascending give "[qStr05]DESC,[qIdu]ASC".
QString listOrderClause(int key1, int order1, int key2, int order2);

// The TblCst field a list sort key code orders by: "qIdu" for 1 and for codes outside 2..76.
QString listSortField(int code);

// The clause of the stored list sort keys of the group's class (installation settings).
QString listOrderClauseOfGroup(const DataFolder &folder, int group);

// Reads identifier and list line of every customer of the group in the group's sort order, at most
// kMaxCustomersPerGroup entries (rows beyond are not listed), every mark Unmarked. On failure the list
// is empty and the result is failed with the reason.
// The list is read from the group's list table (listtable.h) and sorted in memory, in exactly the order of
// the engine's ORDER BY over TblCst; a file without the list table gets it first (reported as progress like
// the read, Start coming once more for the read), and where it cannot (another installation holds the
// file) the engine reads TblCst itself.
// A caller that lists the group again and again (a sort, a refresh) hands the same cache (listtable.h) to
// every read: a read that finds the file as the cache's rows were read from it, unwritten by anyone since,
// sorts those rows and reads no row again (and reports no progress: nothing takes long).
enum class ListSource { ListTable, Table };
struct ListCache;
// source (when given) receives where the list came from.
Result loadCustomerList(const DataFolder &folder, int group, const CustomerListProgress &progress,
                        QList<CustomerListEntry> &list, ListSource *source = nullptr, ListCache *cache = nullptr);

// The list from the cache alone, for a caller that shows a read differently from a sort of the rows it
// keeps: true with the list (as loadCustomerList gives it) when the file is as the cache's rows were read
// from it; false, with nothing read and the list as it was, when it is not or on any failure (then
// loadCustomerList reads it).
bool sortCachedCustomerList(const DataFolder &folder, int group, ListCache &cache, QList<CustomerListEntry> &list);

// ---- One customer file ("aax") ----

enum class CustomerLoad { Loaded, NotFound, Failed };

// The text of the message shown when a record to be read is not there.
QString customerNotFoundText();

// Reads every field of the record with the identifier. A field holding no value reads as empty (0).
// NotFound is a record another installation deleted (no retry helps; the caller says so with
// customerNotFoundText); on NotFound and Failed the record is left as it was.
CustomerLoad loadCustomer(const DataFolder &folder, int group, const QString &id, CustomerRecord &record,
                          QString *error = nullptr);

struct CustomerSaveOptions
{
    // The side column's "更新日を更新": when off, the row keeps its stored update date.
    bool renewUpdateDate = true;
};

// Writes the record under record.qIdu in one exclusive transaction: an existing row is changed, a missing
// one (deleted by another installation) is added again with the same identifier. The update date becomes
// today unless options say otherwise; the typed fields, lAahRowS, dAahSum and the list line are derived
// from the record's texts (deriveCustomerFields with the items of the group's class) and written with
// them. On success the record holds what was written; on failure it and the stored row are unchanged.
// DefinitionsChanged: the group's item definitions in memory are no longer the stored ones
// (checkItemDefinitions); nothing was written.
Result saveCustomer(const DataFolder &folder, int group, CustomerRecord &record,
                    const CustomerSaveOptions &options = {});

// Adds a new empty customer file (newCustomerRecord with a new identifier) to the group in one
// transaction; created receives it. The caller appends it to its list as Unmarked. The group's customer
// files are counted inside the same transaction: a group that already holds kMaxCustomersPerGroup (also
// through another installation) gets none, and groupFull (when given) says so.
Result createCustomerFile(const DataFolder &folder, int group, CustomerRecord &created, bool *groupFull = nullptr);

// ---- The unique item and the save command ----

enum class UniqueCheck {
    NotChecked = 0, // the check could not run (a file error)
    Unique = 1,     // the value may be saved
    Duplicate = 2,  // another record of the group holds it
};

// The message that tells the user the value of the unique item is taken.
QString duplicateValueText(const QString &heading, const QString &value);

// Checks the unique item of the group's class (ItemDefinitions::uniqueItem, 1..60; 0 means none) in the
// record's basic cell texts against the other records of the group: strings as texts (the engine's text
// equality), numbers as numbers ("1,000" equals "1000"), dates as dates. An empty cell is Unique. The value
// reaches the query as a bound parameter, so no text changes the query. On Duplicate, duplicateText (when
// given) receives the message to show.
UniqueCheck checkUniqueValue(const DataFolder &folder, int group, const CustomerRecord &record,
                             QString *duplicateText = nullptr);

// ---- Adding many customer files at once ----

// Adds customer files to a group in one exclusive transaction (text import, copying, generated data):
// nothing is stored unless commit() succeeds. open() refuses when the group's item definitions in memory
// are no longer the stored ones. Destroying it without commit rolls everything back.
class CustomerWriter
{
public:
    bool open(const DataFolder &folder, int group);
    // Gives the record a new identifier (the one after the previous addition's, nextBulkRecordId), derives
    // its fields from its texts (keeping its lDteUpd) and adds it. basicCells, when given, are the basic
    // cell texts its basic columns were joined from (deriveCustomerFields). On failure the record keeps its
    // old identifier and the transaction should be abandoned.
    bool add(CustomerRecord &record, const QStringList *basicCells = nullptr);
    // Changes a stored customer file in the same transaction (an import that fills a match's empty items):
    // edit receives the row as stored; its fields are derived again from its texts and its update date
    // becomes today. changed receives what was written. found is false (and nothing written) when the row
    // is gone; false is returned on an engine failure, after which the transaction should be abandoned.
    bool change(const QString &id, const std::function<void(CustomerRecord &)> &edit, CustomerRecord &changed,
                bool *found);
    bool commit();
    QString errorText() const { return m_error; }
    // The cause of the last failure where the system named it (a full disk, a read-only folder, ...).
    platform::FileCause failureCause() const { return m_session.failureCause(); }
    // Whether open() refused because another installation changed the group's item definitions since
    // they were loaded (checkItemDefinitions).
    bool definitionsChanged() const { return m_definitionsChanged; }

private:
    TableSession m_session;
    ItemDefinitions m_items;
    QString m_lastId;
    bool m_noLaterIds = false; // no stored identifier sorts after m_lastId
    bool m_definitionsChanged = false;
    QString m_error;
};

} // namespace storage
