// Times the postal-code file on a generated list of 120,000 rows in Japan Post's format:
//   bench_postal [rows (default 120000)] [runs (default 5)]
// - building the file from the CSV (reading, cleaning, writing through a temporary file);
// - a lookup by postal code;
// - lookups by address for a short part ("東京都", many hits) and a long one (one hit), beside a bare
//   SQLite scan with instr() over the same table through the SQLCipher C API.
#include "benchsupport.h"

#include "exchange/postal.h"
#include "platform/settingkeys.h"
#include "storage/cp932.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using bench::median;
using bench::print;

// The lookups and the bare scan must use the password the file was written with, so all of them
// share this one.
const QString kPassword = platform::inikeys::kPostalPassword.defaultValue.toString();

// Rows like Japan Post's: 47 prefectures, cities and towns, some towns split over two lines.
QByteArray generateList(int rows)
{
    // Each table holds eight names, and the row number is reduced modulo 8 to index it; changing a
    // table's length means changing its modulus below.
    const char16_t *prefectures[] = {u"北海道", u"青森県", u"東京都", u"神奈川県",
                                     u"大阪府", u"京都府", u"福岡県", u"沖縄県"};
    const char16_t *cities[] = {u"中央区", u"北区", u"南区", u"西市", u"東町", u"山田郡川上村", u"港区", u"緑区"};
    const char16_t *towns[] = {u"本町", u"栄町", u"旭町", u"緑ケ丘", u"桜台", u"若葉", u"青葉町", u"松原"};
    QString text;
    for (int i = 0; i < rows; ++i) {
        // The product is reduced before the addition, so codes stay seven digits long, from
        // 1000000 to 9999998. 7 and 8999999 share no factor, so codes do not repeat within the
        // first 8,999,999 rows.
        const QString zip = u"%1"_s.arg(1000000 + i * 7 % 8999999, 7, 10, QLatin1Char('0'));
        const QString prefecture = QString::fromUtf16(prefectures[i % 8]);
        // The divisors make the parts change at different rates. Row 1000 has code 1007000,
        // prefecture 北海道 (1000 % 8 = 0), city 山田郡川上村15 (125 % 8 = 5, 15 % 50 = 15) and town 栄町3丁目
        // (1 % 8 = 1, 1000 % 997 = 3), with the bracketed note because 1000 divides by 100.
        const QString city = QString::fromUtf16(cities[i / 8 % 8]) + QString::number(i / 64 % 50);
        QString town = QString::fromUtf16(towns[i / 512 % 8]) + QString::number(i % 997) + u"丁目"_s;
        if (i % 100 == 0)
            town += u"（次のビルを除く）"_s;
        text += u"13101,\"100  \",\"%1\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾁﾖﾀﾞ\",\"%2\",\"%3\",\"%4\",0,0,0,0,0,0\r\n"_s.arg(
            zip, prefecture, city, town);
    }
    return storage::cp932::encode(text);
}

