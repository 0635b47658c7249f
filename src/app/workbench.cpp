/*
 * Wires the dispatcher to the session and the features. The constructor sets the handlers that
 * need no session, and startSession then creates the session and lets each feature add its own
 * handlers to the same dispatcher. Handlers hold references to the session and the features, so
 * the destructor empties the dispatcher before the members go.
 */
#include "workbench.h"

#include "features/search/bulkchangewindow.h"
#include "features/search/conditioncommands.h"
#include "features/files/fileoperations.h"
#include "features/search/findsort.h"
#include "features/settings/itemmovewindow.h"
#include "features/settings/itemsettings.h"
#include "shell/launching.h"
#include "features/masters/mastercommands.h"
#include "features/exchange/postalcommands.h"
#include "features/printing/printcommands.h"
#include "features/printing/printsettingscommands.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "features/exchange/textexchange.h"
#include "shell/versionwindow.h"
#include "shell/worksession.h"

#include "storage/datastore.h"

using namespace Qt::StringLiterals;

namespace shell {

Workbench::Workbench(AppSession &app) : m_app(app)
{
    // The number handed on is currentGroup as it stands after the choice. A refused choice, or a
    // caller without a callback, hands on nothing.
    m_commands.setHandler(u"sl1"_s, [this](const CommandContext &c) {
        if (chooseGroupFromInitialMenu(m_app, c.origin) && c.numberChosen)
            c.numberChosen(m_app.currentGroup);
    });
    // A result of 0 counts as no choice, so the callback is not run with it.
    m_commands.setHandler(u"slc"_s, [this](const CommandContext &c) {
        const int chosen = chooseClass(m_app.data.config.classes, c.classNumber, c.origin);
        if (chosen && c.numberChosen)
            c.numberChosen(chosen);
    });
    m_commands.setHandler(u"wef"_s, [this](const CommandContext &) { openMakerSite(m_app.installation); });
    m_commands.setHandler(u"ver"_s,
                          [this](const CommandContext &c) { showVersionWindow(m_app.installation.mode, c.origin); });
}

Workbench::~Workbench()
{
    // The features go before the session and the session before the dispatcher (member order); no handler
    // may outlive what it calls.
    m_commands.clear();
}

WorkSession &Workbench::startSession()
{
    // The session has to exist before the features, which are built on it. A second call would
    // replace the session while the features and handlers still refer to the first one.
    m_session = std::make_unique<WorkSession>(m_commands, m_app);
    WorkSession &session = *m_session;
    m_findSort = std::make_unique<FindSortCommands>(session);
    m_findSort->registerCommands(m_commands);
    m_fileOperations = std::make_unique<FileOperations>(&session);
    m_fileOperations->registerCommands(m_commands);
    m_conditionCommands = std::make_unique<ConditionCommands>(session);
    m_conditionCommands->registerCommands(m_commands);
    m_printCommands = std::make_unique<PrintCommands>(session);
    m_printCommands->registerCommands(m_commands);
    m_textExchange = std::make_unique<TextExchangeCommands>(session);
    m_textExchange->registerCommands(m_commands);
    registerMasterCommands(m_commands, session);
    registerPostalCommands(m_commands, session);
    registerBulkChangeCommands(m_commands, session);
    registerItemMoveCommands(m_commands, session);
    registerLaunchCommands(m_commands, session);
    registerPrintSettingsCommands(m_commands, session);
    registerItemSettingsCommands(m_commands, session);
    return session;
}

} // namespace shell
