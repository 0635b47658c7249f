// sqlcipher3folder FOLDER NAME: makes a new data folder as the program does today (over the system's
// SQLCipher 3) and adds a customer file named NAME to group 1; prints its identifier. tst_sqlcipher4, which
// runs over SQLCipher 4, opens what this wrote.
#include "storage/customerstore.h"
#include "storage/startup.h"

#include "tempdatafolder.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 3)
        return 2;
    storage::DataFolder data;
    useFolder(data, app.arguments()[1]);
    storage::CustomerRecord record;
    if (!storage::loadStorageAtStartup(data) || !storage::createCustomerFile(data, 1, record))
        return 1;
    record.qClpAabStr = app.arguments()[2] + u"\r\n"_s;
    if (!storage::saveCustomer(data, 1, record))
        return 1;
    std::printf("%s\n", qPrintable(record.qIdu));
    return 0;
}
