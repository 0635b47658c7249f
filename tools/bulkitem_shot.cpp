// Renders the item move window (after two moves), the bulk change range dialog and the bulk change window
// to PNG files:
//   QT_QPA_PLATFORM=offscreen build/bin/bulkitem_shot OUTDIR DATAFOLDER
// over the customers of group 1 of a data folder (for example one filled by bench_generate). Nothing is
// written to the folder.
#include "features/search/bulkchangewindow.h"
#include "features/settings/itemmovewindow.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/listscreen.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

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
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    platform::testing::scriptAnswers(); // nothing may block on a question
    QTemporaryDir folder;
    platform::setSettingsFile(folder.filePath(u"user.ini"_s));
    const QString data = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
    appSession.data.dataFolder = data;
    appSession.data.programFolder = data;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data))
        return 1;
    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    session.window()->resize(1200, 760);
    session.window()->show();
    session.open();

    shell::ItemMoveWindow move(appSession.data.config, session.classNumber(), {}, session.window());
    move.resize(move.width(), 760);
    move.moveUp(4);
    move.moveUp(3);
    move.moveDown(39);
    save(move, out + u"/item-move.png"_s);

    shell::BulkRangeDialog range(session.list()->rowCount(), session.window());
    save(range, out + u"/bulk-range.png"_s);

    const int rows = std::min(40, session.list()->rowCount());
    shell::BulkChangeWindow bulk(*session.list()->grid(), appSession.data.config.itemsOfGroup(appSession.currentGroup),
                                 1, session.list()->entries().mid(0, rows), {}, {}, session.window());
    bulk.fill();
    bulk.resize(1200, 700);
    grid::setActiveCell(*bulk.grid(), 3, 2);
    save(bulk, out + u"/bulk-change.png"_s);
    return 0;
}
