// Renders the initial menu during the maintenance functions and the help window to PNG files:
//   QT_QPA_PLATFORM=offscreen build/bin/maintenance_shot OUTDIR
// over a new data folder: the menu while the second file is compacted, the menu with the copy's progress
// window during a backup, and the help window on the initial menu's page.
#include "shell/help.h"
#include "app/initialmenu.h"
#include "app/maintenance.h"
#include "shell/state.h"
#include "app/workbench.h"

#include "platform/filedialogs.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

// The maintenance functions run to their end inside this function and report through a status
// callback, so the pictures of work in progress are taken from within those callbacks, not after
// the calls return.
int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Settings, data and backup target all live in here and are deleted when main returns; only
    // the pictures in OUTDIR stay.
    QTemporaryDir folder;
    platform::setSettingsFile(folder.filePath(u"user.ini"_s));
    // The trailing slash is kept on purpose: the folder is handed on as a prefix.
    const QString data = folder.filePath(u"data/"_s);
    const QString media = folder.filePath(u"media"_s);
    QDir().mkpath(data);
    QDir().mkpath(media);
    appSession.data.dataFolder = data;
    appSession.data.programFolder = data;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data))
        return 1;

    shell::Workbench workbench(appSession);
    shell::InitialMenu menu(appSession, workbench.commands());
    menu.probeCommonDatabase();
    menu.show();
    QApplication::processEvents();

    // The answer has to be queued before the call, because the call does not return until the work
    // is over.
    platform::testing::scriptAnswers({platform::Answer::Yes});
    bool taken = false;
    shell::optimiseDatabases(appSession, [&](const QString &text) {
        menu.setStatusText(text);
        // Only the second of eleven steps is wanted, and the flag keeps the first picture if its
        // text is reported again.
        if (text.contains(u"（2/11）"_s) && !taken) {
            QApplication::processEvents();
            menu.grab().save(out + u"/menu-optimising.png"_s);
            taken = true;
        }
    });

    platform::testing::scriptAnswers({platform::Answer::Yes, platform::Answer::Yes});
    platform::testing::queuePath(media);
    taken = false;
    shell::backupOrRestore(
        appSession, &menu,
        [&](const QString &text) {
            menu.setStatusText(text);
            if (!text.isEmpty()) {
                // The progress window may not be up yet when the text arrives, so the look at it
                // waits for the next turn of the event loop. If no modal window is found then, the
                // flag stays unset and the next non-empty text tries again.
                QTimer::singleShot(0, [&] {
                    QWidget *progress = QApplication::activeModalWidget();
                    if (taken || !progress)
                        return;
                    taken = true;
                    progress->grab().save(out + u"/backup-progress.png"_s);
                    // A grab of the menu leaves out other top-level windows, so the progress
                    // window is painted on, centred: 400 wide on a menu 1000 wide starts at x =
                    // 300.
                    QPixmap shot = menu.grab();
                    QPainter p(&shot);
                    p.drawPixmap((shot.width() - progress->width()) / 2, (shot.height() - progress->height()) / 2,
                                 progress->grab());
                    p.end();
                    shot.save(out + u"/menu-backup.png"_s);
                });
            }
        },
        shell::MaintenanceMode::Backup);

    shell::showHelp(u"fst"_s);
    if (shell::HelpWindow *help = shell::testing::helpWindow()) {
        help->resize(900, 640);
        QApplication::processEvents();
        help->grab().save(out + u"/help-fst.png"_s);
        // The same window changes its page, so events are processed again before the second grab.
        help->showTopic(u"aab"_s);
        QApplication::processEvents();
        help->grab().save(out + u"/help-aab.png"_s);
    }
    return 0;
}
