#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Reading vCard files as phones and address books write them: vCard 2.1 (Japanese feature phones and
// older Windows address books: Shift_JIS, QUOTED-PRINTABLE, the reading in X-IRMC-N or SOUND;X-IRMC-N),
// 3.0 (iPhone, Android, KAddressBook: UTF-8, X-PHONETIC-LAST-NAME / X-PHONETIC-FIRST-NAME, SORT-STRING)
// and 4.0 (Evolution, KAddressBook). Lines are unfolded on their bytes, before any decoding, so that a fold
// inside a character of a multi-byte code comes together again.
namespace exchange {

// A value with the types its property carries, in capitals (TYPE=CELL,VOICE; 2.1's bare ;CELL; PREF).
struct VCardTyped
{
    QString value;
    QStringList types;
    bool has(QStringView type) const { return types.contains(type.toString()); }
};

struct VCardPostal
{
    QString poBox, extended, street, locality, region, postalCode, country;
    QStringList types;
};

// One card as read. The reading is in phoneticFamily / phoneticGiven (X-PHONETIC-*, X-IRMC-N,
// SOUND;X-IRMC-N, N's SORT-AS) and sortString (SORT-STRING).
struct VCardContact
{
    int line = 0; // the line of BEGIN:VCARD
    QString version;
    QString formattedName, family, given;
    QString phoneticFamily, phoneticGiven, sortString;
    QString organization; // ORG's parts joined by a space
    QList<VCardPostal> addresses;
    QList<VCardTyped> phones, mails, urls;
    QString note, birthday, uid;
};

// Why a card was left out.
enum class VCardFault {
    NoColon, // a line that is no property (no ":")
    NoEnd,   // BEGIN:VCARD without its END:VCARD
};

struct VCardSkipped
{
    int line = 0; // 1-based physical line: of the line that is no property, or of the card's BEGIN:VCARD
    VCardFault fault = VCardFault::NoColon;
};

struct VCardFile
{
    QList<VCardContact> cards;
    QList<VCardSkipped> skipped;
};

// Every card of a file; a malformed card is skipped and reported, the others are read. Text without a
// CHARSET is taken as UTF-8 when it is valid UTF-8, else as Shift_JIS (code page 932).
VCardFile readVCards(QByteArrayView bytes);

} // namespace exchange
