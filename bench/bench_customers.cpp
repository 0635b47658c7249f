// Times the customer operations users wait for on a full-scale data folder (bench_generate), each beside
// the raw engine (the SQLCipher C API with the same key, the same Japanese collation, the same statement
// shape and values) doing the same read or write, and prints the ratio ours / raw:
//   1. the customer list of a group (identifier and list line of every row, in the default sort order,
//      which is by identifier: both sides read the identifier index in order and make a QString pair of
//      every row); ours once without and once with a progress callback, so that the cost of counting
//      and reporting the progress shows apart,
//   2. loading one customer file, median and 99th percentile over many records,
//   3. saving one customer file (one exclusive transaction each), median and 99th percentile,
//   4. creating 1,000 customer files one by one in a group with room for them (a refusal is counted apart).
// Saves and creations run on a scratch copy of the group file, so the generated data stays as it was.
//
// Usage: bench_customers DATAFOLDER [group (default 1)] [records sampled (default 400)]
#include "benchsupport.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/textcompare.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

using bench::print;

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype i = qMin(v.size() - 1, qsizetype(p * double(v.size())));
    return v[i];
}

double median(const QList<double> &v)
{
    return percentile(v, 0.5);
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void row(const QString &what, double ours, double raw)
{
    print(u"%1 %2 ms  raw %3 ms  ratio %4"_s.arg(what, -44)
              .arg(ours, 9, 'f', 3)
              .arg(raw, 9, 'f', 3)
              .arg(raw > 0 ? ours / raw : 0, 5, 'f', 2));
}

// ---- The raw engine ----

int japanese(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return text::compareJapanese(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                                 QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

// Opens the file with the key SQLCipher needs (derived once per run, like the engine does) and the
// Japanese collation the system's queries sort with.
sqlite3 *rawOpen(storage::DataFolder &store, const QString &path, bool write)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray salt = f.read(keys::saltSize);
    f.close();
    const QByteArray key = keys::fileKey(store.password.toUtf8(), salt);
    const QByteArray rawKey = "x'" + key.toHex() + salt.toHex() + "'";
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                        nullptr)
            != SQLITE_OK
        || sqlite3_key(db, rawKey.constData(), int(rawKey.size())) != SQLITE_OK
        || sqlite3_create_collation_v2(db, "japanese", SQLITE_UTF16, nullptr, japanese, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool rawExec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString text(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

// The list: identifier and list line of every row in the order of the identifier index.
int rawList(storage::DataFolder &store, const QString &path, QList<QPair<QString, QString>> &out)
{
    out.clear();
    sqlite3 *db = rawOpen(store, path, false);
    sqlite3_stmt *s = nullptr;
    if (!db
        || sqlite3_prepare_v2(db, "SELECT \"qIdu\", \"qClpAas\" FROM \"TblCst\" ORDER BY \"qIdu\"", -1, &s, nullptr)
               != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    while (sqlite3_step(s) == SQLITE_ROW)
        out.append({text(s, 0), text(s, 1)});
    sqlite3_finalize(s);
    sqlite3_close(db);
    return int(out.size());
}

// One record: every field of the row with the identifier.
bool rawLoad(storage::DataFolder &store, const QString &path, const QString &id, QVariantList &out)
{
    out.clear();
    sqlite3 *db = rawOpen(store, path, false);
    sqlite3_stmt *s = nullptr;
    bool ok =
        db && sqlite3_prepare_v2(db, "SELECT * FROM \"TblCst\" WHERE \"qIdu\" = ?1", -1, &s, nullptr) == SQLITE_OK;
    const QByteArray key = id.toUtf8();
    ok = ok && sqlite3_bind_text(s, 1, key.constData(), int(key.size()), SQLITE_STATIC) == SQLITE_OK
         && sqlite3_step(s) == SQLITE_ROW;
    if (ok) {
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                out.append(int(sqlite3_column_int64(s, i)));
                break;
            case SQLITE_FLOAT:
                out.append(sqlite3_column_double(s, i));
                break;
            case SQLITE_NULL:
                out.append(QVariant());
                break;
            default:
                out.append(text(s, i));
            }
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// The row's values in stored order, as the engine writes them.
QVariantList rowValues(const CustomerRecord &r)
{
    QVariantList v{r.qIdu, r.qClpAas};
    for (const QString &x : r.qStr)
        v << x;
    for (double x : r.dNum)
        v << x;
    for (int x : r.lDte)
        v << x;
    for (qint16 x : r.iChk)
        v << int(x);
    v << r.qOboe << r.qClpAabStr << r.qClpAabNum << r.qClpAabDte << r.qClpAabChk << r.qImg << r.lDteUpd << r.lAahRowS
      << r.dAahSum << r.qClpAahChk << r.qClpAahDte;
    for (const QString &x : r.qClpAahS)
        v << x;
    v << r.qClpAahNum;
    for (const QString &x : r.qClpAai)
        v << x;
    v << r.qClpAaeStr << r.qClpAaeNum << r.qClpAaeDte << r.qClpAaeChk << r.qClpExtra << r.qExtra;
    return v;
}

bool bindAll(sqlite3_stmt *s, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        int rc;
        if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(s, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int) {
            rc = sqlite3_bind_int64(s, i + 1, v.toInt());
        } else {
            const QByteArray b = v.toString().toUtf8();
            rc = sqlite3_bind_text64(s, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

QStringList columnNames(storage::DataFolder &store, const QString &path)
{
    QStringList names;
    sqlite3 *db = rawOpen(store, path, false);
    sqlite3_stmt *s = nullptr;
    if (db && sqlite3_prepare_v2(db, "PRAGMA table_info(\"TblCst\")", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            names << text(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return names;
}

// One exclusive transaction that changes every field of the row, or adds the row after probing that its
// identifier is free (as a new record's identifier is found).
bool rawWrite(storage::DataFolder &store, const QString &path, const QStringList &columns, const QVariantList &values,
              bool add)
{
    sqlite3 *db = rawOpen(store, path, true);
    // The engine holds an exclusive open in SQLite's exclusive locking mode; so does the raw write.
    if (!db || !rawExec(db, "PRAGMA locking_mode = EXCLUSIVE") || !rawExec(db, "BEGIN EXCLUSIVE")) {
        sqlite3_close(db);
        return false;
    }
    QString sql;
    if (add) {
        sql = u"INSERT INTO \"TblCst\" (\""_s + columns.join(u"\", \""_s) + u"\") VALUES (?"_s
              + u", ?"_s.repeated(columns.size() - 1) + u')';
    } else {
        sql = u"UPDATE \"TblCst\" SET "_s;
        for (int i = 0; i < columns.size(); ++i)
            sql += (i ? u", \""_s : u"\""_s) + columns[i] + u"\" = ?"_s + QString::number(i + 1);
        sql += u" WHERE \"qIdu\" = ?1"_s;
    }
    sqlite3_stmt *probe = nullptr, *s = nullptr;
    bool ok = true;
    if (add) {
        const QByteArray id = values.first().toString().toUtf8();
        ok =
            sqlite3_prepare_v2(db, "SELECT rowid FROM \"TblCst\" WHERE \"qIdu\" = ?1", -1, &probe, nullptr) == SQLITE_OK
            && sqlite3_bind_text(probe, 1, id.constData(), int(id.size()), SQLITE_STATIC) == SQLITE_OK
            && sqlite3_step(probe) == SQLITE_DONE;
    }
    const QByteArray statement = sql.toUtf8();
    ok = ok && sqlite3_prepare_v2(db, statement.constData(), -1, &s, nullptr) == SQLITE_OK && bindAll(s, values)
         && sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db) == 1;
    sqlite3_finalize(probe);
    sqlite3_finalize(s);
    ok = ok && rawExec(db, "COMMIT");
    if (!ok)
        rawExec(db, "ROLLBACK");
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_customers DATAFOLDER [group] [records sampled]"_s);
        return 2;
    }
    const QString source = QDir(args[1]).absolutePath() + u'/';
    const int group = args.size() > 2 ? qBound(1, args[2].toInt(), kGroups) : 1;
    const int samples = args.size() > 3 ? qMax(10, args[3].toInt()) : 400;
    constexpr int listRuns = 5;
    constexpr int creations = 1000;

    platform::testing::scriptAnswers(); // no dialog: a failure shows in the figures
    store.dataFolder = source;
    store.programFolder = source;
    store.setConfigurationDefaults();
    const QString path = store.databasePath(group);
    print(u"load average before: "_s + bench::loadAverage());
    print(u"SQLCipher %1, group file %2 (%3 MB)"_s.arg(QString::fromUtf8(sqlite3_libversion()), path)
              .arg(QFileInfo(path).size() / 1e6, 0, 'f', 1));

    // The key derivation of the file is paid once per run, by both sides alike.
    QList<QPair<QString, QString>> rawRows;
    QList<CustomerListEntry> list;
    if (rawList(store, path, rawRows) < 0 || !loadCustomerList(store, group, {}, list)) {
        print(u"the group file cannot be read"_s);
        return 1;
    }

    // 1. The list, taking turns: ours without progress, ours with progress, raw.
    const InstallationSettings &sorting = store.installation;
    const int cls = store.config.group(group).classNumber;
    print(u"list sort keys of class %1: %2 (key 1 is the identifier: %3)"_s.arg(cls)
              .arg(listOrderClauseOfGroup(store, group))
              .arg(sorting.listSortKeys[cls - 1][0] == 1 ? u"yes"_s : u"NO, the raw side does not sort alike"_s));
    QList<double> oursList, oursProgress, rawListMs;
    int reports = 0;
    for (int r = 0; r < listRuns; ++r) {
        // Every other round the raw side goes first, so that neither side always follows the other.
        if (r % 2 == 1)
            rawListMs << timeMs([&] { rawList(store, path, rawRows); });
        oursList << timeMs([&] { loadCustomerList(store, group, {}, list); });
        reports = 0;
        oursProgress << timeMs([&] {
            loadCustomerList(
                store, group, [&](ListProgressStep, int) { ++reports; }, list);
        });
        if (r % 2 == 0)
            rawListMs << timeMs([&] { rawList(store, path, rawRows); });
    }
    bool same = list.size() == rawRows.size();
    for (qsizetype i = 0; same && i < list.size(); ++i)
        same = list[i].id == rawRows[i].first && list[i].listLine == rawRows[i].second;
    print(u"customers listed: %1 (raw %2, same rows in the same order: %3)"_s.arg(list.size())
              .arg(rawRows.size())
              .arg(same ? u"yes"_s : u"NO"_s));
    row(u"loadCustomerList, median of %1"_s.arg(listRuns), median(oursList), median(rawListMs));
    row(u"loadCustomerList with progress (%1 reports)"_s.arg(reports), median(oursProgress), median(rawListMs));
    print(u"  progress cost (count of rows, reports): %1 ms"_s.arg(median(oursProgress) - median(oursList), 0, 'f', 3));

    // Records sampled evenly over the list, in a shuffled order.
    QStringList ids;
    for (int i = 0; i < samples && !list.isEmpty(); ++i)
        ids << list[qsizetype(i) * list.size() / samples].id;
    QRandomGenerator rng(42);
    std::shuffle(ids.begin(), ids.end(), rng);

    // 2. Loading one record.
    QList<double> oursLoad, rawLoadMs;
    for (const QString &id : std::as_const(ids)) {
        CustomerRecord r;
        QVariantList values;
        oursLoad << timeMs([&] { loadCustomer(store, group, id, r); });
        rawLoadMs << timeMs([&] { rawLoad(store, path, id, values); });
    }
    row(u"loadCustomer, median of %1"_s.arg(ids.size()), median(oursLoad), median(rawLoadMs));
    row(u"loadCustomer, 99th percentile"_s, percentile(oursLoad, 0.99), percentile(rawLoadMs, 0.99));

    // Saves and creations on a scratch copy.
    QTemporaryDir scratch;
    store.dataFolder = scratch.path() + u'/';
    const QString copy = store.databasePath(group);
    if (!QFile::copy(path, copy)) {
        print(u"no scratch copy of the group file"_s);
        return 1;
    }
    const QStringList columns = columnNames(store, copy);

    // 3. Saving one record: one cell changed, then the whole row written.
    QList<double> oursSave, rawSave;
    int failures = 0;
    for (const QString &id : std::as_const(ids)) {
        CustomerRecord r;
        if (loadCustomer(store, group, id, r) != CustomerLoad::Loaded) {
            ++failures;
            continue;
        }
        QStringList strings = splitClip(r.qClpAabStr, ClipForm::Column, kStringItems).cells;
        strings[14] = u"保存テスト"_s;
        r.qClpAabStr = joinClip(strings, ClipForm::Column);
        bool ok = false;
        oursSave << timeMs([&] { ok = saveCustomer(store, group, r).ok(); });
        const QVariantList values = rowValues(r);
        bool rawOk = false;
        rawSave << timeMs([&] { rawOk = rawWrite(store, copy, columns, values, false); });
        failures += !ok + !rawOk;
    }
    row(u"saveCustomer, median of %1"_s.arg(oursSave.size()), median(oursSave), median(rawSave));
    row(u"saveCustomer, 99th percentile"_s, percentile(oursSave, 0.99), percentile(rawSave, 0.99));

    // 4. Creating 1,000 customer files one by one; the clock moves a second per file. A full group refuses
    // new files, so the scratch copy first gives up as many of its last rows as both sides need room for:
    // otherwise ours would time its refusal beside the bare library's inserts. A refusal all the same is
    // counted apart and its time left out.
    qint64 stored = -1;
    if (sqlite3 *db = rawOpen(store, copy, true)) {
        const qint64 excess = qint64(list.size()) + 2 * creations - kMaxCustomersPerGroup;
        const QByteArray room = "DELETE FROM TblCst WHERE rowid IN (SELECT rowid FROM TblCst ORDER BY rowid DESC LIMIT "
                                + QByteArray::number(std::max<qint64>(0, excess)) + ")";
        sqlite3_stmt *count = nullptr;
        if (!rawExec(db, room.constData())
            || sqlite3_prepare_v2(db, "SELECT count(*) FROM TblCst", -1, &count, nullptr) != SQLITE_OK
            || sqlite3_step(count) != SQLITE_ROW)
            ++failures;
        else
            stored = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
    } else {
        ++failures;
    }
    print(
        u"scratch group before the creations: %1 customer files, room for %2 (both sides create %3 each)"_s.arg(stored)
            .arg(kMaxCustomersPerGroup - stored)
            .arg(creations));
    QDateTime clock(QDate(2030, 1, 1), QTime(9, 0, 0));
    QList<double> oursCreate, rawCreate;
    int refused = 0;
    const double oursTotal = timeMs([&] {
        for (int i = 0; i < creations; ++i) {
            clock = clock.addSecs(1);
            platform::testing::setNow(clock);
            CustomerRecord r;
            bool ok = false;
            bool full = false;
            const double ms = timeMs([&] { ok = createCustomerFile(store, group, r, &full).ok(); });
            if (full)
                ++refused;
            else
                failures += !ok;
            if (ok)
                oursCreate << ms;
        }
    });
    const double rawTotal = timeMs([&] {
        for (int i = 0; i < creations; ++i) {
            clock = clock.addSecs(1);
            platform::testing::setNow(clock);
            const QDate d = clock.date();
            const QString id = QString::number(QDate(1900, 1, 1).daysTo(d)).rightJustified(5, u'0')
                               + QString::number(clock.time().msecsSinceStartOfDay() / 1000).rightJustified(5, u'0')
                               + u"00"_s;
            const QVariantList values = rowValues(newCustomerRecord(id));
            bool ok = false;
            rawCreate << timeMs([&] { ok = rawWrite(store, copy, columns, values, true); });
            failures += !ok;
        }
    });
    print(u"creations refused by ours because the group was full: %1 (their time left out of the figures)"_s.arg(
        refused));
    row(u"create %1 customer files, total"_s.arg(creations), oursTotal, rawTotal);
    row(u"create one customer file, median"_s, median(oursCreate), median(rawCreate));
    row(u"create one customer file, 99th percentile"_s, percentile(oursCreate, 0.99), percentile(rawCreate, 0.99));
    print(u"load average after:  "_s + bench::loadAverage());
    print(u"failed operations: %1"_s.arg(failures));
    return failures == 0 && refused == 0 ? 0 : 1;
}
