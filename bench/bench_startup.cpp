// Times the start of work on a data folder, up to the customer list painted in the main window, as a user
// meets it: in a new process the initial menu is shown (and, as in the program, starts deriving the keys
// of the common file and the last group's file), the user takes a moment to click 稼動, and then storage
// is loaded (settings files, CommonDatabase, every group file), the main window opens, the list of group
// 1 is read and painted. That first start of a process is the cold figure, the headline; the process
// then starts work again a few times (warm: keys derived, Qt's fonts and styles loaded), and Ctrl+End
// goes to the last row. Each process also reports its memory with the list open.
//
//   QT_QPA_PLATFORM=offscreen bench_startup DATAFOLDER [processes (default 5)] [pause before the click in ms
//   (default 500; 0 clicks at once, so the start also waits for the keys)]
//
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers shows the goal's case). The
// figures are medians over the processes (cold) and over every warm run of every process.
#include "benchsupport.h"
#include "app/initialmenu.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/listscreen.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWarmRuns = 4;

using bench::print;

using bench::median;

// VmRSS and VmHWM of this process in kB.
QPair<qint64, qint64> memoryKb()
{
    QFile f(u"/proc/self/status"_s);
    qint64 rss = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (line.startsWith("VmRSS:"))
                rss = value.left(value.indexOf(' ')).toLongLong();
            else if (line.startsWith("VmHWM:"))
                peak = value.left(value.indexOf(' ')).toLongLong();
        }
    }
    return {rss, peak};
}

struct Run
{
    double storageMs = 0; // settings files, CommonDatabase, group files
    double totalMs = 0;   // up to the list painted
    double endMs = 0;     // Ctrl+End to the last row, painted
};

// One start of work, from the click to the list painted, then Ctrl+End. Leaves the session open.
bool startWork(shell::AppSession &appSession, std::unique_ptr<shell::Workbench> &workbench, Run &run, QString *position,
               const std::function<void()> &closeInitialMenu = {})
{
    appSession.currentGroup = 1;
    QElapsedTimer timer;
    timer.start();
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data))
        return false;
    run.storageMs = timer.nsecsElapsed() / 1e6;
    if (!workbench)
        workbench = std::make_unique<shell::Workbench>(appSession);
    shell::WorkSession *session = &workbench->startSession();
    session->window()->resize(1200, 800);
    if (!session->open(closeInitialMenu))
        return false;
    QApplication::processEvents();
    session->window()->repaint();
    run.totalMs = timer.nsecsElapsed() / 1e6;

    grid::Grid *grid = session->list()->grid();
    grid->setFocus();
    QElapsedTimer end;
    end.start();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    grid->repaint();
    run.endMs = end.nsecsElapsed() / 1e6;
    *position = session->window()->findChild<QLabel *>(u"position"_s)->text();
    return true;
}

