#pragma once

#include "exchange/textimport.h"
#include "storage/customer.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text import and export commands ("io1", "io2", "io3", "io4", "mxi", "mxo", "sfo") and the exports of
// the extraction window: the Becky2 address book ("sfa") and vCard cards ("sfd"); and the vCard import ("vci"). Each runs the options
// dialog, reads or writes the file with its retry question and reports the outcome.
namespace screens {
class MasterEditDialog;
} // namespace screens

namespace shell {

class CommandDispatcher;
class WorkSession;

// The remembered options: file name, delimiters and switches from the installation settings file, the
// character set from kuramasu.ini, both of the data folder given.
exchange::TextExchangeOptions loadTextExchangeOptions(const storage::DataFolder &data);
void storeTextExchangeOptions(storage::DataFolder &data, const exchange::TextExchangeOptions &options);

// The address book's path: the AddressBookFile setting of kuramasu.ini, else "tmp.bab" in the user's
// documents folder (the folder for temporary files is shared by every user of the machine).
QString addressBookPath(const storage::DataFolder &data);

class TextExchangeCommands
{
public:
    explicit TextExchangeCommands(WorkSession &session);
    // Registers the codes above with the application's dispatcher. The master codes work on the master
    // edit dialog that asks, the extraction's codes on the entries its window hands over; without them they
    // do nothing.
    void registerCommands(CommandDispatcher &commands);

    void importCustomers();
    void exportCustomers();
    void importHistory();
    void exportHistory();
    void importMaster(screens::MasterEditDialog &dialog);
    void exportMaster(screens::MasterEditDialog &dialog);
    void exportExtraction(const QList<storage::CustomerListEntry> &entries);
    void exportAddressBook(const QList<storage::CustomerListEntry> &entries);
    void exportVCard(const QList<storage::CustomerListEntry> &entries);
    // "vci": the cards of a vCard file as new customer files of the current group, the cards that match
    // customer files of the group shown first (VCardDuplicatesWindow).
    void importVCard();

private:
    WorkSession &m_session;
};

} // namespace shell
