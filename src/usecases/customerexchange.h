#pragma once

#include "exchange/textfile.h"
#include "exchange/textimport.h"
#include "exchange/vcard.h"
#include "exchange/vcardimport.h"
#include "platform/progress.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The customer files of a group as text and back: the lines of the text export, the address book and vCard
// exports, and the text import with the group's capacity rule. The windows and kuramasu-cli build their
// files with these same functions, so that the same options give the same bytes.
namespace usecases {

// The file format the options name (delimiter, qualifier, character set).
exchange::DelimitedFormat delimitedFormatOf(const exchange::TextExchangeOptions &options);

// The export lines of the customers' rows start..end (1-based, both included; rows beyond the customers are
// left out): the selected items in item order, as exchange::exportFieldsOfListLine writes them.
QList<QStringList> customerExportLines(const QList<storage::CustomerListEntry> &customers, int start, int end,
                                       const exchange::ItemSelection &selection, const storage::ItemDefinitions &items);

// The mail addresses of the address book: text item 13 of each customer, in order (an empty one too).
QStringList addressBookMailsOf(const QList<storage::CustomerListEntry> &customers);
// The customers as the vCard export takes them: identifier and the 72 basic cell texts.
QList<exchange::VCardCustomer> vcardCustomersOf(const QList<storage::CustomerListEntry> &customers);

// How many of `lines` new customer files fit beside `count` in a group that holds at most `maximum`.
qsizetype linesThatFit(qint64 count, qint64 maximum, qsizetype lines);

struct CustomerTextImport
{
    enum Outcome {
        Imported,
        NotRead,     // the file is missing or cannot be read (error)
        NotText,     // not text in the chosen character set: nothing imported
        GroupFull,   // the group already holds its maximum
        TooMany,     // more lines than fit, and importing only what fits was not asked for: nothing imported
        NotCounted,  // the group's file cannot be read (error)
        NotStored,   // the store failed and was rolled back (stored says why): nothing imported
    };
    Outcome outcome = NotRead;
    qint64 customersBefore = 0; // in the group before the import
    qsizetype linesInFile = 0;  // the records the file holds
    qsizetype imported = 0;     // the customer files added
    exchange::CustomerImport result;
    storage::Result stored;
    QString error;
};

// Imports the file the options name into the group, as the text import of the list does: read with the
// group's maximum of lines and 72 fields, the selected items in order. When the file holds more lines than
// the group has room for, only the first ones that fit are imported if importWhatFits says so; otherwise
// nothing is (never a silent cut).
CustomerTextImport importCustomerText(const storage::DataFolder &data, int group,
                                      const exchange::TextExchangeOptions &options, bool importWhatFits,
                                      const platform::ProgressCallback &progress = {});

struct CustomerVCardImport
{
    enum Outcome { Imported, NotRead, GroupFull, TooMany, NotCounted, NotStored, NoCards };
    Outcome outcome = NotRead;
    qint64 customersBefore = 0;
    qsizetype cards = 0;      // the cards read
    qsizetype duplicates = 0; // the cards that match customer files of the group
    qsizetype newCards = 0;   // the cards the choice makes new customer files
    QList<exchange::VCardSkipped> malformed;
    exchange::ValueAdjustments adjusted;
    exchange::VCardImport result;
    storage::Result stored;
    QString error;
};

// Imports the cards of a vCard file into the group as the list's vCard import does, the cards that match
// customer files handled by the choice; the capacity rule as importCustomerText's.
CustomerVCardImport importCustomerVCard(const storage::DataFolder &data, int group, const QString &path,
                                        exchange::VCardDuplicateChoice choice, bool importWhatFits,
                                        const platform::ProgressCallback &progress = {});

} // namespace usecases
