/*
 * Prints a group's customers by loading them, filling a print job, checking the layout and running
 * the job on the caller's engine. printCustomers ties the other functions together: fillPrintJob
 * sets the slot and rows, takeLayoutTexts then uses that slot, and printDataOf supplies the names,
 * items and list lines. sortKeysOf stands apart and turns a typed sort order into the keys a print
 * request can carry. Nothing is asked on the way; messages the job raises are collected in the
 * returned CustomerPrint.
 */
#include "customerprint.h"

#include "numberedchoice.h"

#include "conditions.h"

#include "platform/commandline.h"
#include "platform/settingsstore.h"
#include "print/infosheet.h"
#include "storage/customerstore.h"
#include "storage/printlayout.h"

using namespace Qt::StringLiterals;

namespace usecases {

namespace {

using platform::localized;
namespace userkeys = platform::userkeys;

// The name of list sort key `code` as the sort dialog lists it.
QString sortKeyName(const storage::ItemDefinitions &items, int code)
{
    // The name depends on the column kind behind the code, since item headings come from the
    // class's definitions while the other columns have fixed names. Creation order and unknown
    // kinds share the last name.
    const storage::ListColumn column = storage::listColumn(code);
    switch (column.kind) {
    case storage::ListColumnKind::Item:
        return items.heading(column.basicItem).trimmed();
    case storage::ListColumnKind::UpdateDate:
        return u"更新日"_s;
    case storage::ListColumnKind::HistoryRows:
        return u"履歴行数"_s;
    case storage::ListColumnKind::HistoryTotal:
        return u"履歴数値合計"_s;
    case storage::ListColumnKind::CreationOrder:
    case storage::ListColumnKind::None:
        break;
    }
    return u"新規作成順"_s;
}

// One key "KEY[:asc|:desc]": its code and order; 0 with the reason otherwise.
int sortKeyOf(const QString &text, const storage::ItemDefinitions &items, int &order, QString &reason)
{
    QString name = text.trimmed();
    // Order 1 is ascending and 2 descending; ascending holds when no direction is given.
    order = 1;
    // The last colon is taken so that a heading may itself contain one: "A:B:desc" is key "A:B"
    // descending. Plain "A:B" is refused, because "B" is then read as the direction.
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon >= 0) {
        const QString direction = name.mid(colon + 1).trimmed().toLower();
        if (direction == u"desc"_s || direction == u"降順"_s)
            order = 2;
        else if (direction != u"asc"_s && direction != u"昇順"_s) {
            reason = localized(u"並べ替えの順序「%1」は asc か desc です。"_s,
                               u"the sort order '%1' is neither asc nor desc."_s)
                         .arg(name.mid(colon + 1));
            return 0;
        }
        name = name.left(colon).trimmed();
    }
    // A number or a listed name both end up as a code from 1 to kListSortKeys; 0 is kept for
    // failure and passes straight through to the caller.
    return chooseNumbered(
        name, search::kListSortKeys, [&items](int code) { return sortKeyName(items, code); },
        {localized(u"並べ替えの列「%1」は 1～%2 ではありません。"_s, u"the sort key '%1' is not in 1..%2."_s),
         localized(u"並べ替えの列「%1」はありません。"_s, u"there is no sort key '%1'."_s),
         localized(u"並べ替えの列「%1」は %2 番の複数あります。番号で指定してください。"_s,
                   u"the sort key '%1' names keys %2: give its number."_s)},
        reason);
}

} // namespace

print::PrintData::Sender storedPrintSender()
{
    return {platform::readSetting(userkeys::kSenderZip), platform::readSetting(userkeys::kSenderAddress),
            platform::readSetting(userkeys::kSenderName), platform::readSetting(userkeys::kSenderPhone)};
}

print::PrintData printDataOf(const storage::Configuration &config, int group,
                             const QList<storage::CustomerListEntry> &entries, const print::PrintData::Sender &sender)
{
    // The item definitions and class name hang on the class, not the group, so the group's class
    // number is looked up first.
    const int classNumber = config.group(group).classNumber;
    print::PrintData data;
    data.className = config.classInfo(classNumber).name;
    data.groupName = config.group(group).name;
    data.items = config.itemsOfClass(classNumber);
    data.sender = sender;
    data.rows.reserve(size_t(entries.size()));
    for (const storage::CustomerListEntry &e : entries)
        data.rows.push_back(e.listLine);
    return data;
}

void fillPrintJob(print::PrintJob &job, const PrintChoice &choice, int rowCount)
{
    job.continueFlag = true;
    job.slot = choice.slot;
    // A row beyond the rows there are is the last one, as the start dialog's cell has it.
    const int n = qMax(rowCount, 1);
    job.firstRow = qMin(choice.firstRow, n);
    job.lastRow = qMin(choice.lastRow, n);
    // Exchanged after the cut: choices 8 and 3 with 5 rows become 5 and 3, and then 3 to 5.
    if (job.firstRow > job.lastRow)
        std::swap(job.firstRow, job.lastRow);
    // Values of 0 or less become 1 and large ones are cut, so 120 copies become 99; the start
    // position follows the same pattern with 999.
    job.copies = choice.copies <= 0 ? 1 : qMin(choice.copies, 99);
    job.startPosition = choice.startPosition <= 0 ? 1 : qMin(choice.startPosition, 999);
    job.ignoreLayoutPaper = choice.ignorePaper;
}

