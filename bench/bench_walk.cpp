// Times a walk through the customers of group 1 with "後の顧客に移動" (m11), once with the history input
// screen visible and once with the customer list visible:
//   QT_QPA_PLATFORM=offscreen bench_walk DATAFOLDER [steps (default 1000)] [runs (default 5)]
// DATAFOLDER is filled by bench_generate. Each step runs m11 as its button does (the focus leaves the
// screen, the command runs, the focus returns) and paints the main window before the next step, so both
// walks do the same painting work of one window; with the history screen visible every step also reads
// the customer file into the four input screens. The walks alternate, each from the first customer; the
// first pair of a process is reported apart (cold: the first reads of the file), then the median of the
// given number of warm pairs.
#include "benchsupport.h"

#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/editstate.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using bench::print;

using bench::median;

// Milliseconds for `steps` moves to the next customer with the screen visible, each move painted.
double walk(shell::WorkSession &session, shell::Screen screen, int steps)
{
    shell::MainWindow *window = session.window();
    window->runCommandFromMainWindow(u"aas"_s);
    session.moveCursor(1);
    window->runCommandFromMainWindow(shell::screenCode(screen));
    window->repaint();
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step) {
        window->runCommandFromMainWindow(u"m11"_s);
        window->repaint();
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_walk DATAFOLDER [steps] [runs]"_s);
        return 2;
    }
    const QString data = QDir(args[1]).absolutePath() + u'/';
    const int steps = args.size() > 2 ? std::max(1, args[2].toInt()) : 1000;
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    QTemporaryDir user;
    platform::setSettingsFile(user.filePath(u"user.ini"_s));
    platform::testing::scriptAnswers(); // nothing may wait for a person

    appSession.data.dataFolder = data;
    appSession.data.programFolder = data;
    appSession.currentGroup = 1;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data)) {
        print(u"the data folder cannot be loaded: "_s + data);
        return 1;
    }
    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    session.window()->resize(1200, 800);
    if (!session.open()) {
        print(u"the list cannot be read"_s);
        return 1;
    }
    if (session.list()->rowCount() <= steps) {
        print(u"group 1 needs more than %1 customers"_s.arg(steps));
        return 1;
    }

    const double coldHistory = walk(session, shell::Screen::History, steps);
    const double coldList = walk(session, shell::Screen::List, steps);
    QList<double> historyMs, listMs;
    for (int run = 0; run < runs; ++run) {
        historyMs << walk(session, shell::Screen::History, steps);
        listMs << walk(session, shell::Screen::List, steps);
    }
    if (session.editState().isModified() || platform::testing::unexpectedQuestions() > 0) {
        print(u"a walk marked the customer file or asked a question"_s);
        return 1;
    }
    print(
        u"customers in group 1: %1; %2 moves per walk, window 1200 × 800"_s.arg(session.list()->rowCount()).arg(steps));
    print(u"first walks (cold): history visible %1 ms, list visible %2 ms"_s.arg(coldHistory, 0, 'f', 1)
              .arg(coldList, 0, 'f', 1));
    const double history = median(historyMs);
    const double list = median(listMs);
    print(u"history input visible: %1 ms (%2 ms a move), median of %3"_s.arg(history, 0, 'f', 1)
              .arg(history / steps, 0, 'f', 2)
              .arg(runs));
    print(u"customer list visible: %1 ms (%2 ms a move)"_s.arg(list, 0, 'f', 1).arg(list / steps, 0, 'f', 2));
    print(u"ratio history / list: %1"_s.arg(list > 0 ? history / list : 0, 0, 'f', 2));
    return 0;
}
