// Times two windows of the customer file operations as the user waits for them (offscreen):
//   1. the multi-select window opened on group 1's entries ("fcx" after its first question): the window
//      built with the list grid's columns, the entries handed over with the main window's progress bar
//      (started and ended), shown and painted; beside the same entries shown by a new list screen of the same size
//      (built, item definitions and widths applied, entries set, shown and painted),
//   2. the group information window ("grp"): every group file counted, the window built, shown and
//      painted (the goal: under 1 s with ten full groups).
//
//   QT_QPA_PLATFORM=offscreen bench_windows DATAFOLDER [runs (default 5)]
//
// DATAFOLDER is filled by bench_generate (ten groups of 20,000 customers is the goal's case). The first
// run is the cold figure; the median is over all runs.
#include "benchsupport.h"
#include "features/files/groupinfowindow.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/settingsstore.h"
#include "screens/itemdefinitions.h"
#include "screens/listscreen.h"
#include "storage/customerfiles.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using bench::print;

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Shown, exposed and painted once.
void showAndPaint(QWidget *w)
{
    w->show();
    (void)QTest::qWaitForWindowExposed(w, 5000);
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_windows DATAFOLDER [runs]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTemporaryDir settings;
    platform::setSettingsFile(settings.filePath(u"user.ini"_s));
    bench::answerQuestionsByGivingUp(u"bench_windows: "_s);
    appSession.data.dataFolder = QDir(args[1]).absolutePath() + u'/';
    appSession.data.programFolder = appSession.data.dataFolder;
    appSession.data.setConfigurationDefaults();
    appSession.currentGroup = 1;
    if (!storage::loadStorageAtStartup(appSession.data)) {
        print(u"cannot load "_s + appSession.data.dataFolder);
        return 1;
    }
    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    if (!session.open())
        return 1;
    shell::MainWindow *window = session.window();
    screens::ListScreen *list = session.list();
    const QList<storage::CustomerListEntry> entries = list->entries();
    print(u"bench_windows: %1 entries in group 1, %2 runs, load %3"_s.arg(entries.size())
              .arg(runs)
              .arg(bench::loadAverage()));

    QList<double> multiMs, listMs, infoMs, multiBuiltMs, listBuiltMs;
    QSize size;
    for (int run = 0; run < runs; ++run) {
        {
            QElapsedTimer t;
            t.start();
            shell::MultiSelectWindow w(
                u"fcx"_s, *list->grid(), entries,
                [window](platform::ProgressStep step, int value) { window->progress(step, value); }, window);
            const double built = msSince(t);
            showAndPaint(&w);
            multiMs.append(msSince(t));
            multiBuiltMs.append(built);
            window->clearProgress(); // as selectMany does once the window has closed
            size = w.size();
            if (w.grid()->text(2, 1) != entries.first().listLine.section(u'\t', 0, 0)) {
                print(u"the window does not show the list's rows"_s);
                return 1;
            }
        }
        {
            QElapsedTimer t;
            t.start();
            screens::ListScreen other;
            other.resize(size);
            const storage::DataFolder &s = appSession.data;
            other.applyItemDefinitions(s.config.itemsOfGroup(1), s.general.frozenColumns);
            screens::restoreColumnWidths(s.installation, s.config.group(1).classNumber, other.grid(), nullptr, nullptr);
            other.setEntries(entries);
            const double built = msSince(t);
            showAndPaint(&other);
            listMs.append(msSince(t));
            listBuiltMs.append(built);
        }
        {
            QElapsedTimer t;
            t.start();
            std::array<qint64, storage::kGroups> counts{};
            if (!storage::countAllGroups(appSession.data, counts)) {
                print(u"the groups cannot be counted"_s);
                return 1;
            }
            shell::GroupInfoWindow w(appSession.data.config, counts, window);
            showAndPaint(&w);
            infoMs.append(msSince(t));
            if (run == 0)
                print(u"group information: "_s + w.totalText());
        }
        print(u"run %1: multi-select %2 ms  list screen %3 ms  group information %4 ms"_s.arg(run + 1)
                  .arg(multiMs.last(), 0, 'f', 1)
                  .arg(listMs.last(), 0, 'f', 1)
                  .arg(infoMs.last(), 0, 'f', 1));
    }
    print(u"cold (run 1): multi-select %1 ms  list screen %2 ms  ratio %3  group information %4 ms"_s
              .arg(multiMs[0], 0, 'f', 1)
              .arg(listMs[0], 0, 'f', 1)
              .arg(multiMs[0] / listMs[0], 0, 'f', 2)
              .arg(infoMs[0], 0, 'f', 1));
    const double m = bench::median(multiMs), l = bench::median(listMs);
    print(u"median: multi-select %1 ms  list screen %2 ms  ratio %3  group information %4 ms"_s.arg(m, 0, 'f', 1)
              .arg(l, 0, 'f', 1)
              .arg(m / l, 0, 'f', 2)
              .arg(bench::median(infoMs), 0, 'f', 1));
    print(u"median of the building alone (before showing): multi-select %1 ms  list screen %2 ms"_s
              .arg(bench::median(multiBuiltMs), 0, 'f', 1)
              .arg(bench::median(listBuiltMs), 0, 'f', 1));
    print(u"load after: "_s + bench::loadAverage());
    window->close();
    return 0;
}