void takeLayoutTexts(print::PrintJob &job, const storage::PrintSettings &settings)
{
    // Slots count from 1 and the array from 0. The job's slot must be set and within range before
    // this call, as nothing is checked here.
    const storage::PrintLayout &layout = settings.layouts[size_t(job.slot - 1)];
    job.headerText = layout.headerText;
    job.elementText = layout.elementText;
}

bool sortKeysOf(const QString &text, const storage::ItemDefinitions &items, search::SortKeys &keys, QString &reason)
{
    // Splitting an empty text still gives one part, so parts.at(0) exists; it then fails or passes
    // in sortKeyOf like other names.
    const QStringList parts = text.split(u',');
    if (parts.size() > 2) {
        reason = localized(u"並べ替えの列は 2 つまでです。"_s, u"at most two sort keys can be given."_s);
        return false;
    }
    const int key1 = sortKeyOf(parts.at(0), items, keys.order1, reason);
    if (key1 == 0)
        return false;
    // The second key first repeats the first one with its order, so "3:desc" gives keys 3 and 3,
    // both descending. A second part then overwrites both the key and its order. On failure keys
    // may be partly changed.
    keys.key1 = key1;
    keys.key2 = key1;
    keys.order2 = keys.order1;
    if (parts.size() == 2) {
        const int key2 = sortKeyOf(parts.at(1), items, keys.order2, reason);
        if (key2 == 0)
            return false;
        keys.key2 = key2;
    }
    return true;
}

CustomerPrint printCustomers(const storage::DataFolder &data, const PrintRequest &request, print::PrintEngine &engine,
                             const print::PrintData::Sender &sender, const platform::ProgressCallback &progress)
{
    CustomerPrint run;
    // Checked before anything else because the slot later indexes the layout array, both in
    // takeLayoutTexts and for the message.
    if (request.choice.slot < 1 || request.choice.slot > storage::kPrintLayouts) {
        run.outcome = CustomerPrint::NotPrinted;
        return run;
    }
    const int group = request.group;
    QList<storage::CustomerListEntry> customers;
    storage::Result listed;
    if (request.sort) {
        // The order of this print only: the stored sort of the class stays as it is.
        storage::DataFolder sorted = data;
        // customersOfGroup takes no order of its own, so the keys are placed in the copied
        // folder's settings, under the class of the group, and the list is loaded through that
        // copy.
        search::storeSortKeys(sorted.installation, search::SortTarget::List, data.config.group(group).classNumber,
                              *request.sort);
        listed = customersOfGroup(sorted, group, request.conditions, customers);
    } else {
        listed = customersOfGroup(data, group, request.conditions, customers);
    }
    if (!listed) {
        // The outcome stays at its initial NotRead here, and likewise when the information sheet's
        // customer cannot be loaded.
        run.error = listed.error();
        return run;
    }
    if (customers.isEmpty()) {
        run.outcome = CustomerPrint::NoCustomers;
        return run;
    }

    print::PrintJob job;
    job.output = print::JobOutput::Printer;
    job.source = print::JobSource::CustomerList;
    job.origin = print::JobOrigin::MainWindow;
    // Must come before takeLayoutTexts, which picks the layout by the slot set here. The row limit
    // is the number of customers left after the conditions, not the size of the group.
    fillPrintJob(job, request.choice, int(customers.size()));
    takeLayoutTexts(job, data.print);
    print::PrintData printData = printDataOf(data.config, group, customers, sender);

    const storage::LayoutKind kind = storage::layoutKind(job.slot);
    storage::PrintSettings settings = data.print;
    {
        // Checked here, as the job checks it, so that the caller learns why nothing was printed.
        QString header = job.headerText;
        QString elements = job.elementText;
        // The repair works on local copies, so the check sees corrected texts while the job keeps
        // the stored ones.
        storage::repairLayoutTexts(job.slot, header, elements);
        if (!print::layoutPrintsSomething(kind, storage::parseElements(elements, storage::elementCount(kind)))) {
            run.outcome = CustomerPrint::NothingToPrint;
            run.messages.append({platform::MessageKind::Warning, platform::titled(u"印刷／印刷プレビュ"_s),
                                 print::nothingToPrintText(settings.layouts[size_t(job.slot - 1)].name),
                                 platform::Buttons::Ok, platform::Answer::Ok});
            return run;
        }
    }
    if (kind == storage::LayoutKind::Information) {
        // The customer of the first row, as stored.
        job.lastRow = job.firstRow;
        storage::CustomerRecord record;
        const storage::CustomerLoad loaded =
            storage::loadCustomer(data, group, customers.at(job.firstRow - 1).id, record, &run.error);
        if (loaded != storage::CustomerLoad::Loaded)
            return run;
        printData.infoSheet = std::make_shared<const print::InfoSheet>(print::infoSheetOf(record, printData.items));
    }

    print::JobHooks hooks;
    hooks.progress = progress;
    // The hook answers Ok at once, so a job message cannot halt the run to wait for a user. It
    // holds run by reference, which is valid because the job runs within this function.
    hooks.notify = [&run](const platform::Message &message) {
        run.messages.append(message);
        return platform::Answer::Ok;
    };
    const bool printed = print::runPrintJob(job, engine, printData, settings, hooks);
    // Read back from the job after the run rather than from the request, and before the success
    // test, so a failed print also reports its rows and page count.
    run.firstRow = job.firstRow;
    run.lastRow = job.lastRow;
    run.pages = job.pageCount;
    if (!printed) {
        run.outcome = CustomerPrint::NotPrinted;
        run.error = engine.errorText();
        return run;
    }
    run.outcome = CustomerPrint::Printed;
    return run;
}

} // namespace usecases
