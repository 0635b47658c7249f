#include "app.h"

#include "conversioncommand.h"
#include "shell/dialogs.h"
#include "shell/help.h"
#include "initialmenu.h"
#include "shell/installation.h"
#include "shell/limits.h"
#include "paths.h"
#include "startwork.h"
#include "shell/state.h"
#include "workbench.h"
#include "shell/worksession.h"

#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "platform/widgets.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QFile>
#include <QLockFile>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace shell {

StartOptions parseArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption programFolder(u"program-folder"_s, u"Folder of the program's own files."_s, u"DIR"_s);
    const QCommandLineOption settingsFile(u"settings-file"_s, u"File of the per-user settings."_s, u"FILE"_s);
    parser.addOption(programFolder);
    parser.addOption(settingsFile);
    parser.parse(arguments);
    return {parser.value(programFolder), parser.value(settingsFile)};
}

QString alreadyRunningText()
{
    return productVersionTitle() + u" はすでに稼動しています。"_s;
}

QString folderNotWritableText(const QString &folder)
{
    return productVersionTitle() + u" のフォルダ（"_s + QDir::toNativeSeparators(folder)
           + u"）に書き込めないため、稼動できません。\r\r"_s
             u"フォルダへの書き込みの権限とディスクの空き容量を確認してください。"_s;
}

std::unique_ptr<QLockFile> acquireSingleInstance(const QString &programFolder)
{
    auto lock = std::make_unique<QLockFile>(programFolder + u"kuramasu.lock"_s);
    // A lock left by a copy that crashed is taken over (QLockFile checks the owner's process).
    if (lock->tryLock(0))
        return lock;
    // Only a lock that another copy holds means another copy; a lock file that cannot be written (a
    // read-only folder, a full disk) is said as such.
    if (lock->error() == QLockFile::LockFailedError) {
        platform::ask(platform::MessageKind::Error, productVersionTitle() + u" 複数稼動"_s, alreadyRunningText());
    } else {
        platform::logFailure(u"start-up"_s, programFolder + u"kuramasu.lock"_s,
                             u"the lock file cannot be written (QLockFile error %1)"_s.arg(int(lock->error())));
        platform::ask(platform::MessageKind::Error, productVersionTitle() + u" 稼動エラー"_s,
                      folderNotWritableText(programFolder));
    }
    return nullptr;
}

QString passwordDoesNotFitText(const QString &file)
{
    // The setting to correct, as the installation file names it: "kuramasu.ini の DatabasePassword".
    const QString setting =
        platform::inikeys::kFileName.toString() + u" の "_s + platform::inikeys::kDatabasePassword.name.toString();
    return u"データファイル（"_s + QFileInfo(file).fileName() + u"）を、"_s + setting
           + u" で開くことができません。\r\r新しいデータファイルは作成していません。"_s + setting
           + u" を正しく設定してから、もう一度稼動してください。"_s;
}

std::unique_ptr<QLockFile> startUp(const StartOptions &options, AppSession &app)
{
    if (!options.settingsFile.isEmpty())
        platform::setSettingsFile(options.settingsFile);
    storage::DataFolder &data = app.data;
    data.programFolder = resolveProgramFolder(options.programFolder, QCoreApplication::applicationDirPath());
    setHelpProgramFolder(data.programFolder);

    auto lock = acquireSingleInstance(data.programFolder);
    if (!lock)
        return nullptr;
    app.installation = loadInstallationConfig(data.programFolder);
    data.password = app.installation.databasePassword;
    data.privateFiles = app.installation.mode == OperatingMode::Standalone;
    // QLockFile makes its file with the user's umask; standalone, the program's files are its owner's.
    if (data.privateFiles)
        QFile::setPermissions(lock->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    if (!resolveDataFolder(app))
        return nullptr;
    platform::writeSetting(platform::userkeys::kProgramFolder, data.programFolder);
    deleteTemporaryFiles(data.programFolder);
    app.currentGroup = parseGroupNumber(platform::readSetting(platform::userkeys::kGroup));
    return lock;
}

bool loadStorageForWork(storage::DataFolder &data, InitialMenu *menu)
{
    storage::StartupProblem problem;
    const bool ok = storage::loadStorageAtStartup(data,
                                                  {[menu] { return menu ? menu->statusText() : QString(); },
                                                   [menu](const QString &text) {
                                                       if (menu)
                                                           menu->setStatusText(text);
                                                   },
                                                   platform::askRetryOnFileError},
                                                  &problem);
    if (!ok && problem.kind == storage::StartupProblem::PasswordDoesNotFit) {
        platform::logFailure(u"start of work"_s, problem.file, problem.error);
        platform::ask(platform::MessageKind::Error, u"パスワード不一致"_s, passwordDoesNotFitText(problem.file));
        forcedExit();
    }
    return ok;
}

bool loadQtTranslation()
{
    // Owned by the application, so that it lives as long as the dialogs that use it.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void applyJapaneseLook()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // A Japanese desktop shows its windows in a Japanese proportional gothic face. Asking for the Latin name
    // alone misses it under a Japanese locale, and the windows fall back to a fixed-pitch face.
    const QString family = platform::installedFamily(platform::proportionalGothicNames());
    if (!family.isEmpty())
        QApplication::setFont(QFont(family, 9));
}

int runProgram(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"kuramasu"_s);
    applyJapaneseLook();
    // Qt's own dialogs (the folder chooser, the buttons of message boxes) speak Japanese too.
    loadQtTranslation();
    platform::installWidgetPresenters();

    // The one AppSession of the run: the initial menu and the work session are handed it.
    AppSession app;
    const auto lock = startUp(parseArguments(QApplication::arguments()), app);
    if (!lock)
        return 1;

    bool working = false;
    // The composition root: the dispatcher of the whole run, then the session and the features.
    Workbench workbench(app);
    {
        InitialMenu menu(app, workbench.commands());
        const WorkSteps steps{[&app] { app.data.setConfigurationDefaults(); },
                              [&app, &menu] { return loadStorageForWork(app.data, &menu); },
                              [&app, &menu](const QString &folder) { runConversion(app.data, &menu, folder); },
                              [&workbench, &menu] { return workbench.startSession().open([&menu] { menu.hide(); }); }};
        QObject::connect(&menu, &InitialMenu::startRequested, &menu, [&](StartMode mode, const QString &folder) {
            working = startWork(steps, mode, folder);
            menu.done(working ? QDialog::Accepted : QDialog::Rejected);
        });
        if (!menu.probeCommonDatabase())
            return 0;
        menu.exec();
    }
    if (!working)
        return 0;
    return application.exec();
}

} // namespace shell
