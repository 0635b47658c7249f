#pragma once

#include "exchange/textimport.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text import and export commands ("io1", "io2", "io3", "io4", "mxi", "mxo", "sfo") and the exports of
// the extraction window: the Becky2 address book ("sfa") and vCard cards ("sfd"). Each runs the options
// dialog, reads or writes the file with its retry question and reports the outcome.
namespace shell {

class WorkSession;

// The remembered options: file name, delimiters and switches from the installation settings file, the
// character set from kuramasu.ini.
exchange::TextExchangeOptions loadTextExchangeOptions();
void storeTextExchangeOptions(const exchange::TextExchangeOptions &options);

// The address book's path: the AddressBookFile setting of kuramasu.ini, else "tmp.bab" in the folder for
// temporary files.
QString addressBookPath();

class TextExchangeCommands
{
public:
    explicit TextExchangeCommands(WorkSession &session);
    void registerCommands();

    void importCustomers();
    void exportCustomers();
    void importHistory();
    void exportHistory();
    void importMaster();
    void exportMaster();
    void exportExtraction();
    void exportAddressBook();
    void exportVCard();

private:
    WorkSession &m_session;
};

} // namespace shell
