/*
 * Builds a shared, read-only information sheet from the record the input screens show and the item
 * definitions of the session's class, loading the list's current customer first where needed.
 */
#include "infosheetsource.h"

#include "shell/mainwindow.h"
#include "shell/worksession.h"

#include "storage/datastore.h"

namespace shell {

std::shared_ptr<const print::InfoSheet> currentInfoSheet(WorkSession &session)
{
    if (session.window()->visibleScreen() == Screen::List && !session.loadCurrentCustomer())
        return nullptr;
    const storage::ItemDefinitions &items = session.dataFolder().config.itemsOfClass(session.classNumber());
    return std::make_shared<const print::InfoSheet>(print::infoSheetOf(session.shownRecord(), items));
}

} // namespace shell
