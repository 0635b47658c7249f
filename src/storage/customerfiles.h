#pragma once

#include "config.h"
#include "customer.h"
#include "datastore.h"

#include "platform/progress.h"

#include <QList>
#include <QString>

#include <array>

// Operations on whole customer files: copying and moving them within a group or to another group,
// deleting them, and counting the customer files of the groups. Every write is one exclusive
// transaction; a copy or move between two groups is one transaction over both group files (the second
// attached to the connection of the first), so a failure leaves both files as they were. The two files
// are always locked in the order of their group numbers, so two installations that move customer files
// in opposite directions fail at once instead of waiting on each other. The files are those of the data
// folder given.
namespace storage {

// One customer file of a selection: its row in the list (1-based) and its record identifier.
struct SelectedCustomer
{
    int row = 0;
    QString id;
    bool operator==(const SelectedCustomer &) const = default;
};
using CustomerSelection = QList<SelectedCustomer>;

enum class Transfer { Copy, Move };

// The customer files of the group, counted with the file held exclusively for reading.
Result countCustomerFiles(const DataFolder &folder, int group, qint64 &count);

// The customer files of every group 1..kGroups, each file opened shared and read-only; one failure fails
// the whole count.
Result countAllGroups(const DataFolder &folder, std::array<qint64, kGroups> &counts);

// Copies or moves the customer files of the selection, in its order, from group `from` to group `to`
// (the same group copies or moves within it). A copy equals its source in every field, the list line and
// the update date included, except the record identifier, which is new (nextBulkRecordId); a move adds
// the copy and deletes the source. A record that is no longer there is skipped. No customer file is
// added beyond kMaxCustomersPerGroup in the target, counted inside the transaction (a move within one
// group changes no count). On success `written` holds exactly the pairs that were copied or moved, each
// with its row and its new identifier, and `gone` (when given) the pairs whose record was no longer there
// (another installation deleted or moved it); on failure nothing is stored and both are empty.
Result transferCustomerFiles(const DataFolder &folder, Transfer kind, int from, int to,
                             const CustomerSelection &selection, CustomerSelection &written,
                             const platform::ProgressCallback &progress = {}, CustomerSelection *gone = nullptr);

// Deletes the customer files of the selection from the group in one transaction; a record that is no
// longer there is skipped. On success `deleted` holds exactly the pairs deleted and `gone` (when given)
// those whose record was no longer there.
Result deleteCustomerFiles(const DataFolder &folder, int group, const CustomerSelection &selection,
                           CustomerSelection &deleted, const platform::ProgressCallback &progress = {},
                           CustomerSelection *gone = nullptr);

} // namespace storage
