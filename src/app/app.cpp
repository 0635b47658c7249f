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

#include "platform/commandline.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "platform/widgets.h"
#include "storage/datastore.h"
#include "storage/startup.h"
#include "usecases/folderaccess.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QFile>
#include <QLockFile>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

QList<platform::CommandOption> programOptions()
{
    using platform::localized;
    QList<platform::CommandOption> options{
        {{u"program-folder"_s}, u"DIR"_s,
         localized(u"プログラムフォルダ（kuramasu.ini と mlx30x.dt2 のあるフォルダ）を DIR にします"_s,
                   u"use DIR as the program folder (the folder of kuramasu.ini and mlx30x.dt2)"_s)},
        {{u"settings-file"_s}, u"FILE"_s,
         localized(u"ユーザごとの設定を FILE に保存します"_s, u"keep the per-user settings in FILE"_s)},
        {{u"h"_s, u"help"_s}, {}, localized(u"この説明を表示して終了します"_s, u"show this help and exit"_s)},
        {{u"v"_s, u"version"_s}, {}, localized(u"バージョンを表示して終了します"_s, u"show the version and exit"_s)},
    };
    options.append(platform::qtPlatformOptions());
    return options;
}

} // namespace

ProgramCommandLine readProgramCommandLine(const QStringList &arguments)
{
    using platform::localized;
    const platform::ParsedCommandLine parsed = platform::parseCommandLine(arguments, programOptions());
    ProgramCommandLine result;
    result.options = {parsed.value(u"program-folder"_s), parsed.value(u"settings-file"_s)};
    const QString pointer = localized(u"使い方は kuramasu --help で表示されます。"_s, u"Try 'kuramasu --help'."_s);
    if (!parsed.unknownOption.isEmpty()) {
        result.action = StartAction::UsageError;
        result.error = localized(u"kuramasu: 不明なオプション「%1」です。"_s, u"kuramasu: unknown option '%1'."_s)
                           .arg(parsed.unknownOption)
                       + u' ' + pointer;
    } else if (!parsed.missingValue.isEmpty()) {
        result.action = StartAction::UsageError;
        result.error = localized(u"kuramasu: オプション「%1」の値がありません。"_s,
                                 u"kuramasu: option '%1' needs a value."_s)
                           .arg(parsed.missingValue)
                       + u' ' + pointer;
    } else if (!parsed.positional.isEmpty()) {
        result.action = StartAction::UsageError;
        result.error = localized(u"kuramasu: 引数「%1」は使えません。"_s, u"kuramasu: unexpected argument '%1'."_s)
                           .arg(parsed.positional.first())
                       + u' ' + pointer;
    } else if (parsed.isSet(u"h"_s)) {
        result.action = StartAction::Help;
    } else if (parsed.isSet(u"v"_s)) {
        result.action = StartAction::Version;
    }
    return result;
}

QString programHelpText()
{
    using platform::localized;
    return localized(u"使い方: kuramasu [オプション]\n"_s
                     u"汎用顧客管理ソフト"_s + productTitle() + u"を起動します。\n\n"_s
                     u"オプション:\n"_s,
                     u"Usage: kuramasu [options]\n"_s
                     u"Starts the customer-management program Kuramasu.\n\n"_s
                     u"Options:\n"_s)
           + optionLines(programOptions())
           + localized(u"\n画面を使わずに一覧・出力・入力などをするには kuramasu-cli を使います"_s
                       u"（kuramasu-cli --help）。\n"_s,
                       u"\nTo list, export or import without the windows, use kuramasu-cli (kuramasu-cli --help).\n"_s);
}

QString programVersionText()
{
    return u"kuramasu "_s + QStringLiteral(KURAMASU_VERSION) + u'\n';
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
    auto lock = std::make_unique<QLockFile>(usecases::instanceLockPath(programFolder));
    // A lock left by a copy that crashed is taken over (QLockFile checks the owner's process).
    if (lock->tryLock(0))
        return lock;
    // Only a lock that another copy holds means another copy; a lock file that cannot be written (a
    // read-only folder, a full disk) is said as such.
    if (lock->error() == QLockFile::LockFailedError) {
        platform::ask(platform::MessageKind::Error, productVersionTitle() + u" 複数稼動"_s, alreadyRunningText());
    } else {
        platform::logFailure(u"start-up"_s, usecases::instanceLockPath(programFolder),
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
    removeStaleFiles(data, app.installation.mode == OperatingMode::Network, platform::now());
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
    // The options are read before any application object: --help, --version and a wrong option answer on
    // the terminal and end, also where there is no display to open.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ProgramCommandLine commandLine = readProgramCommandLine(arguments);
    switch (commandLine.action) {
    case StartAction::Help:
        platform::printOut(programHelpText());
        return 0;
    case StartAction::Version:
        platform::printOut(programVersionText());
        return 0;
    case StartAction::UsageError:
        platform::printError(commandLine.error + u'\n');
        return 2;
    case StartAction::Run:
        break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(u"kuramasu"_s);
    // The desktop entry and the AppStream component of an installation (packaging/) carry this name.
    QGuiApplication::setDesktopFileName(u"jp.harukakobo.Kuramasu"_s);
    applyJapaneseLook();
    // Qt's own dialogs (the folder chooser, the buttons of message boxes) speak Japanese too.
    loadQtTranslation();
    platform::installWidgetPresenters();

    // The one AppSession of the run: the initial menu and the work session are handed it.
    AppSession app;
    const auto lock = startUp(commandLine.options, app);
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