// Returns a read-only connection that the caller closes, or nullptr when the file cannot be read
// or opened.
sqlite3 *rawOpen(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // The salt stands unencrypted at the start of the file, and the key cannot be derived without
    // it.
    const QByteArray salt = f.read(storage::keys::saltSize);
    f.close();
    const QByteArray key = storage::keys::fileKey(kPassword.toUtf8(), salt);
    // In this x'...' form SQLCipher takes key and salt as they are and skips its own passphrase
    // derivation.
    const QByteArray rawKey = "x'" + key.toHex() + salt.toHex() + "'";
    sqlite3 *db = nullptr;
    // sqlite3_key does not test the key against the file; a wrong one shows up only when the first
    // statement is prepared.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_key(db, rawKey.constData(), int(rawKey.size())) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, so it is closed here too; closing
        // null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The same address search with SQLite alone: open, instr() over every row, ordered by code.
int rawAddressScan(const QString &path, const QString &part)
{
    sqlite3 *db = rawOpen(path);
    sqlite3_stmt *s = nullptr;
    // -1 marks a failure and can never equal a hit count, so the comparison in main also catches
    // it.
    int rows = -1;
    if (db
        && sqlite3_prepare_v2(db, "SELECT qZip, qAdr FROM TblZip WHERE instr(qAdr, ?1) > 0 ORDER BY qZip", -1, &s,
                              nullptr)
               == SQLITE_OK
        && sqlite3_bind_text16(s, 1, part.utf16(), int(part.size() * 2), SQLITE_TRANSIENT) == SQLITE_OK) {
        rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString zip = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            const QString address = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
            // Testing both strings makes the scan read and convert both columns.
            rows += !zip.isEmpty() && !address.isEmpty();
        }
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one. Both
    // calls accept null.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0 and is raised to the minimum: 100 rows here, one run
    // below.
    const int count = args.size() > 1 ? std::max(100, args[1].toInt()) : 120000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTemporaryDir dir;
    const QByteArray list = generateList(count);
    const QString file = dir.filePath(u"zip23.mde"_s);

    QList<double> build;
    exchange::PostalBuild read;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Generating the list stays outside the clock. The rows of the last run remain in read and
        // supply the search texts below.
        read = exchange::readPostalList(list);
        const storage::Result written =
            read.error.isEmpty() ? exchange::writePostalDatabase(file, kPassword, read.rows) : storage::Result::done();
        if (!read.error.isEmpty() || !written) {
            print(u"the file cannot be built: "_s + read.error + written.error());
            return 1;
        }
        build << ms(t);
    }

    QList<double> code, shortPart, shortBare, longPart, longBare;
    int shortHits = 0, longHits = 0;
    // Dropping the leading prefecture characters leaves city and town of a row from the middle of
    // the list.
    const QString longText = read.rows.at(count / 2).address.mid(exchange::kPrefectureChars);
    for (int run = 0; run < runs; ++run) {
        QStringList found;
        QElapsedTimer t;
        t.start();
        // Each run looks up another code, rows 0, 13, 26, 39 and 52 for five runs, so the list
        // must hold more than 13 * (runs - 1) rows.
        if (!exchange::addressesForZip(file, kPassword, read.rows.at(run * 13).zip, true, found) || found.isEmpty())
            return 1;
        code << ms(t);
        t.restart();
        if (!exchange::zipsForAddress(file, kPassword, u"東京都"_s, false, u"  "_s, found))
            return 1;
        shortPart << ms(t);
        shortHits = int(found.size());
        t.restart();
        // Both searches must find the same number of rows, otherwise the two times would not
        // describe the same work and the run ends with 1.
        if (rawAddressScan(file, u"東京都"_s) != shortHits)
            return 1;
        shortBare << ms(t);
        t.restart();
        if (!exchange::zipsForAddress(file, kPassword, longText, false, u"  "_s, found))
            return 1;
        longPart << ms(t);
        longHits = int(found.size());
        t.restart();
        if (rawAddressScan(file, longText) != longHits)
            return 1;
        longBare << ms(t);
    }
    print(u"%1 lines read, %2 joined, %3 rows written; median of %4 runs"_s.arg(read.linesRead)
              .arg(read.linesJoined)
              .arg(read.rows.size())
              .arg(runs));
    print(u"building the file from the CSV: %1 ms"_s.arg(median(build), 0, 'f', 0));
    print(u"lookup by postal code: %1 ms"_s.arg(median(code), 0, 'f', 2));
    // A ratio above 1 means the program's lookup took longer than the bare scan. The floor of
    // 0.001 ms keeps the division away from zero.
    const auto line = [](const QString &what, int hits, const QList<double> &ours, const QList<double> &bare) {
        print(u"%1 (%2 hits): %3 ms, bare SQLite instr scan %4 ms, ratio %5"_s.arg(what)
                  .arg(hits)
                  .arg(median(ours), 0, 'f', 1)
                  .arg(median(bare), 0, 'f', 1)
                  .arg(median(ours) / std::max(0.001, median(bare)), 0, 'f', 2));
    };
    line(u"address \"東京都\""_s, shortHits, shortPart, shortBare);
    line(u"address \"%1\""_s.arg(longText), longHits, longPart, longBare);
    print(u"load average: %1"_s.arg(bench::loadAverage()));
    return 0;
}
