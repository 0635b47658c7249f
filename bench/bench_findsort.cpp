// Times find and sort on a full-scale customer list (bench_generate), each beside the bare library doing
// the same work in the same run:
//   1. "fnx" with fuzzy matching over the list of group 1, the cursor in the middle and the only hit in
//      the row just above it, so that every other line is tried first; beside a bare QString::contains
//      loop over the same lines in the same order (which cannot fold, so it looks for the text as stored),
//      and "fnx" without fuzzy matching, which does the bare loop's work plus the command around it;
//   2. the list sorted by 履歴数値合計 descending, then by creation order, read again and painted (the
//      command from the confirmed dialog to the list on screen); beside the sqlcipher shell running the
//      same ORDER BY on the same file (its statement timer; the key is derived before the timed statement).
// Runs offscreen in the main window at 1200 × 800. The data folder is only read.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_findsort DATAFOLDER [runs (default 5)]
#include "benchsupport.h"
#include "features/search/findsort.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/settingsstore.h"
#include "features/search/finddialog.h"
#include "screens/listscreen.h"
#include "features/search/sortdialog.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using bench::median;
using bench::print;

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Answers the dialog that the next command opens.
template<typename D>
void whenShown(std::function<void(D *)> answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()))
            answer(d);
    });
}

void confirmFind(const QString &text, bool fuzzy)
{
    whenShown<shell::FindDialog>([text, fuzzy](shell::FindDialog *d) {
        d->textBox()->setText(text);
        d->findChild<QCheckBox *>(u"fuzzyCheck"_s)->setChecked(fuzzy);
        d->findChild<QPushButton *>(u"okButton"_s)->click();
    });
}

struct ShellRun
{
    double statementMs = -1;
    qint64 characters = -1;
};

