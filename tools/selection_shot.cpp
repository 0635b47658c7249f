// Renders the selection windows and the group information window to PNG files:
//   QT_QPA_PLATFORM=offscreen build/tools/selection_shot OUTDIR DATAFOLDER
// over the customers of group 1 of a data folder (for example one filled by bench_generate): the group
// choice (single select, two columns), the multi-select window with a few rows selected, and the group
// information window.
#include "features/files/fileoperations.h"
#include "features/files/groupinfowindow.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/listscreen.h"
#include "storage/customerfiles.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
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

    shell::SingleSelectRequest request;
    request.columns = 2;
    request.rows = storage::kGroups;
    request.headings = shell::groupListHeadings();
    request.body = shell::groupListBody(appSession.data.config);
    request.row = 3;
    request.prompt = shell::targetGroupPrompt(u"fcx"_s);
    shell::SingleSelectWindow single(request, session.window());
    save(single, out + u"/select-one.png"_s);

    shell::MultiSelectWindow many(u"fcx"_s, *session.list()->grid(), session.list()->entries(), {}, session.window());
    many.resize(1100, 700);
    for (int row : {2, 3, 4, 7})
        many.grid()->selectionModel()->select(many.grid()->gridModel()->index(row - 1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    save(many, out + u"/select-many.png"_s);

    std::array<qint64, storage::kGroups> counts{};
    storage::countAllGroups(appSession.data, counts);
    shell::GroupInfoWindow info(appSession.data.config, counts, session.window());
    save(info, out + u"/group-info.png"_s);
    return 0;
}
