/*
 * Builds one fixed vCard block per mail address, encodes the text in code page 932 and hands the
 * bytes to replaceFile().
 */
#include "addressbook.h"

#include "textfile.h"

#include "storage/cp932.h"

using namespace Qt::StringLiterals;

namespace exchange {

QByteArray addressBookBytes(const QStringList &mailAddresses, qsizetype *unmappable)
{
    QString text;
    for (const QString &mail : mailAddresses) {
        text += u"BEGIN:VCARD\r\n"
                u"FN:\r\n"
                u"EMAIL;PREF:"_s;
        text += mail;
        text += u"\r\n"
                u"NOTE:\r\n"
                u"X-BECKY-NICKNAME:\r\n"
                u"URL:\r\n"
                u"END:VCARD\r\n"_s;
    }
    // Encoded once over the whole text, so unmappable covers the characters of all the blocks
    // together.
    return storage::cp932::encode(text, unmappable);
}

bool writeAddressBook(const QString &path, const QStringList &mailAddresses, QString *error, qsizetype *unmappable)
{
    return replaceFile(path, addressBookBytes(mailAddresses, unmappable), error);
}

} // namespace exchange
