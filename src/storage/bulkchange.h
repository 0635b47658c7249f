#pragma once

#include "datastore.h"
#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

// Writing the rows of the bulk change window: the basic items of many customer files of one group, edited
// side by side, written back in one exclusive transaction.
namespace storage {

// A changed row of the window: its list position, the record identifier of that entry and the 72 basic
// cell texts as the window shows them (36 strings, 12 numbers, 12 dates, 12 checks).
struct BulkChangeRow
{
    int row = 0;
    QString id;
    QStringList cells;
};

// A row that was written, with the list line now stored.
struct BulkWrittenRow
{
    int row = 0;
    QString id;
    QString listLine;
    bool operator==(const BulkWrittenRow &) const = default;
};

enum class BulkChangeResult {
    Written,   // committed; `written` holds the rows written (a record deleted meanwhile is skipped)
    Duplicate, // the unique item of a row is held by another record or another changed row: nothing written
    Failed,    // a file error: nothing written
    // another installation changed the group's item definitions since they were loaded (the window's
    // cells stand in the old slots): nothing written
    DefinitionsChanged,
};

// The message for a changed row whose unique item is taken: the save's duplicate message and the row.
QString bulkDuplicateText(const QString &heading, const QString &value, int row);

// Writes the rows, in their order, into the group's file of the data folder in one exclusive transaction. Before
// anything is written the unique item of the group's class (if any) is checked for the changed rows against the other
// records of the file and against each other; a duplicate writes nothing and duplicateText (when given)
// names the first such row. For each row the fields written are the typed basic items (a number text that
// is not numeric as 0, dates as yyyymmdd, checks "1" as 1, else 0), the four packed basic texts, the update
// date and the list line; the update date is today with renewUpdateDate, else the stored one, and the
// history cells of the list line (rows in use, total) are taken from the stored row, never from the window.
// The memo, images, history and extended rows are not touched. Progress runs over the rows. After Failed,
// cause (when given) holds the cause the system named.
BulkChangeResult writeBulkChange(const DataFolder &folder, int group, const QList<BulkChangeRow> &rows,
                                 bool renewUpdateDate, QList<BulkWrittenRow> &written, QString *duplicateText = nullptr,
                                 const platform::ProgressCallback &progress = {}, QString *error = nullptr,
                                 platform::FileCause *cause = nullptr);

} // namespace storage
