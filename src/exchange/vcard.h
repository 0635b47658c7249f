#pragma once

#include "storage/config.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// vCard 3.0 (RFC 2426) cards of customers, for any mail or address-book program: UTF-8, CR LF line ends,
// lines folded at 75 octets, commas, semicolons, backslashes and line breaks in values escaped.
namespace exchange {

// Where a card's values come from: basic item numbers 1..36 of the customer's text items, 0 for none.
struct VCardItems
{
    QList<int> names;   // FN joins the non-empty ones with a space; N takes the first
    int kana = 0;       // SORT-STRING
    int zip = 0;        // ADR postal code
    QList<int> address; // ADR street, the non-empty ones joined with a space
    int phone = 0;      // TEL;TYPE=VOICE
    int mobile = 0;     // TEL;TYPE=CELL
    int fax = 0;        // TEL;TYPE=FAX
    int mail = 0;       // EMAIL;TYPE=INTERNET
    int url = 0;        // URL
    QList<int> notes;   // NOTE: "heading：value" of the non-empty ones, one per line
};

// The class's items: the name items (the honorific items), the postal code, address, mail and URL items
// as the class sets them; the address item's neighbour when its heading also starts with "住所"; the kana,
// telephone, mobile and fax items found by their headings ("かな", "ふりがな", "フリガナ"; "電話";
// "携帯"; "ＦＡＸ"/"FAX"); the note takes the items before the first name item that no other line takes
// (the customer code and the kind of entry in a new data folder).
VCardItems vcardItemsOf(const storage::ItemDefinitions &items);

// One value escaped as a vCard text value.
QString vcardEscaped(const QString &value);
// One content line folded at 75 octets (never inside a UTF-8 sequence), each physical line ended by CR LF.
QByteArray vcardFolded(const QString &line);

// The cards of customers given as their 72 basic cell texts (a list line's first cells); a customer
// without any value in the chosen items still gets a card with an empty name.
QByteArray vcardBytes(const QList<QStringList> &customers, const VCardItems &fields,
                      const storage::ItemDefinitions &items);

} // namespace exchange
