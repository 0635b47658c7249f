/*
 * Takes the program from its command line to the end of its run. runProgram creates the
 * QApplication, startUp resolves the folders and fills the shared state of shell and storage, and
 * the initial menu then starts the work through the steps given to setWorkSteps. The lock that
 * startUp returns is held until runProgram ends; without it the program ends with code 1. The
 * program folder has to be resolved first, because the lock, the configuration and the temporary
 * files are all found through it.
 */
#include "app.h"
#include "storage/datastore.h"

#include "initialmenu.h"
#include "installation.h"
#include "limits.h"
#include "paths.h"
#include "startwork.h"
#include "state.h"
#include "worksession.h"

#include "platform/message.h"
#include "platform/settingsstore.h"
#include "platform/widgets.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontDatabase>
#include <QLockFile>

using namespace Qt::StringLiterals;

namespace shell {

StartOptions parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption programFolder(u"program-folder"_s, u"Folder of the program's own files."_s, u"DIR"_s);
    const QCommandLineOption settingsFile(u"settings-file"_s, u"File of the per-user settings."_s, u"FILE"_s);
    parser.addOption(programFolder);
    parser.addOption(settingsFile);
    // Unlike process(), parse() neither prints a message nor exits on an unknown option. An option
    // that is not given yields an empty string, which startUp takes as "no settings file of its
    // own".
    parser.parse(arguments);
    return {parser.value(programFolder), parser.value(settingsFile)};
}

QString alreadyRunningText()
{
    return productVersionTitle() + u" はすでに稼動しています。"_s;
}

std::unique_ptr<QLockFile> acquireSingleInstance(const QString &programFolder)
{
    // The file name is appended without a separator, so programFolder has to end with one.
    auto lock = std::make_unique<QLockFile>(programFolder + u"kuramasu.lock"_s);
    // A lock left by a copy that crashed is taken over (QLockFile checks the owner's process).
    if (lock->tryLock(0))
        return lock;
    platform::ask(platform::MessageKind::Error, productVersionTitle() + u" 複数稼動"_s, alreadyRunningText());
    return nullptr;
}

std::unique_ptr<QLockFile> startUp(const StartOptions &options)
{
    // Comes before the first readSetting and writeSetting, so that both use the chosen file.
    if (!options.settingsFile.isEmpty())
        platform::setSettingsFile(options.settingsFile);
    AppState &a = app();
    storage::state().programFolder =
        resolveProgramFolder(options.programFolder, QCoreApplication::applicationDirPath());

    auto lock = acquireSingleInstance(storage::state().programFolder);
    if (!lock)
        return nullptr;
    a.installation = loadInstallationConfig(storage::state().programFolder);
    storage::state().password = a.installation.databasePassword;
    if (!resolveDataFolder())
        return nullptr;
    // Written only once the lock and the data folder are settled, so a refused start leaves the
    // stored folder as it was. Deleting temporary files also waits for the lock: before that, they
    // may belong to a running copy.
    platform::writeSetting(u"app"_s, storage::state().programFolder);
    deleteTemporaryFiles(storage::state().programFolder);
    a.currentGroup = parseGroupNumber(platform::readSetting(u"grp"_s));
    return lock;
}

int runProgram(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"kuramasu"_s);
    // A Japanese desktop shows its windows in a Japanese proportional gothic face.
    if (QFontDatabase::hasFamily(u"IPAPGothic"_s))
        QApplication::setFont(QFont(u"IPAPGothic"_s, 9));
    // Precedes startUp, which may already have to show a message through platform::ask.
    platform::installWidgetPresenters();

    const auto lock = startUp(parseArguments(QApplication::arguments()));
    if (!lock)
        return 1;

    bool working = false;
    // Declared outside the menu's block because the session outlives the menu.
    std::unique_ptr<WorkSession> session;
    {
        InitialMenu menu;
        QObject::connect(&menu, &InitialMenu::startRequested, &menu, [&](StartMode mode, const QString &folder) {
            working = startWork(mode, folder);
            menu.done(working ? QDialog::Accepted : QDialog::Rejected);
        });
        setWorkSteps({storage::setConfigurationDefaults,
                      [&menu] {
                          return storage::loadStorageAtStartup(
                              {[&menu] { return menu.statusText(); },
                               [&menu](const QString &text) { menu.setStatusText(text); }});
                      },
                      {},
                      [&session, &menu] {
                          session = std::make_unique<WorkSession>();
                          return session->open([&menu] { menu.hide(); });
                      }});
        // A failed probe and a menu left without work both end with 0; code 1 is kept for a failed
        // start-up.
        if (!menu.probeCommonDatabase())
            return 0;
        menu.exec();
    }
    if (!working)
        return 0;
    const int result = application.exec();
    session.reset();
    return result;
}

} // namespace shell