// The measured process: prints "cold", "memory", "warm" and "rows" lines for the parent.
int child(shell::AppSession &appSession, const QString &data, int pauseMs)
{
    QTemporaryDir user;
    platform::setSettingsFile(user.filePath(u"user.ini"_s));
    bench::answerQuestionsByGivingUp(u"message "_s); // nothing may wait for a person
    appSession.data.dataFolder = data;
    appSession.data.programFolder = data;
    appSession.currentGroup = 1;

    // The initial menu as the program shows it; finding the common file starts the key derivation.
    std::unique_ptr<shell::Workbench> workbench = std::make_unique<shell::Workbench>(appSession);
    auto menu = std::make_unique<shell::InitialMenu>(appSession, workbench->commands());
    if (!menu->probeCommonDatabase())
        return 1;
    menu->show();
    if (!QTest::qWaitForWindowExposed(menu.get()))
        return 1;
    QTest::qWait(pauseMs); // the user reads the menu and clicks

    QString position;
    Run cold;
    menu->showStarting(shell::StartMode::Start);
    if (!startWork(appSession, workbench, cold, &position, [&] { menu->hide(); })) {
        print(u"error the data folder cannot be loaded or the list cannot be read: "_s + data);
        return 1;
    }
    menu.reset();
    const auto [rss, peak] = memoryKb();
    print(u"cold %1 %2 %3"_s.arg(cold.storageMs).arg(cold.totalMs).arg(cold.endMs));
    print(u"memory %1 %2"_s.arg(rss).arg(peak));
    print(u"rows %1 %2"_s.arg(workbench->session().list()->rowCount()).arg(position));
    for (int i = 0; i < kWarmRuns; ++i) {
        workbench.reset();
        Run warm;
        if (!startWork(appSession, workbench, warm, &position))
            return 1;
        print(u"warm %1 %2 %3"_s.arg(warm.storageMs).arg(warm.totalMs).arg(warm.endMs));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == u"--child")
        return child(appSession, QDir(args[2]).absolutePath() + u'/', args[3].toInt());
    bool ok = args.size() >= 2 && args.size() <= 4 && !args[1].startsWith(u'-');
    const int processes = args.size() > 2 ? args[2].toInt(&ok) : 5;
    bool pauseOk = true;
    const int pauseMs = args.size() > 3 ? args[3].toInt(&pauseOk) : 500;
    if (!ok || !pauseOk || processes < 1 || pauseMs < 0) {
        print(u"usage: QT_QPA_PLATFORM=offscreen bench_startup DATAFOLDER [processes (5)] [pause before the click, "
              u"ms (500)]"_s);
        return 2;
    }
    const QString data = QDir(args[1]).absolutePath() + u'/';

    print(u"load average before: %1"_s.arg(bench::loadAverage()));
    QList<double> coldStorage, coldTotal, coldEnd, warmStorage, warmTotal, warmEnd, rssMb, peakMb;
    QString rows;
    for (int p = 0; p < processes; ++p) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {u"--child"_s, data, QString::number(pauseMs)});
        if (!run.waitForFinished(300000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            print(u"process %1 failed: %2"_s.arg(p + 1).arg(QString::fromLocal8Bit(run.readAllStandardOutput())));
            return 1;
        }
        for (const QString &line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(u'\n')) {
            const QStringList f = line.split(u' ');
            if (f.first() == u"cold" && f.size() == 4) {
                coldStorage << f[1].toDouble();
                coldTotal << f[2].toDouble();
                coldEnd << f[3].toDouble();
            } else if (f.first() == u"warm" && f.size() == 4) {
                warmStorage << f[1].toDouble();
                warmTotal << f[2].toDouble();
                warmEnd << f[3].toDouble();
            } else if (f.first() == u"memory" && f.size() == 3) {
                rssMb << f[1].toDouble() / 1024;
                peakMb << f[2].toDouble() / 1024;
            } else if (f.first() == u"rows") {
                rows = line.mid(5);
            }
        }
    }
    print(u"load average after:  %1"_s.arg(bench::loadAverage()));
    print(u"customers in group 1 and the position after Ctrl+End: %1"_s.arg(rows));
    print(u"COLD: start of work to the list painted, first start of a new process, median of %1 processes "
          u"(%2 ms after the menu was shown):"_s.arg(processes)
              .arg(pauseMs));
    print(u"  %1 ms   (storage loaded in %2 ms; all runs: %3)"_s.arg(median(coldTotal), 0, 'f', 1)
              .arg(median(coldStorage), 0, 'f', 1)
              .arg([&] {
                  QStringList all;
                  for (double v : coldTotal)
                      all << QString::number(v, 'f', 0);
                  return all.join(u", "_s);
              }()));
    print(u"warm: the same in a process that has started work before, median of %1 runs:"_s.arg(warmTotal.size()));
    print(
        u"  %1 ms   (storage loaded in %2 ms)"_s.arg(median(warmTotal), 0, 'f', 1).arg(median(warmStorage), 0, 'f', 1));
    print(u"Ctrl+End to the last row, painted: cold %1 ms, warm %2 ms"_s.arg(median(coldEnd), 0, 'f', 1)
              .arg(median(warmEnd), 0, 'f', 1));
    print(u"memory with the list open after the cold start: resident %1 MB, peak %2 MB (medians)"_s
              .arg(median(rssMb), 0, 'f', 1)
              .arg(median(peakMb), 0, 'f', 1));
    return 0;
}
