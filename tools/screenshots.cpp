// Renders the program's windows to PNG files so that anyone can look at them without a display:
//   QT_QPA_PLATFORM=offscreen build/bin/screenshots OUTDIR [DATAFOLDER [dark]]
// With a data folder (for example one filled by bench_generate) the main window is rendered too: the
// list screen, every tab of the basic input screen and the history and extended input screens with the
// customers of group 1, also at the common screen sizes 1366×768 and 1920×1080. "dark" draws everything
// under a dark desktop palette (the colours of Adwaita-dark). The windows get the program's font and
// locale; run it under LANG=ja_JP.UTF-8 to see them as a Japanese desktop shows them.
#include "app/app.h"
#include "app/initialmenu.h"
#include "app/workbench.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "shell/versionwindow.h"
#include "shell/worksession.h"
#include "storage/datastore.h"

#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/basicscreen.h"
#include "screens/calendardialog.h"
#include "screens/imagescreen.h"
#include "screens/masterwindows.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QPalette>
#include <QTabWidget>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

// Renders windows to PNG in two stages. The start menu, version window, calendar and master
// dialogs need no data and go through this helper, which shows a window, lets it lay out and
// paint, grabs it and hides it again. With a data folder given, storage is loaded and one work
// session stays open: its main window is switched between screens by command strings and grabbed
// after each switch. Both stages read the folders in the shared storage state, so these are set
// before the windows that depend on them are created.
static void save(QWidget &w, const QString &path)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    w.hide();
}

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    shell::applyJapaneseLook();
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) == u"dark"_s) {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC));
        dark.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
        dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEC));
        dark.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
        dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEC));
        dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(dark);
    }
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    QDir().mkpath(out);
    platform::testing::scriptAnswers(); // nothing may block on a question
    QTemporaryDir folder;
    appSession.data.programFolder = folder.path() + u'/';
    appSession.data.dataFolder = appSession.data.programFolder;

    shell::Workbench workbench(appSession);
    shell::InitialMenu menu(appSession, workbench.commands());
    menu.probeCommonDatabase();
    save(menu, out + u"/initial-menu.png"_s);
    menu.showStarting(shell::StartMode::Start);
    save(menu, out + u"/initial-menu-starting.png"_s);

    shell::VersionWindow version(shell::OperatingMode::Standalone);
    save(version, out + u"/version.png"_s);

    screens::CalendarDialog calendar(u"2019/05/01"_s);
    save(calendar, out + u"/calendar.png"_s);

    const QStringList companies{u"株式会社さくら商事"_s, u"ヤマト電機（株）"_s, u"有限会社ﾐﾄﾞﾘ食品"_s, u"東京印刷"_s,
                                u"ABC Trading"_s,        u"中央建設株式会社"_s, u"富士運輸"_s};
    screens::MasterCallDialog masterCall(companies, {u"会社名"_s, true}, true);
    save(masterCall, out + u"/master-call.png"_s);
    screens::MasterEditDialog masterEdit(companies, {u"会社名"_s, true});
    save(masterEdit, out + u"/master-edit.png"_s);

    if (argc > 2) {
        const QString data = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
        appSession.data.dataFolder = data;
        appSession.data.programFolder = data;
        platform::setSettingsFile(folder.filePath(u"user.ini"_s));
        appSession.data.setConfigurationDefaults();
        if (!storage::loadStorageAtStartup(appSession.data))
            return 1;
        shell::Workbench workbench(appSession);
        shell::WorkSession &session = workbench.startSession();
        session.window()->resize(1200, 760);
        session.window()->show();
        session.open();
        session.moveCursor(3);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-list.png"_s);
        session.window()->commands().dispatch(u"aab"_s);
        for (int tab = 0; tab < session.basic()->tabs()->count(); ++tab) {
            session.basic()->selectTab(tab);
            QApplication::processEvents();
            session.window()->grab().save(out + u"/main-basic-%1.png"_s.arg(tab + 1));
        }
        session.window()->commands().dispatch(u"aah"_s);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-history.png"_s);
        session.window()->commands().dispatch(u"aae"_s);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-extended.png"_s);
        // The image screen with three pictures of different shapes, at sizes 1, 4 and 7.
        {
            QStringList pictures;
            const QSize shapes[3] = {{640, 480}, {480, 640}, {800, 300}};
            const Qt::GlobalColor colours[3] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
            for (int i = 0; i < 3; ++i) {
                QImage picture(shapes[i], QImage::Format_RGB32);
                picture.fill(colours[i]);
                pictures << folder.filePath(u"picture%1.jpg"_s.arg(i + 1));
                picture.save(pictures.constLast());
            }
            storage::CustomerRecord record;
            record.qClpAai[0] = storage::joinClip(pictures, storage::ClipForm::Row);
            session.window()->commands().dispatch(u"aai"_s);
            session.image()->fillFrom(record);
            for (int step : {1, 4, 7}) {
                session.window()->commands().dispatch(u"is"_s + QString::number(step));
                QApplication::processEvents();
                session.window()->grab().save(out + u"/main-image-%1.png"_s.arg(step));
            }
            session.window()->commands().dispatch(u"is4"_s);
        }
        // The smallest size the window allows, on the input screens and on the list.
        session.window()->resize(session.window()->minimumSize());
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-extended-smallest.png"_s);
        session.window()->commands().dispatch(u"aai"_s);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-image-smallest.png"_s);
        session.window()->commands().dispatch(u"aah"_s);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-history-smallest.png"_s);
        session.window()->commands().dispatch(u"aab"_s);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-basic-smallest.png"_s);
        session.window()->commands().dispatch(u"aas"_s);
        QApplication::processEvents();
        session.window()->grab().save(out + u"/main-list-smallest.png"_s);
        // The sizes of the common laptop and desktop screens, on the list and the input screens.
        session.basic()->selectTab(0);
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            session.window()->resize(size);
            for (const auto &[code, name] : {std::pair{u"aas"_s, u"list"_s}, std::pair{u"aab"_s, u"basic"_s},
                                             std::pair{u"aah"_s, u"history"_s}, std::pair{u"aae"_s, u"extended"_s}}) {
                session.window()->commands().dispatch(code);
                QApplication::processEvents();
                session.window()->grab().save(out + u"/main-%1-%2.png"_s.arg(name).arg(size.width()));
            }
        }
    }
    return 0;
}
