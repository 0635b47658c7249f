// Times a walk through the customers of group 1 with "後の顧客に移動" (m11), once with the history input
// screen visible and once with the customer list visible, beside bare Qt and SQLCipher doing the same walk:
//   QT_QPA_PLATFORM=offscreen bench_walk DATAFOLDER [steps (default 1000)] [runs (default 5)]
// DATAFOLDER is filled by bench_generate. Each step runs m11 as its button does (the focus leaves the
// screen, the command runs, the focus returns) and paints the main window before the next step, so both
// walks do the same painting work of one window; with the history screen visible every step also reads
// the customer file into the four input screens. The bare walk goes through the same customers in the same
// order: each step opens the file with the SQLCipher C API (the key derived once, as ours does), reads the
// fields the input screens show by the identifier, closes the file, splits the packed texts into the cells
// of plain table models shaped like the four input screens (a QTableView each, the history one visible in a
// window of the same size) and paints that window. The walks alternate, each from the first customer; the
// first round of a process is reported apart (cold: the first reads of the file), then the median of the
// given number of warm rounds.
#include "benchsupport.h"

#include "app/workbench.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "shell/worksession.h"

#include "grid/editstate.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/startup.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <sqlite3.h>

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

// Columns of cell texts, as many rows as the screen has.
class Cells : public QAbstractTableModel
{
public:
    Cells(int rows, int columns) : m_rows(rows), m_cells(columns) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cells.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const QStringList &column = m_cells[index.column()];
        return index.row() < column.size() ? column[index.row()] : QString();
    }
    // A column from a packed text: one line per row.
    void setColumn(int column, const QString &packed) { m_cells[column] = packed.split(u"\r\n"_s); }
    void changed() { emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1)); }

private:
    int m_rows;
    QList<QStringList> m_cells;
};

// The bare walk's window: the four input screens' cells in plain table views, the history one shown.
struct BareScreens
{
    QWidget window;
    Cells basic{36, 4}; // strings, numbers, dates, checks
    Cells memo{1, 3};   // memo, image path, update date
    Cells history{storage::kHistoryRows, 8};
    Cells images{1, 3};
    Cells extended{storage::kExtendedRows, 4};
    QStackedWidget *stack = nullptr;

    BareScreens()
    {
        auto *layout = new QVBoxLayout(&window);
        stack = new QStackedWidget;
        layout->addWidget(stack);
        for (Cells *m : {&history, &basic, &memo, &images, &extended}) {
            auto *view = new QTableView;
            view->setModel(m);
            stack->addWidget(view);
        }
        stack->setCurrentIndex(0);
        window.resize(1200, 800);
    }
};

QByteArray rawKeyOf(const storage::DataFolder &data, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = f.read(storage::keys::saltSize);
    return "x'" + storage::keys::fileKey(data.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
}

QString textOf(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// Milliseconds for the bare walk over `steps` customers after the first one of the list.
double bareWalk(BareScreens &screens, const QString &path, const QByteArray &key, const QStringList &ids, int steps)
{
    static const char *select =
        "SELECT qClpAabStr, qClpAabNum, qClpAabDte, qClpAabChk, qOboe, qImg, lDteUpd, qClpAahChk, qClpAahDte, "
        "qClpAahS01, qClpAahS02, qClpAahS03, qClpAahS04, qClpAahNum, dAahSum, qClpAai1, qClpAai2, qClpAai3, "
        "qClpAaeStr, qClpAaeNum, qClpAaeDte, qClpAaeChk FROM TblCst WHERE qIdu = ?1";
    const QByteArray file = QFile::encodeName(path);
    screens.window.repaint();
    QElapsedTimer timer;
    timer.start();
    for (int step = 1; step <= steps; ++step) {
        sqlite3 *db = nullptr;
        sqlite3_stmt *s = nullptr;
        const QByteArray id = ids[step].toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK
            && sqlite3_prepare_v2(db, select, -1, &s, nullptr) == SQLITE_OK
            && sqlite3_bind_text(s, 1, id.constData(), int(id.size()), SQLITE_STATIC) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < 4; ++c)
                screens.basic.setColumn(c, textOf(s, c));
            screens.memo.setColumn(0, textOf(s, 4));
            screens.memo.setColumn(1, textOf(s, 5));
            screens.memo.setColumn(2, QString::number(sqlite3_column_int64(s, 6)));
            const int historyColumns[] = {0, 1, 3, 4, 5, 6, 7};
            for (int c = 0; c < 7; ++c)
                screens.history.setColumn(historyColumns[c], textOf(s, 7 + c));
            screens.history.setColumn(2, QString::number(sqlite3_column_double(s, 14)));
            for (int c = 0; c < 3; ++c)
                screens.images.setColumn(c, textOf(s, 15 + c));
            for (int c = 0; c < 4; ++c)
                screens.extended.setColumn(c, textOf(s, 18 + c));
        } else {
            print(u"the bare walk could not read "_s + ids[step]);
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        for (Cells *m : {&screens.basic, &screens.memo, &screens.history, &screens.images, &screens.extended})
            m->changed();
        screens.window.repaint();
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

    QStringList ids;
    for (const storage::CustomerListEntry &e : session.list()->entries())
        ids.append(e.id);
    const QString path = appSession.data.databasePath(1);
    const QByteArray key = rawKeyOf(appSession.data, path);
    BareScreens bare;
    bare.window.show();

    const double coldHistory = walk(session, shell::Screen::History, steps);
    const double coldBare = bareWalk(bare, path, key, ids, steps);
    const double coldList = walk(session, shell::Screen::List, steps);
    QList<double> historyMs, listMs, bareMs;
    for (int run = 0; run < runs; ++run) {
        historyMs << walk(session, shell::Screen::History, steps);
        bareMs << bareWalk(bare, path, key, ids, steps);
        listMs << walk(session, shell::Screen::List, steps);
    }
    if (session.editState().isModified() || platform::testing::unexpectedQuestions() > 0) {
        print(u"a walk marked the customer file or asked a question"_s);
        return 1;
    }
    print(
        u"customers in group 1: %1; %2 moves per walk, window 1200 × 800"_s.arg(session.list()->rowCount()).arg(steps));
    print(u"first walks (cold): history visible %1 ms, bare %2 ms, list visible %3 ms"_s.arg(coldHistory, 0, 'f', 1)
              .arg(coldBare, 0, 'f', 1)
              .arg(coldList, 0, 'f', 1));
    const double history = median(historyMs);
    const double list = median(listMs);
    const double bareHistory = median(bareMs);
    print(u"history input visible: %1 ms (%2 ms a move), median of %3"_s.arg(history, 0, 'f', 1)
              .arg(history / steps, 0, 'f', 2)
              .arg(runs));
    print(u"bare Qt and SQLCipher, history cells visible: %1 ms (%2 ms a move)"_s.arg(bareHistory, 0, 'f', 1)
              .arg(bareHistory / steps, 0, 'f', 2));
    print(u"customer list visible: %1 ms (%2 ms a move)"_s.arg(list, 0, 'f', 1).arg(list / steps, 0, 'f', 2));
    print(u"ratio history / bare: %1"_s.arg(bareHistory > 0 ? history / bareHistory : 0, 0, 'f', 2));
    print(u"ratio history / list: %1"_s.arg(list > 0 ? history / list : 0, 0, 'f', 2));
    print(u"load: "_s + bench::loadAverage());
    return 0;
}
