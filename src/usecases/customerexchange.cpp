/*
 * Moves a group's customers between the stored list and delimited text, mail address lists and
 * vCards. The export helpers only reshape list lines already in memory and write no file. Both
 * imports run in the same order: learn how many customers the group holds, read the file, compare
 * the new entries with the room left, and only then store. Each import returns a run structure
 * whose outcome names the step that stopped it, with the figures gathered up to that point.
 */
#include "customerexchange.h"

#include "storage/customerstore.h"

#include <QFile>

#include "exchange/addressbook.h"
#include "storage/customerfiles.h"
#include "storage/values.h"

#include <algorithm>

namespace usecases {

exchange::DelimitedFormat delimitedFormatOf(const exchange::TextExchangeOptions &options)
{
    // Encoding 2 selects UTF-8; each other value falls back to CP932.
    return {options.delimiter, options.qualifier,
            options.encoding == 2 ? exchange::TextEncoding::Utf8 : exchange::TextEncoding::Cp932};
}

QList<QStringList> customerExportLines(const QList<storage::CustomerListEntry> &customers, int start, int end,
                                       const exchange::ItemSelection &selection, const storage::ItemDefinitions &items)
{
    QList<QStringList> rows;
    // Both ends are tolerant: start 0 and end 5 with three customers give rows 1 to 3, and a start
    // after the end gives an empty list.
    for (int row = std::max(start, 1); row <= end && row <= customers.size(); ++row)
        rows.append(exchange::exportFieldsOfListLine(customers.at(row - 1).listLine, selection, items));
    return rows;
}

QStringList addressBookMailsOf(const QList<storage::CustomerListEntry> &customers)
{
    const int item = exchange::kAddressBookMailItem;
    QStringList mails;
    // The item number counts from 1 and the cells from 0. The split is asked for just as many
    // cells as are needed to reach the mail item.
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
    // The room left is held between 0 and lines: with 8 present, a maximum of 10 and 5 lines, 2
    // fit. A group at or above its maximum gives 0 instead of a negative count. lines must not be
    // negative, since std::clamp needs its lower bound not above its upper one.
    return qsizetype(std::clamp<qint64>(maximum - count, 0, lines));
}

CustomerTextImport importCustomerText(const storage::DataFolder &data, int group,
                                      const exchange::TextExchangeOptions &options, bool importWhatFits,
                                      const platform::ProgressCallback &progress)
{
    CustomerTextImport run;
    const qint64 maximum = storage::kMaxCustomersPerGroup;
    // The count comes before the file is opened, so a full or unreadable group is reported
    // whatever state the file is in.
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
        // A file that was read but is not text in the chosen encoding gets its own outcome, so the
        // caller can tell a wrong character set from a file error.
        run.outcome = read.outcome == exchange::ReadOutcome::NotText ? CustomerTextImport::NotText
                                                                     : CustomerTextImport::NotRead;
        return run;
    }
    run.linesInFile = text.totalLines;
    const qsizetype fitting = linesThatFit(run.customersBefore, maximum, text.totalLines);
    // Stops before anything is stored, with linesInFile and customersBefore already set so that
    // the caller can tell how many lines are too many and ask again.
    if (fitting < text.totalLines && !importWhatFits) {
        run.outcome = CustomerTextImport::TooMany;
        return run;
    }
    // Cutting with mid keeps the first lines of the file; when everything fits, fitting equals
    // totalLines and the cut changes nothing.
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

CustomerVCardImport importCustomerVCard(const storage::DataFolder &data, int group, const QString &path,
                                        exchange::VCardDuplicateChoice choice, bool importWhatFits,
                                        const platform::ProgressCallback &progress)
{
    CustomerVCardImport run;
    const qint64 maximum = storage::kMaxCustomersPerGroup;
    QList<storage::CustomerListEntry> customers;
    // The whole list is loaded here, not just a count, because the search for duplicates further
    // down compares the cards with these entries.
    if (const storage::Result listed = storage::loadCustomerList(data, group, {}, customers); !listed) {
        run.outcome = CustomerVCardImport::NotCounted;
        run.error = listed.error();
        return run;
    }
    run.customersBefore = customers.size();
    if (run.customersBefore >= maximum) {
        run.outcome = CustomerVCardImport::GroupFull;
        return run;
    }
    QFile file(path);
    // The outcome is left alone in this branch and the next because a new run already starts as
    // NotRead.
    if (!file.open(QIODevice::ReadOnly)) {
        run.error = file.errorString();
        return run;
    }
    const exchange::VCardFile cards = exchange::readVCards(file.readAll());
    // readAll gives no failure sign of its own and may return a partial content, so the file's
    // error state is checked before the cards are used.
    if (file.error() != QFileDevice::NoError) {
        run.error = file.errorString();
        return run;
    }
    run.cards = cards.cards.size();
    run.malformed = cards.skipped;
    // The card and skip counts are set before this return, so a file with nothing but malformed
    // cards can still be explained.
    if (cards.cards.isEmpty()) {
        run.outcome = CustomerVCardImport::NoCards;
        return run;
    }
    const storage::ItemDefinitions items = data.config.itemsOfGroup(group);
    const exchange::VCardItems fields = exchange::vcardItemsOf(items);
    QList<exchange::VCardValues> values;
    values.reserve(cards.cards.size());
    // One value set is made per card, in file order, while run.adjusted gathers the adjustments of
    // all cards.
    for (const exchange::VCardContact &card : cards.cards)
        values.append(exchange::vcardValuesOf(card, fields, items, &run.adjusted));
    const QList<exchange::VCardDuplicate> duplicates = exchange::vcardDuplicates(values, customers, fields);
    run.duplicates = duplicates.size();
    // Only cards that become new customers use up room. With 10 cards and 3 duplicates,
    // ImportAnyway counts 10, while the other choices count 7.
    run.newCards = values.size() - (choice == exchange::VCardDuplicateChoice::ImportAnyway ? 0 : duplicates.size());
    const qsizetype fitting = linesThatFit(run.customersBefore, maximum, run.newCards);
    if (fitting < run.newCards && !importWhatFits) {
        run.outcome = CustomerVCardImport::TooMany;
        return run;
    }
    // All values are passed, not a shortened list as in the text import, because duplicates may
    // need handling without taking room; fitting limits the new customers instead.
    run.stored = exchange::importVCardValues(data, group, values, duplicates, choice, int(fitting), run.result, progress);
    if (!run.stored) {
        run.outcome = CustomerVCardImport::NotStored;
        run.error = run.stored.error();
        return run;
    }
    run.outcome = CustomerVCardImport::Imported;
    return run;
}

} // namespace usecases
