#pragma once

#include "exchange/textimport.h"
#include "exchange/vcard.h"
#include "exchange/vcardreader.h"

#include "storage/config.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/result.h"

#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

// Customer files of the cards of a vCard file, on the items the vCard export writes from (vcardItemsOf):
// name, reading, company, postal code, address, telephone, mobile, FAX, mail, URL and the note's
// "heading：value" lines. Values are fitted to their cells as the text import fits them.
namespace exchange {

// The basic cell texts of one card, and what goes to the customer file's memo: the note's lines that
// are no "heading：value" of a note item of the export.
struct VCardValues
{
    QStringList cells; // 72 basic cell texts
    QString memo;
};

// The values of a card on the class's items; adjusted (when given) counts the texts cut to their cell
// or with line breaks made spaces.
VCardValues vcardValuesOf(const VCardContact &card, const VCardItems &fields, const storage::ItemDefinitions &items,
                          ValueAdjustments *adjusted = nullptr);

// A card that matches a customer file already in the group: the same mail address, the same telephone
// or mobile number (on its digits only, +81 as a leading 0), or the same name and reading (spaces aside).
enum class VCardMatch { Mail, Phone, NameAndReading };
struct VCardDuplicate
{
    int card = 0;       // index into the values
    QString customerId; // the customer file it matches (the first in list order)
    VCardMatch match = VCardMatch::Mail;
};
QList<VCardDuplicate> vcardDuplicates(const QList<VCardValues> &cards, const QList<storage::CustomerListEntry> &customers,
                                      const VCardItems &fields);

// What is done with the cards that match a customer file: stored as new files all the same, left out,
// or their values put into the matching customer file's empty items (and its empty memo).
enum class VCardDuplicateChoice { ImportAnyway, Skip, FillEmptyItems };

struct VCardImport
{
    QList<storage::CustomerListEntry> added;   // the new customer files, in file order, every one Unmarked
    QList<storage::CustomerListEntry> updated; // the customer files whose empty items were filled
    int skipped = 0;                           // duplicates left out, and cards beyond room
};

// Stores the cards in the group in one transaction: all of it or nothing. At most room new files are
// added (the group's capacity); the cards after are left out and counted. New identifiers follow on as
// the text import takes them. On failure, with the engine's description, nothing is stored.
storage::Result importVCardValues(const storage::DataFolder &data, int group, const QList<VCardValues> &cards,
                                  const QList<VCardDuplicate> &duplicates, VCardDuplicateChoice choice, int room,
                                  VCardImport &result, const platform::ProgressCallback &progress = {});

} // namespace exchange
