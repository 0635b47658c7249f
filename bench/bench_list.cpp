// Times the customer list of a group as the program reads it (loadCustomerList: the list table read,
// the entries built and sorted in the stored order) beside the bare SQLCipher C API doing the reads it
// replaces, in the same run, taking turns:
//   bare TblCst: identifier and list line of every row of TblCst in identifier order, a QString pair per
//                row (the read the list made before it had its own table; the goal's baseline),
//   bare TblAas: the same two fields of the list table in its stored order (what our read costs at least).
// The first read of each side in the process is the cold figure; the medians of the later ones are warm.
//
// Usage: bench_list DATAFOLDER [group (default 1)] [runs (default 9)]
#include "benchsupport.h"
#include "platform/message.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

using bench::median;
using bench::print;
using bench::timeMs;

// Identifier and list line of every row of the statement's table, with the key derived once per run.
qsizetype bareRead(const QByteArray &rawKey, const QString &path, const char *sql, QList<QPair<QString, QString>> &out)
{
    out.clear();
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, (qEnvironmentVariableIsSet("RW") ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY), nullptr) != SQLITE_OK
        || sqlite3_key(db, rawKey.constData(), int(rawKey.size())) != SQLITE_OK
        || sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        out.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)),
                                      sqlite3_column_bytes(s, 0)),
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)),
                                      sqlite3_column_bytes(s, 1))});
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out.size();
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark reads
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4) {
        print(u"usage: bench_list DATAFOLDER [group (1)] [runs (9)]"_s);
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath() + u'/';
    const int group = args.size() > 2 ? qBound(1, args[2].toInt(), kGroups) : 1;
    const int runs = args.size() > 3 ? qMax(2, args[3].toInt()) : 9;
    platform::testing::scriptAnswers();
    store.dataFolder = folder;
    store.programFolder = folder;
    store.setConfigurationDefaults();
    const QString path = store.databasePath(group);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        print(u"no group file "_s + path);
        return 1;
    }
    const QByteArray salt = f.read(keys::saltSize);
    f.close();
    const QByteArray rawKey = "x'" + keys::fileKey(store.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
    print(u"load average before: "_s + bench::loadAverage());
    print(u"SQLCipher %1, group file %2 (%3 MB), sort keys %4"_s.arg(QString::fromUtf8(sqlite3_libversion()), path)
              .arg(QFileInfo(path).size() / 1e6, 0, 'f', 1)
              .arg(listOrderClauseOfGroup(store, group)));

    QList<CustomerListEntry> list;
    QList<QPair<QString, QString>> wide, narrow;
    QList<double> ours, oursProgress, bareWide, bareNarrow;
    ListSource source = ListSource::Table;
    int reports = 0;
    for (int r = 0; r < runs; ++r) {
        // Each side goes first in turn.
        const auto oursOnce = [&] {
            ours << timeMs([&] { loadCustomerList(store, group, {}, list, &source); });
            oursProgress << timeMs([&] {
                reports = 0;
                loadCustomerList(
                    store, group, [&](ListProgressStep, int) { ++reports; }, list);
            });
        };
        const auto bareOnce = [&] {
            bareWide << timeMs([&] {
                bareRead(rawKey, path, "SELECT \"qIdu\", \"qClpAas\" FROM \"TblCst\" ORDER BY \"qIdu\"", wide);
            });
            bareNarrow << timeMs([&] {
                bareRead(rawKey, path, "SELECT \"qIdu\", \"qClpAas\" FROM \"TblAas\" ORDER BY rowid", narrow);
            });
        };
        if (r % 2) {
            bareOnce();
            oursOnce();
        } else {
            oursOnce();
            bareOnce();
        }
    }
    bool same = list.size() == wide.size();
    for (qsizetype i = 0; same && i < list.size(); ++i)
        same = list[i].id == wide[i].first && list[i].listLine == wide[i].second;
    print(u"customers listed: %1 from %2; the same rows in the same order as bare TblCst: %3"_s.arg(list.size())
              .arg(source == ListSource::ListTable ? u"the list table"_s : u"TblCst (no list table)"_s)
              .arg(same ? u"yes"_s : u"NO"_s));
    const auto line = [&](const QString &what, QList<double> times) {
        const double cold = times.takeFirst();
        print(u"%1 cold %2 ms   warm %3 ms"_s.arg(what, -46).arg(cold, 8, 'f', 2).arg(median(times), 8, 'f', 2));
    };
    line(u"loadCustomerList"_s, ours);
    line(u"loadCustomerList with progress (%1 reports)"_s.arg(reports), oursProgress);
    line(u"bare C API, TblCst (identifier, list line)"_s, bareWide);
    line(u"bare C API, TblAas (identifier, list line)"_s, bareNarrow);
    ours.removeFirst();
    oursProgress.removeFirst();
    bareWide.removeFirst();
    print(u"  ratio ours / bare TblCst, warm: %1 (with progress %2)"_s.arg(median(ours) / median(bareWide), 0, 'f', 2)
              .arg(median(oursProgress) / median(bareWide), 0, 'f', 2));
    print(u"load average after:  "_s + bench::loadAverage());
    return same ? 0 : 1;
}
