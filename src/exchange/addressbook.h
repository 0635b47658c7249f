#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The address book for the mail program Becky2: one block of seven lines per customer, CR LF after each
// line, in code page 932 without any header. Only the mail address is filled in.
namespace exchange {

// The text item the address book takes its mail address from, whatever the class names as its mail item.
inline constexpr int kAddressBookMailItem = 13;

// unmappable (when given) is set to the characters that code page 932 cannot hold, written as "?".
QByteArray addressBookBytes(const QStringList &mailAddresses, qsizetype *unmappable = nullptr);

// Writes the blocks through a temporary file renamed over the path: an existing file is replaced, and a
// failure leaves it as it was. False with an error text on failure; unmappable as above.
bool writeAddressBook(const QString &path, const QStringList &mailAddresses, QString *error = nullptr,
                      qsizetype *unmappable = nullptr);

} // namespace exchange
