// Times the customer step of the conversion of previous-version data on one group of realistic customers
// (the goal's case: 20,000), beside the bare libraries doing the same work: libmdb reading the same
// columns of every row of the previous file as text (the same bind size), and SQLCipher's C API inserting
// the very rows the conversion stored (read back beforehand) into a fresh copy of an empty group file, one
// transaction, one prepared statement, the key derived before the clock starts.
//
//   bench_conversion [customers (default 20000)] [runs (default 3)]
//
// The previous file is written by the tests' Jet writer with Japanese names, addresses, numbers, dates,
// a memo and a few history rows per customer. Every run of each side works on a fresh copy of the empty
// group file. The first run of each side is the cold figure; the median is over all runs.
#include "benchsupport.h"
#include "exchange/conversion.h"
#include "exchange/jetreader.h"
#include "platform/clock.h"
#include "previousdata.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/schema.h"
#include "storage/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using bench::print;

namespace {

// The length of each list is the bound of a draw in generate, so adding or removing an entry
// changes the customers that the fixed seed yields, and figures taken before and after no longer
// rest on the same data.
const QStringList kFamily{u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"伊藤"_s, u"渡辺"_s, u"山本"_s, u"中村"_s};
const QStringList kGiven{u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健太"_s, u"陽子"_s, u"翔"_s, u"さくら"_s};
const QStringList kPlaces{u"東京都千代田区丸の内"_s, u"大阪府大阪市北区梅田"_s, u"愛知県名古屋市中区栄"_s,
                          u"福岡県福岡市博多区博多駅前"_s, u"北海道札幌市中央区北一条西"_s};

QList<jetfixture::PreviousCustomer> generate(int count)
{
    // The fixed seed gives the same sequence of draws in every process, so separate runs of the
    // benchmark with the same count convert the same customers.
    QRandomGenerator random(20040501);
    QList<jetfixture::PreviousCustomer> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        jetfixture::PreviousCustomer c;
        // Counting down keeps the keys unique and ends at 1: with 20,000 customers the first gets
        // 0000000000020000 and the last 0000000000000001.
        c.qIdn = QString::number(count - i).rightJustified(16, u'0'); // stored in reverse key order
        const QString family = kFamily[random.bounded(kFamily.size())];
        // The two blank strings hold the seventh and eighth places, so that the kana and the
        // telephone number stay ninth and tenth.
        c.strings = {u"C"_s + QString::number(100000 + i),
                     u"個人"_s,
                     u"%1-%2"_s.arg(random.bounded(100, 999)).arg(random.bounded(1000, 9999)),
                     kPlaces[random.bounded(kPlaces.size())] + QString::number(random.bounded(1, 9)) + u"丁目"_s,
                     u"ハイツ"_s + QString::number(random.bounded(100, 999)) + u"号室"_s,
                     family + u"　"_s + kGiven[random.bounded(kGiven.size())],
                     QString(),
                     QString(),
                     u"やまだ"_s,
                     u"03-%1-%2"_s.arg(random.bounded(1000, 9999)).arg(random.bounded(1000, 9999))};
        // The upper bound of a draw is exclusive, so the second number runs from 100.0 to 999999.8
        // with one decimal.
        c.numbers = {double(random.bounded(1, 50)), random.bounded(1000, 9999999) / 10.0};
        // Adding to 20000101 yields a yyyymmdd number without a carry: draws of 3, 5 and 10 give
        // 20000101 + 30000 + 500 + 10 = 20030611. The month stays within 2 to 12 and the day
        // within 2 to 28, so the date exists in every year.
        c.dates = {20000101 + random.bounded(0, 9) * 10000 + random.bounded(1, 12) * 100 + random.bounded(1, 28)};
        c.checks = {random.bounded(2), random.bounded(2)};
        c.updated = 20040501;
        // Between 0 and 9 history rows. Each history column is one text with a CRLF-ended line per
        // row, so the four filled texts must grow together to keep line r of each belonging to row
        // r.
        const int rows = random.bounded(0, 10);
        QString check, date, text, number;
        for (int r = 0; r < rows; ++r) {
            check += u"1\r\n"_s;
            date += u"2004/%1/%2\r\n"_s.arg(random.bounded(1, 12), 2, 10, QLatin1Char('0'))
                        .arg(random.bounded(1, 28), 2, 10, QLatin1Char('0'));
            text += u"ご来店・商品購入\r\n"_s;
            number += QString::number(random.bounded(100, 99999)) + u"\r\n"_s;
        }
        c.historyRows = rows;
        c.history = {check, date, text, QString(), QString(), QString(), number};
        c.memo = u"電話連絡は夕方以降を希望。"_s;
        list.append(c);
    }
    return list;
}

// Builds SQLCipher's raw key form, x'…' with the hex of the derived key followed by that of the
// salt, which spares sqlite3_key the slow derivation. The salt is the start of the file itself, so
// the key fits only that file and byte copies of it. A file that cannot be opened gives an empty
// key.
QByteArray rawKeyOf(storage::DataFolder &store, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = f.read(storage::keys::saltSize);
    return "x'" + storage::keys::fileKey(store.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
}

// libmdb alone: every column of every row bound as text, as the conversion reads them.
double bareRead(const QString &path, qint64 &rows)
{
    QElapsedTimer t;
    t.start();
    // libmdb takes its output character set from this variable when it opens a file, so it has to
    // be set before mdb_open.
    qputenv("MDBICONV", "UTF-8");
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    // The count stays -1 until the table's columns have been read, which lets main tell a failed
    // read from a table without rows, whatever time is returned.
    rows = -1;
    if (!mdb)
        return 0;
    // The bind size belongs to the handle and must not exceed the buffers allocated below, since
    // libmdb writes up to that many bytes into each.
    mdb_set_bind_size(mdb, size_t(exchange::kJetTextLimit) + 1);
    char name[] = "cst";
    MdbTableDef *table = mdb_read_table_by_name(mdb, name, MDB_TABLE);
    if (table && mdb_read_columns(table)) {
        // mdb_fetch_row writes into these buffers on every call, so they must outlive the loop.
        // Binding is what makes libmdb convert the columns to text; without it the loop would time
        // little more than stepping over rows.
        std::vector<std::unique_ptr<char[]>> buffers;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            buffers.emplace_back(new char[size_t(exchange::kJetTextLimit) + 1]);
            mdb_bind_column(table, int(i + 1), buffers.back().get(), nullptr);
        }
        mdb_rewind_table(table);
        rows = 0;
        while (mdb_fetch_row(table))
            ++rows;
        mdb_free_tabledef(table);
    }
    mdb_close(mdb);
    return double(t.nsecsElapsed()) / 1e6;
}

// Reads the converted rows back in the order of the qIduIDX index, each with its values in the
// order of `fields`. bareInsert relies on that order, because it binds value i to the column named
// by fields[i].
QList<QVariantList> storedRows(storage::DataFolder &store, const QString &path, const QList<storage::Field> &fields)
{
    QList<QVariantList> rows;
    storage::Database db;
    if (!db.open(path, storage::Access::SharedReadOnly, store.password))
        return rows;
    storage::Cursor *c = db.openTable(u"TblCst"_s);
    if (!c || !c->setIndex(u"qIduIDX"_s))
        return rows;
    for (; !c->eof(); c->moveNext()) {
        QVariantList row;
        for (const storage::Field &f : fields)
            row << c->value(f.name);
        rows.append(row);
    }
    return rows;
}

// SQLCipher alone: the same rows into an empty group file, one transaction.
double bareInsert(storage::DataFolder &store, const QString &path, const QList<storage::Field> &fields,
                  const QList<QVariantList> &rows)
{
    const QByteArray key = rawKeyOf(store, path);
    QStringList names, marks;
    for (int i = 0; i < fields.size(); ++i) {
        names << u'"' + fields[i].name + u'"';
        marks << u'?' + QString::number(i + 1);
    }
    // Column i is paired with the numbered parameter ?i+1, so two fields a and b give ("a","b")
    // VALUES (?1,?2).
    const QByteArray sql =
        (u"INSERT INTO \"TblCst\" ("_s + names.join(u',') + u") VALUES ("_s + marks.join(u',') + u')').toUtf8();
    // The clock starts after the key and the statement text are ready, but covers opening,
    // preparing, inserting and committing.
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    // The chain stops at the first failure, and the loop and the COMMIT below then do nothing. The
    // key has to be set before any statement touches the encrypted file.
    bool ok =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK;
    for (const QVariantList &row : rows) {
        if (!ok)
            break;
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row[i];
            if (v.isNull())
                sqlite3_bind_null(s, i + 1);
            else if (v.typeId() == QMetaType::QString) {
                // The UTF-8 bytes die at the end of this branch, before sqlite3_step runs, so
                // SQLITE_TRANSIENT is needed to make SQLite take its own copy.
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text64(s, i + 1, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(s, i + 1, v.toDouble());
            else
                sqlite3_bind_int64(s, i + 1, v.toLongLong());
        }
        // The reset makes the statement ready for the next row. It keeps the old bindings, which
        // is harmless because every parameter is bound again, nulls included.
        ok = sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
    }
    sqlite3_finalize(s);
    // The COMMIT belongs to the timed work, since it makes the rows durable. After a failed insert
    // it is skipped, closing the connection rolls the transaction back, and the result is -1.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok ? double(t.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = args.size() > 1 ? args[1].toInt() : 20000;
    const int runs = args.size() > 2 ? args[2].toInt() : 3;
    bench::answerQuestionsByGivingUp(u"question: "_s);

    QTemporaryDir dir;
    // The trailing slash lets file names be appended directly, as in previous + name.
    const QString previous = dir.filePath(u"previous/"_s);
    const QString empty = dir.filePath(u"empty/"_s);
    QDir().mkpath(previous);
    QDir().mkpath(empty);
    QElapsedTimer t;
    t.start();
    // The customers are generated inside this call, so the time printed below covers generating
    // them as well as writing the file.
    if (!jetfixture::writeJetFile(previous + u"mlx20_01.mdb"_s, jetfixture::JetVersion::Jet4,
                                  {jetfixture::customerTable(generate(customers))})) {
        print(u"the previous file could not be written"_s);
        return 1;
    }
    print(u"previous group file: %1 customers, %2 MB, written in %3 ms"_s.arg(customers)
              .arg(QFileInfo(previous + u"mlx20_01.mdb"_s).size() / 1e6, 0, 'f', 1)
              .arg(t.elapsed()));
    store.dataFolder = empty;
    store.programFolder = empty;
    store.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(store)) {
        print(u"the data folder could not be made"_s);
        return 1;
    }
    // databasePath follows store.dataFolder, so the path of the empty file is taken now; once the
    // loop has switched the folder, the same call names the working copy.
    const QString emptyGroup = store.databasePath(1);
    const QString work = dir.filePath(u"work/"_s);
    const QList<storage::Field> fields = storage::tblCst().fields;

    QList<double> ours, read, insert;
    QList<QVariantList> rows;
    for (int run = 0; run < runs; ++run) {
        // Emptying the folder removes the customers of the run before, so each conversion starts
        // from the same empty files. This and the copying stay outside the clock.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        for (const QString &file : QDir(empty).entryList(QDir::Files))
            QFile::copy(empty + file, work + file);
        store.dataFolder = work;
        exchange::ConversionReport report;
        t.start();
        const storage::Result converted = exchange::convertCustomers(store, previous, {}, report);
        ours << double(t.nsecsElapsed()) / 1e6;
        if (!converted || report.customers != customers) {
            print(u"conversion failed: "_s + converted.error());
            return 1;
        }
        // The rows of the first run serve all later ones, and reading them back falls outside
        // every measured span.
        if (rows.isEmpty())
            rows = storedRows(store, store.databasePath(1), fields);

        qint64 readRows = 0;
        read << bareRead(previous + u"mlx20_01.mdb"_s, readRows);
        const QString target = dir.filePath(u"bare.mdb"_s);
        // QFile::copy does not overwrite, so without the removal the second run would insert into
        // the file already filled by the first.
        QFile::remove(target);
        QFile::copy(emptyGroup, target);
        insert << bareInsert(store, target, fields, rows);
        if (readRows != customers || insert.last() < 0) {
            print(u"the bare side failed"_s);
            return 1;
        }
        print(u"run %1: conversion %2 ms; bare libmdb read %3 ms + bare SQLCipher insert %4 ms"_s.arg(run + 1)
                  .arg(ours.last(), 0, 'f', 0)
                  .arg(read.last(), 0, 'f', 0)
                  .arg(insert.last(), 0, 'f', 0));
    }
    const double oursMedian = bench::median(ours);
    // This adds the medians of the two steps and is not the median of the runs' sums. Reads of
    // 100, 120 and 200 ms with inserts of 300, 500 and 310 ms give 120 + 310 = 430, while the sums
    // 400, 620 and 510 have the median 510.
    const double bareMedian = bench::median(read) + bench::median(insert);
    print(u"cold: conversion %1 ms, bare %2 ms, ratio %3"_s.arg(ours.first(), 0, 'f', 0)
              .arg(read.first() + insert.first(), 0, 'f', 0)
              .arg(ours.first() / (read.first() + insert.first()), 0, 'f', 2));
    // The goal is only printed beside the ratio: a ratio above 2 still ends with exit code 0, and
    // 1 is kept for steps that failed.
    print(u"median: conversion %1 ms, bare %2 ms (read %3 + insert %4), ratio %5 (goal within 2)"_s
              .arg(oursMedian, 0, 'f', 0)
              .arg(bareMedian, 0, 'f', 0)
              .arg(bench::median(read), 0, 'f', 0)
              .arg(bench::median(insert), 0, 'f', 0)
              .arg(oursMedian / bareMedian, 0, 'f', 2));
    print(u"load average: "_s + bench::loadAverage());
    return 0;
}
