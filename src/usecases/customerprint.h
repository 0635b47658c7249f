#pragma once

#include "platform/message.h"
#include "platform/progress.h"
#include "print/engine.h"
#include "print/printjob.h"
#include "search/conditionset.h"
#include "search/sortkeys.h"
#include "storage/customer.h"
#include "storage/datastore.h"

#include <QList>
#include <QString>

#include <limits>
#include <optional>

// The print data of a job and the job itself as the print start dialog fills it, the same for the windows
// and for kuramasu-cli, so that the same choices give the same pages; and the whole print of a group's
// customers (all, or those matching conditions, in the list's order or a given one) on an engine.
namespace usecases {

// The sender (差出人) the user keeps in the per-user settings store, for postcards whose layout asks for it.
print::PrintData::Sender storedPrintSender();

// What a job of the group prints from: the class and group names of the title, the class's item
// definitions, the sender and one list line per entry, in the entries' order.
print::PrintData printDataOf(const storage::Configuration &config, int group,
                             const QList<storage::CustomerListEntry> &entries, const print::PrintData::Sender &sender);

// The choices of the print start dialog: the layout slot, the rows (1-based, as typed), copies, the first
// label's position and the switch "個別の設定値を無視" (keep the printer's paper).
struct PrintChoice
{
    int slot = 3;
    int firstRow = 1;
    int lastRow = std::numeric_limits<int>::max(); // beyond the rows: the last row
    int copies = 1;
    int startPosition = 1;
    bool ignorePaper = false;
};

// Fills the job from the choices as the start dialog's 決定 does: the continue flag set, the slot, the rows
// each at most the last of rowCount rows and exchanged when the first is after the last, copies 1..99 and
// the start position 1..999 (0 or less: 1), the paper switch.
void fillPrintJob(print::PrintJob &job, const PrintChoice &choice, int rowCount);

// Copies the header and element texts of the job's slot from the print settings into the job.
void takeLayoutTexts(print::PrintJob &job, const storage::PrintSettings &settings);

// Sort keys written as text: "KEY[:asc|:desc][,KEY[:asc|:desc]]", KEY a list sort key code 1..76 or its
// name as the sort dialog lists it ("新規作成順", an item heading, "更新日", "履歴行数", "履歴数値合計").
// One key sorts by that key alone. False with a reason (in the terminal's language) for an unknown or
// ambiguous key or a wrong order.
bool sortKeysOf(const QString &text, const storage::ItemDefinitions &items, search::SortKeys &keys, QString &reason);

// What to print: the group, the conditions its customers must match (none set: all), the order (none: the
// list's stored sort of the group's class) and the choices of the start dialog.
struct PrintRequest
{
    int group = 1;
    search::ConditionSet conditions;
    std::optional<search::SortKeys> sort;
    PrintChoice choice;
};

struct CustomerPrint
{
    enum Outcome {
        Printed,
        NotRead,        // the group's file (or the customer of the information sheet) cannot be read
        NoCustomers,    // no customer to print: the group is empty or no customer matches
        NothingToPrint, // the layout has no element set to print (messages holds the windows' message)
        NotPrinted,     // the engine failed (error says why); nothing was written
    };
    Outcome outcome = NotRead;
    int firstRow = 0; // the rows printed, after the job's corrections
    int lastRow = 0;
    int pages = 0;                     // the job's page count
    QList<platform::Message> messages; // the job's messages in the order they arose (page limit, ...)
    QString error;
};

// Prints the request's customers on the engine as printer output of the main window's print job: the
// customers of the group in order, the job filled by fillPrintJob, the slot's stored layout, and for the
// information sheet (slot 2) the customer of the first row as it is stored. Asks nothing; progress (when
// given) follows the pages.
CustomerPrint printCustomers(const storage::DataFolder &data, const PrintRequest &request, print::PrintEngine &engine,
                             const print::PrintData::Sender &sender, const platform::ProgressCallback &progress = {});

} // namespace usecases
