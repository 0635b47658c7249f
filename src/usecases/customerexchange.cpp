#include "customerexchange.h"

#include "exchange/addressbook.h"
#include "storage/customerfiles.h"
#include "storage/values.h"

#include <algorithm>

namespace usecases {

exchange::DelimitedFormat delimitedFormatOf(const exchange::TextExchangeOptions &options)
{
    return {options.delimiter, options.qualifier,
            options.encoding == 2 ? exchange::TextEncoding::Utf8 : exchange::TextEncoding::Cp932};
}

QList<QStringList> customerExportLines(const QList<storage::CustomerListEntry> &customers, int start, int end,
                                       const exchange::ItemSelection &selection, const storage::ItemDefinitions &items)
{
    QList<QStringList> rows;
    for (int row = std::max(start, 1); row <= end && row <= customers.size(); ++row)
        rows.append(exchange::exportFieldsOfListLine(customers.at(row - 1).listLine, selection, items));
    return rows;
}

QStringList addressBookMailsOf(const QList<storage::CustomerListEntry> &customers)
{
    const int item = exchange::kAddressBookMailItem;
    QStringList mails;
    for (const storage::CustomerListEntry &e : customers)
        mails.append(storage::splitClip(e.listLine, storage::ClipForm::Row, item).cells.at(item - 1));
    return mails;
}

QList<exchange::VCardCustomer> vcardCustomersOf(const QList<storage::CustomerListEntry> &customers)
{
    QList<exchange::VCardCustomer> cards;
    for (const storage::CustomerListEntry &e : customers)
        cards.append({e.id, storage::splitClip(e.listLine, storage::ClipForm::Row, storage::kBasicItems).cells});
    return cards;
}

qsizetype linesThatFit(qint64 count, qint64 maximum, qsizetype lines)
{
    return qsizetype(std::clamp<qint64>(maximum - count, 0, lines));
}

CustomerTextImport importCustomerText(const storage::DataFolder &data, int group,
                                      const exchange::TextExchangeOptions &options, bool importWhatFits,
                                      const platform::ProgressCallback &progress)
{
    CustomerTextImport run;
    const qint64 maximum = storage::kMaxCustomersPerGroup;
    if (const storage::Result counted = storage::countCustomerFiles(data, group, run.customersBefore); !counted) {
        run.outcome = CustomerTextImport::NotCounted;
        run.error = counted.error();
        return run;
    }
    if (run.customersBefore >= maximum) {
        run.outcome = CustomerTextImport::GroupFull;
        return run;
    }
    exchange::DelimitedText text;
    const exchange::FileRead read = exchange::readDelimitedFile(options.fileName, delimitedFormatOf(options),
                                                                int(maximum), storage::kBasicItems, text, &run.error);
    if (!read) {
        run.outcome = read.outcome == exchange::ReadOutcome::NotText ? CustomerTextImport::NotText
                                                                     : CustomerTextImport::NotRead;
        return run;
    }
    run.linesInFile = text.totalLines;
    const qsizetype fitting = linesThatFit(run.customersBefore, maximum, text.totalLines);
    if (fitting < text.totalLines && !importWhatFits) {
        run.outcome = CustomerTextImport::TooMany;
        return run;
    }
    run.stored = exchange::importCustomerLines(data, group, text.lines.mid(0, fitting), text.fieldCount,
                                               options.items, run.result, progress);
    if (!run.stored) {
        run.outcome = CustomerTextImport::NotStored;
        run.error = run.stored.error();
        return run;
    }
    run.imported = run.result.added.size();
    run.outcome = CustomerTextImport::Imported;
    return run;
}

} // namespace usecases
