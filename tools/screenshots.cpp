// Renders the program's windows to PNG files so that anyone can look at them without a display:
//   QT_QPA_PLATFORM=offscreen build/bin/screenshots OUTDIR
#include "storage/datastore.h"
#include "shell/initialmenu.h"
#include "shell/state.h"
#include "shell/versionwindow.h"

#include "platform/message.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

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
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    QDir().mkpath(out);
    platform::testing::scriptAnswers(); // nothing may block on a question
    QTemporaryDir folder;
    storage::state().programFolder = folder.path() + u'/';
    storage::state().dataFolder = storage::state().programFolder;

    shell::InitialMenu menu;
    menu.probeCommonDatabase();
    save(menu, out + u"/initial-menu.png"_s);
    menu.showStarting(shell::StartMode::Start);
    save(menu, out + u"/initial-menu-starting.png"_s);

    shell::VersionWindow version(shell::OperatingMode::Standalone);
    save(version, out + u"/version.png"_s);
    return 0;
}
