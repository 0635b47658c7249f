// Times the start of work on a data folder, up to the customer list shown in the main window:
//   QT_QPA_PLATFORM=offscreen bench_startup DATAFOLDER [runs]
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers shows the goal's case). Each run
// loads storage as the start of work does (settings files, CommonDatabase, every group file), opens the
// main window, reads the list of group 1 and paints it; then Ctrl+End goes to the last row.
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "shell/worksession.h"

#include "platform/message.h"
#include "platform/settingsstore.h"
#include "grid/grid.h"
#include "screens/listscreen.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

static void print(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

static double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_startup DATAFOLDER [runs]"_s);
        return 2;
    }
    const QString data = QDir(args[1]).absolutePath() + u'/';
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTemporaryDir user;
    platform::setSettingsFile(user.filePath(u"user.ini"_s));
    platform::testing::scriptAnswers(); // nothing may wait for a person

    QList<double> storageMs, listMs, totalMs, endMs;
    QString position;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        storage::state().dataFolder = data;
        storage::state().programFolder = data;
        shell::app().currentGroup = 1;
        QElapsedTimer timer;
        timer.start();
        storage::setConfigurationDefaults();
        if (!storage::loadStorageAtStartup()) {
            print(u"the data folder cannot be loaded: "_s + data);
            return 1;
        }
        const double storageDone = timer.nsecsElapsed() / 1e6;
        shell::WorkSession session;
        session.window()->resize(1200, 800);
        if (!session.open()) {
            print(u"the list cannot be read"_s);
            return 1;
        }
        QApplication::processEvents();
        session.window()->repaint();
        const double shown = timer.nsecsElapsed() / 1e6;
        storageMs << storageDone;
        listMs << shown - storageDone;
        totalMs << shown;

        grid::Grid *grid = session.list()->grid();
        grid->setFocus();
        QElapsedTimer end;
        end.start();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        grid->repaint();
        endMs << end.nsecsElapsed() / 1e6;
        position = session.window()->findChild<QLabel *>(u"position"_s)->text();
        rows = session.list()->rowCount();
        session.window()->hide();
    }
    print(u"customers in group 1: %1"_s.arg(rows));
    // The first run of a process pays the key derivation of every file; later runs reuse the derived keys.
    print(u"first run (cold keys): storage %1 ms, list shown %2 ms after the start of work"_s
              .arg(storageMs.first(), 0, 'f', 1)
              .arg(totalMs.first(), 0, 'f', 1));
    print(u"storage loaded (settings files, CommonDatabase, 10 group files): %1 ms (median of %2)"_s
              .arg(median(storageMs), 0, 'f', 1)
              .arg(runs));
    print(u"main window open, list read and painted:                       %1 ms"_s.arg(median(listMs), 0, 'f', 1));
    print(u"start of work to the list shown:                                %1 ms"_s.arg(median(totalMs), 0, 'f', 1));
    print(u"Ctrl+End to the last row, painted:                              %1 ms; position label %2"_s
              .arg(median(endMs), 0, 'f', 1)
              .arg(position));
    return 0;
}