ShellRun shellSorted(shell::AppSession &appSession, const QString &shell, const QString &file, const QString &orderBy)
{
    ShellRun r;
    QProcess p;
    p.start(shell, {u"-batch"_s, file});
    p.write((u"PRAGMA key = '"_s + appSession.data.password
             + u"';\nSELECT count(*) FROM sqlite_master;\n.timer on\n"
               u"SELECT sum(length(qIdu) + length(qClpAas)) FROM (SELECT qIdu, qClpAas FROM TblCst ORDER BY "_s
             + orderBy + u");\n"_s)
                .toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(300000);
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("Run Time: real "))
            continue;
        const QByteArray rest = lines[i].mid(15);
        r.statementMs = rest.left(rest.indexOf(' ')).toDouble() * 1000.0;
        if (i > 0)
            r.characters = lines[i - 1].trimmed().toLongLong();
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        print(u"usage: QT_QPA_PLATFORM=offscreen bench_findsort DATAFOLDER [runs (5)]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 5;
    QTemporaryDir user;
    platform::setSettingsFile(user.filePath(u"user.ini"_s));
    bench::answerQuestionsByGivingUp(u"message "_s);
    const QString data = QDir(args[1]).absolutePath() + u'/';
    appSession.data.dataFolder = data;
    appSession.data.programFolder = user.path() + u'/'; // the installation settings stay the defaults
    appSession.currentGroup = 1;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data)) {
        print(u"the data folder cannot be loaded: "_s + data);
        return 1;
    }
    print(u"load average before: "_s + bench::loadAverage());

    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    session.window()->resize(1200, 800);
    if (!session.open())
        return 1;
    QApplication::processEvents();
    screens::ListScreen *list = session.list();
    const int rows = list->rowCount();
    print(u"customers in group 1: %1, median of %2 runs"_s.arg(rows).arg(runs));
    if (rows < 3)
        return 1;

    // 1. The only hit: string item 2 of the row above the cursor, written in full-width katakana; the
    // search text is the same word in half-width katakana, which only fuzzy matching finds.
    const int cursor = rows / 2;
    const int hitRow = cursor - 1;
    const QString stored = u"クラマスベンチ"_s;
    const QString typed = u"ｸﾗﾏｽﾍﾞﾝﾁ"_s;
    QStringList cells = list->entry(hitRow).listLine.split(u'\t');
    cells[1] = stored;
    list->replaceEntryLine(hitRow, cells.join(u'\t'));
    const QList<storage::CustomerListEntry> &entries = list->entries();

    const auto fnx = [&](const QString &text, bool fuzzy, QList<double> &times) {
        session.moveCursor(cursor);
        confirmFind(text, fuzzy);
        session.window()->commands().dispatch(u"fnd"_s);
        for (int r = 0; r < runs; ++r) {
            session.moveCursor(cursor);
            QApplication::processEvents();
            times << timeMs([&] {
                session.window()->commands().dispatch(u"fnx"_s);
                list->grid()->repaint();
            });
            if (list->cursorRow() != hitRow || list->grid()->activeCol() != 3)
                print(u"fnx landed on row %1 column %2, not on the hit"_s.arg(list->cursorRow())
                          .arg(list->grid()->activeCol()));
        }
    };
    QList<double> fuzzyMs, exactMs, bareMs;
    fnx(typed, true, fuzzyMs);
    fnx(stored, false, exactMs);
    int bareHits = 0;
    for (int r = 0; r < runs; ++r) {
        bareMs << timeMs([&] {
            bareHits = 0;
            for (int step = 1; step <= rows; ++step) {
                const int row = (cursor - 1 + step) % rows + 1;
                if (entries.at(row - 1).listLine.contains(stored))
                    ++bareHits;
            }
        });
    }
    print(u"fnx, fuzzy, %1 lines tried, hit above the cursor    %2 ms"_s.arg(rows).arg(median(fuzzyMs), 9, 'f', 2));
    print(u"fnx, exact, the same lines                          %1 ms"_s.arg(median(exactMs), 9, 'f', 2));
    print(u"bare QString::contains loop, exact, the same lines  %1 ms   (%2 line holds the text)"_s
              .arg(median(bareMs), 9, 'f', 2)
              .arg(bareHits));
    print(u"  ratio fuzzy fnx / bare %1, exact fnx / bare %2"_s.arg(median(fuzzyMs) / median(bareMs), 0, 'f', 2)
              .arg(median(exactMs) / median(bareMs), 0, 'f', 2));

    // 2. Sorting by the history total descending, then creation order.
    QList<double> sortMs;
    for (int r = 0; r < runs; ++r) {
        // Every run sorts from creation order, so the list really changes.
        appSession.data.installation.listSortKeys[0] = {1, 2};
        appSession.data.installation.listSortOrders[0] = {1, 1};
        session.loadList();
        QApplication::processEvents();
        whenShown<shell::SortDialog>([](shell::SortDialog *d) {
            d->keyList(1)->setCurrentIndex(75);
            d->orderList(1)->setCurrentIndex(1);
            d->keyList(2)->setCurrentIndex(0);
            d->orderList(2)->setCurrentIndex(0);
            d->findChild<QPushButton *>(u"okButton"_s)->click();
        });
        sortMs << timeMs([&] {
            session.window()->commands().dispatch(u"srt"_s);
            session.window()->repaint();
        });
    }
    qint64 ourChars = 0;
    for (const storage::CustomerListEntry &e : list->entries())
        ourChars += e.id.size() + e.listLine.size();
    const QString clause = storage::listOrderClause(76, 2, 1, 1);
    print(u"srt by 履歴数値合計 descending, list read and painted %1 ms   (ORDER BY %2; %3 characters)"_s
              .arg(median(sortMs), 9, 'f', 1)
              .arg(clause)
              .arg(ourChars));
    const QString shell = QStandardPaths::findExecutable(u"sqlcipher"_s);
    if (shell.isEmpty()) {
        print(u"sqlcipher shell                                    not installed"_s);
    } else {
        QList<double> statement;
        qint64 shellChars = 0;
        for (int r = 0; r < runs; ++r) {
            const ShellRun s =
                shellSorted(appSession, shell, appSession.data.databasePath(1), u"dAahSum DESC, qIdu ASC"_s);
            statement << s.statementMs;
            shellChars = s.characters;
        }
        print(u"sqlcipher shell, the same ORDER BY, statement timer %1 ms   (%2 characters; %3)"_s
                  .arg(median(statement), 9, 'f', 1)
                  .arg(shellChars)
                  .arg(shellChars == ourChars ? u"the same as ours"_s : u"NOT the same as ours"_s));
        print(u"  ratio ours / shell %1"_s.arg(median(sortMs) / median(statement), 0, 'f', 2));
    }
    print(u"load average after:  "_s + bench::loadAverage());
    return 0;
}
