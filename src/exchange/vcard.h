#pragma once

#include "storage/config.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// vCard 3.0 (RFC 2426) cards of customers, for any mail or address-book program: UTF-8, CR LF line ends,
// lines folded at 75 octets, commas, semicolons, backslashes and line breaks in values escaped. Each card
// has the UID, N, ORG and ADR parts that contact programs sort and show by, and the kana also as the
// X-PHONETIC-LAST-NAME / X-PHONETIC-FIRST-NAME that Apple's, Android's and KDE's programs read.
namespace exchange {

// Where a card's values come from: basic item numbers 1..36 of the customer's text items, 0 for none.
struct VCardItems
{
    QList<int> names;   // FN joins the non-empty ones with a space; N splits the first non-empty one
    int kana = 0;       // SORT-STRING, and split like N into X-PHONETIC-LAST-NAME / X-PHONETIC-FIRST-NAME
    int org = 0;        // ORG
    int zip = 0;        // ADR postal code
    QList<int> address; // ADR: the prefecture, the municipality and the rest (vcardAddress)
    int phone = 0;      // TEL;TYPE=VOICE
    int mobile = 0;     // TEL;TYPE=CELL
    int fax = 0;        // TEL;TYPE=FAX
    int mail = 0;       // EMAIL;TYPE=INTERNET
    int url = 0;        // URL
    QList<int> notes;   // NOTE: "heading：value" of the non-empty ones, one per line
};

// One customer to write: its record identifier and its 72 basic cell texts (a list line's first cells).
struct VCardCustomer
{
    QString id;
    QStringList cells;
};

// The class's items: the name items (the honorific items), the postal code, address, mail and URL items
// as the class sets them; the address item's neighbour when its heading also starts with "住所"; the
// company, kana, telephone, mobile and fax items found by their headings ("会社", "社名", "勤務先",
// "法人", "団体", "組織", ...; "かな", "ふりがな", "フリガナ"; "電話"; "携帯"; "ＦＡＸ"/"FAX"), a name item
// whose heading names a company going to ORG and not to the names; the note takes the items before the
// first name item that no other line takes (the customer code and the kind of entry in a new data folder).
VCardItems vcardItemsOf(const storage::ItemDefinitions &items);

// One value escaped as a vCard text value.
QString vcardEscaped(const QString &value);
// One content line folded at 75 octets (never inside a UTF-8 sequence), each physical line ended by CR LF.
QByteArray vcardFolded(const QString &line);

// The UID of a customer's card: a name-based UUID (RFC 4122 version 5, in the namespace below) of its
// record identifier, as "urn:uuid:…". Every export gives a customer the same UID, so that an address book
// updates its card instead of adding a second one.
inline constexpr char kVCardUidNamespace[] = "{29a86e00-4eef-4836-972e-9dc60735406b}";
QString vcardUid(const QString &recordId);

// A name (or its kana) as family and given name: split at its first half- or full-width space, the given
// name empty when there is none.
struct VCardName
{
    QString family, given;
};
VCardName vcardName(const QString &name);

// A Japanese address as ADR holds it: the prefecture at its start as region, the municipality after it
// (a city with its ward, a ward of Tokyo, a district with its town or village) as locality when it can be
// told, the rest as street. The parts are the address items in order; street joins what is left of the
// first with the others by a space, so that region, locality and street together keep every character.
struct VCardAddress
{
    QString region, locality, street;
    friend bool operator==(const VCardAddress &, const VCardAddress &) = default;
};
VCardAddress vcardAddress(const QStringList &parts);

// The cards of customers; a customer without any value in the chosen items still gets a card with an
// empty name and its UID.
QByteArray vcardBytes(const QList<VCardCustomer> &customers, const VCardItems &fields,
                      const storage::ItemDefinitions &items);

} // namespace exchange
