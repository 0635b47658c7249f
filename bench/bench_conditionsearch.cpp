// Times the condition search's evaluation over a group, as "sch" runs it after the question (the query on
// the group's file, every list entry marked through a hash set of the matching identifiers), beside the
// bare library doing the same read: SQLCipher's C API in this process with the same key, the equivalent
// SELECT (LIKE with "%" for the text rows, the same BETWEEN, >= and = for the others, ORDER BY qIdu) and
// every matching identifier read out as a QString. Also times the verdict on one saved record (from the
// values the save wrote), which replaces the whole evaluation after a save.
//
//   bench_conditionsearch DATAFOLDER [runs (default 5)]
//
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers is the goal's case). The first
// run of each side is the cold figure; the median is over all runs.
#include "benchsupport.h"
#include "search/conditionsearch.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace storage;
using bench::print;

namespace {

QByteArray rawKeyOf(storage::DataFolder &store, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = f.read(keys::saltSize);
    return "x'" + keys::fileKey(store.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
}

struct Case
{
    QString name;
    search::ConditionSet set;
    QString bareSql;
};

search::ConditionRow row(int code, const search::ConditionValues &v)
{
    return {code, QString(), v.description, v.value1, v.value2};
}

double ours(storage::DataFolder &store, search::ConditionSearch &search, const search::ConditionSet &set,
            const QList<CustomerListEntry> &entries, int &matches)
{
    QList<ConditionMark> marks;
    QElapsedTimer t;
    t.start();
    const bool ok = search.confirm(set, store.database(1), entries, marks);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    matches = ok ? int(marks.count(ConditionMark::Match)) : -1;
    return ms;
}

double bare(const QString &path, const QByteArray &key, const QString &sql, int &matches)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    QStringList ids;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
              && sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK
              && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK;
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW)
        ids.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0)));
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    matches = ok ? int(ids.size()) : -1;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_conditionsearch DATAFOLDER [runs]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const QString data = QDir(args[1]).absolutePath() + u'/';
    store.dataFolder = data;
    store.programFolder = data;
    store.setConfigurationDefaults();
    bench::answerQuestionsByGivingUp(u"question: "_s);
    QList<CustomerListEntry> entries;
    if (!loadCustomerList(store, 1, {}, entries)) {
        print(u"cannot read group 1 of "_s + data);
        return 1;
    }
    const QString path = store.databasePath(1);
    const QByteArray key = rawKeyOf(store, path);

    QList<Case> cases;
    {
        Case memo{u"memo contains 連絡"_s, {}, {}};
        memo.set.rows[0] = row(73, search::textCondition(u"連絡"_s));
        memo.set.activeCount = 1;
        memo.bareSql = u"SELECT qIdu FROM TblCst WHERE qOboe LIKE '%連絡%' ORDER BY qIdu"_s;
        cases.append(memo);
        Case mixed{u"OR of text, date and check"_s, {}, {}};
        mixed.set.combine = search::Combine::Or;
        mixed.set.rows[0] = row(6, search::textCondition(u"田"_s));
        mixed.set.rows[1] = row(51, search::dateCondition(u"1950/01/01"_s, u"1959/12/31"_s));
        mixed.set.rows[2] = row(61, search::checkCondition(true));
        mixed.set.activeCount = 3;
        mixed.bareSql = u"SELECT qIdu FROM TblCst WHERE qStr06 LIKE '%田%' OR lDte03 BETWEEN 19500101 AND 19591231 "
                        u"OR iChk01=1 ORDER BY qIdu"_s;
        cases.append(mixed);
    }

    print(u"bench_conditionsearch: %1 customers in group 1, %2 runs, load %3"_s.arg(entries.size())
              .arg(runs)
              .arg(bench::loadAverage()));
    for (const Case &c : cases) {
        search::ConditionSearch search;
        QList<double> oursMs, bareMs;
        int oursMatches = 0, bareMatches = 0;
        for (int run = 0; run < runs; ++run) {
            oursMs.append(ours(store, search, c.set, entries, oursMatches));
            bareMs.append(bare(path, key, c.bareSql, bareMatches));
        }
        print(u"  %1: %2 matches (bare %3)"_s.arg(c.name).arg(oursMatches).arg(bareMatches));
        print(u"    ours  cold %1 ms, median %2 ms"_s.arg(oursMs.first(), 0, 'f', 1)
                  .arg(bench::median(oursMs), 0, 'f', 1));
        print(u"    bare  cold %1 ms, median %2 ms"_s.arg(bareMs.first(), 0, 'f', 1)
                  .arg(bench::median(bareMs), 0, 'f', 1));
        print(
            u"    ratio (median) %1"_s.arg(bench::median(oursMs) / std::max(0.001, bench::median(bareMs)), 0, 'f', 2));

        // One saved record: its verdict from the values the save wrote, against the whole evaluation.
        QList<double> oneMs;
        for (int run = 0; run < runs; ++run) {
            CustomerRecord saved;
            if (loadCustomer(store, 1, entries.at((run * 7919) % entries.size()).id, saved) != CustomerLoad::Loaded)
                return 1;
            QElapsedTimer t;
            t.start();
            search.evaluateRecord(saved);
            oneMs.append(double(t.nsecsElapsed()) / 1e6);
        }
        print(u"    one saved record: median %1 ms"_s.arg(bench::median(oneMs), 0, 'f', 3));
    }
    return 0;
}
