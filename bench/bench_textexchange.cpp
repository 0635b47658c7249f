// Times the text export and import of customer files, each beside the bare libraries doing the same work
// with the same output:
//
// Export: the list lines of group 1 (every item selected, comma, double quotes, code page 932) as "io2"
// writes them, beside a bare loop that splits the same list lines, makes the same fields (number cells
// without their separators, checks "1" or "0", quotes doubled), joins them with the same delimiters and
// writes them through ICU's code page 932 converter. The two files are compared byte for byte.
//
// Import: that file read and stored as new customer files in an empty group, as "io1" does after its
// questions, beside the bare SQLCipher C API in this process: the same file read, decoded with ICU's
// converter, split at its commas and quotes, every field made into the cell the import stores (texts with
// tabs and line breaks as spaces and cut to the cells' 40 bytes, numbers with the item's places and separators, dates
// as 2004/05/01, checks "1" or "0"), the typed values, packed texts and list line made from the cells, and
// every field of TblCst inserted row by row by one prepared INSERT in one transaction. The stored rows of
// both sides are compared field by field (storage class and bytes; the identifiers apart).
//
//   bench_textexchange DATAFOLDER [runs (default 5)]
//
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers is the goal's case). Every run works
// on a fresh copy of an empty group file. The first run is the cold figure; the median is over all runs.
#include "benchsupport.h"
#include "exchange/textfile.h"
#include "exchange/textimport.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/recordids.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace storage;
using bench::print;

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time (user + system) of this process or of its finished children, in milliseconds: on a
// machine shared with other work the wall-clock figures wait for the processor as much as they work.
double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double oursExport(storage::DataFolder &store, const QList<CustomerListEntry> &entries, const QString &path)
{
    const exchange::ItemSelection all = exchange::TextExchangeOptions::allItems();
    const ItemDefinitions &items = store.config.itemsOfGroup(1);
    QElapsedTimer t;
    t.start();
    QList<QStringList> rows;
    rows.reserve(entries.size());
    for (const CustomerListEntry &e : entries)
        rows.append(exchange::exportFieldsOfListLine(e.listLine, all, items));
    if (!exchange::writeDelimitedFile(path, {1, 1, exchange::TextEncoding::Cp932}, rows))
        return -1;
    return msSince(t);
}

// ICU's converter for Windows' code page 932, the encoding the files are written in.
constexpr const char *kCp932 = "windows-31j";

double bareExport(const QList<CustomerListEntry> &entries, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QStringEncoder encode(kCp932);
    QString line;
    for (const CustomerListEntry &e : entries) {
        const QStringList cells = e.listLine.split(u'\t').mid(0, kBasicItems);
        line.clear();
        for (int i = 0; i < kBasicItems; ++i) {
            QString cell = cells.value(i);
            if (i >= kStringItems && i < kStringItems + kNumberItems)
                cell.remove(u',');
            else if (i >= kStringItems + kNumberItems + kDateItems)
                cell = cell == u"1" ? u"1"_s : u"0"_s;
            line += (i ? u",\""_s : u"\""_s) + cell.replace(u"\""_s, u"\"\""_s) + u'"';
        }
        line += u"\r\n"_s;
        f.write(encode(line));
    }
    f.close();
    return msSince(t);
}

double oursImport(storage::DataFolder &store, const QString &file, int &added)
{
    QElapsedTimer t;
    t.start();
    exchange::DelimitedText text;
    if (!exchange::readDelimitedFile(file, {1, 1, exchange::TextEncoding::Cp932}, kMaxCustomersPerGroup, kBasicItems,
                                     text))
        return -1;
    exchange::CustomerImport result;
    if (!exchange::importCustomerLines(store, 2, text.lines, text.fieldCount, exchange::TextExchangeOptions::allItems(),
                                       result))
        return -1;
    added = int(result.added.size());
    return msSince(t);
}

// The fields of a comma-separated text with double quotes: a quote doubles inside a quoted field, which may
// hold commas and line breaks; a record ends with CR LF (or LF) outside quotes.
QList<QStringList> splitRecords(const QString &text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            fields.append(field);
            field.clear();
            records.append(fields);
            fields.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty()) {
        fields.append(field);
        records.append(fields);
    }
    return records;
}

// The leading part of a text that takes at most maxBytes in code page 932 (one byte for ASCII and half-width
// katakana, two for the rest).
QString cutToBytes(const QString &text, int maxBytes)
{
    if (text.size() * 2 <= maxBytes)
        return text;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
        if (bytes > maxBytes)
            return text.left(i);
    }
    return text;
}

// A number with the given places, with thousands separators when asked.
QString numberCell(double value, int places, bool separators)
{
    QString text = QString::number(value, 'f', places);
    if (separators) {
        const qsizetype point = text.indexOf(u'.');
        const qsizetype digitsEnd = point < 0 ? text.size() : point;
        const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
        for (qsizetype at = digitsEnd - 3; at > digitsStart; at -= 3)
            text.insert(at, u',');
    }
    return text;
}

double numberOf(QString cell)
{
    return cell.remove(u',').toDouble();
}

int dateOf(const QString &cell)
{
    const QStringList parts = cell.split(u'/');
    if (parts.size() != 3)
        return 0;
    const QDate d(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    const int value = d.year() * 10000 + d.month() * 100 + d.day();
    return d.isValid() && value >= 19000101 && value <= 20991231 ? value : 0;
}

QString dateCell(int value)
{
    return value == 0 ? QString()
                      : u"%1/%2/%3"_s.arg(value / 10000, 4, 10, QChar(u'0'))
                            .arg(value / 100 % 100, 2, 10, QChar(u'0'))
                            .arg(value % 100, 2, 10, QChar(u'0'));
}

sqlite3 *bareOpen(const storage::DataFolder &store, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray salt = f.read(keys::saltSize);
    f.close();
    const QByteArray key = "x'" + keys::fileKey(store.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The bare library's import of the file into the group file at target (see the top of this file).
double bareImport(const storage::DataFolder &store, const QString &target, const QString &file, int &added)
{
    added = 0;
    const ItemDefinitions &items = store.config.itemsOfGroup(2);
    QElapsedTimer t;
    t.start();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QStringDecoder decode(kCp932);
    const QList<QStringList> records = splitRecords(decode(in.readAll()));
    sqlite3 *db = bareOpen(store, target);
    if (!db)
        return -1;
    const QList<Field> fields = tblCst().fields;
    QStringList names, marks;
    for (const Field &f : fields) {
        names.append(u'"' + f.name + u'"');
        marks.append(u'?' + QString::number(marks.size() + 1));
    }
    const QByteArray insert =
        (u"INSERT INTO TblCst ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')').toUtf8();
    sqlite3_stmt *s = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
              && sqlite3_prepare_v2(db, insert.constData(), -1, &s, nullptr) == SQLITE_OK;
    const int today = storedToday();
    const QString todayCell = dateCell(today);
    const int totalPlaces = items.historyDecimals >= 1 && items.historyDecimals <= 5 ? items.historyDecimals - 1 : 0;
    const QString historyTotal = numberCell(0, totalPlaces, items.historySeparators);
    qint64 id = recordIdOfNow().toLongLong();
    QStringList cells(kBasicItems);
    for (const QStringList &fieldsOfLine : records) {
        if (!ok)
            break;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        int p = 1;
        bindText(s, p++, QString::number(id++).rightJustified(12, u'0'));
        const int lineParameter = p++;
        for (int i = 0; i < kBasicItems; ++i) {
            const QString field = fieldsOfLine.value(i);
            if (i < kStringItems) {
                QString text = field;
                text.replace(u"\r\n"_s, u" "_s).replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
                cells[i] = cutToBytes(text, exchange::kCellTextBytes);
            } else if (i < kStringItems + kNumberItems) {
                const int n = i - kStringItems;
                const int code = items.numberDecimals[size_t(n)];
                const double value = numberOf(field);
                cells[i] = value == 0 ? QString()
                                      : numberCell(value, code >= 1 && code <= 5 ? code - 1 : 0,
                                                   items.numberSeparators[size_t(n)]);
            } else if (i < kStringItems + kNumberItems + kDateItems) {
                cells[i] = dateCell(dateOf(field));
            } else {
                cells[i] = field == u"1" ? u"1"_s : u"0"_s;
            }
        }
        for (int i = 0; i < kStringItems; ++i)
            bindText(s, p++, cells[i]);
        for (int i = kStringItems; i < kStringItems + kNumberItems; ++i)
            sqlite3_bind_double(s, p++, numberOf(cells[i]));
        for (int i = kStringItems + kNumberItems; i < kStringItems + kNumberItems + kDateItems; ++i)
            sqlite3_bind_int64(s, p++, dateOf(cells[i]));
        for (int i = kStringItems + kNumberItems + kDateItems; i < kBasicItems; ++i)
            sqlite3_bind_int64(s, p++, cells[i] == u"1" ? 1 : 0);
        bindText(s, p++, QString()); // qOboe
        for (const auto &[first, count] : {std::pair{0, kStringItems}, std::pair{kStringItems, kNumberItems},
                                           std::pair{kStringItems + kNumberItems, kDateItems},
                                           std::pair{kStringItems + kNumberItems + kDateItems, kCheckItems}})
            bindText(s, p++, cells.mid(first, count).join(u"\r\n"_s) + u"\r\n"_s);
        bindText(s, p++, QString()); // qImg
        sqlite3_bind_int64(s, p++, today);
        sqlite3_bind_int64(s, p++, 0);  // lAahRowS
        sqlite3_bind_double(s, p++, 0); // dAahSum
        while (p <= int(fields.size()))
            bindText(s, p++, QString()); // history, images, extended rows, reserved
        bindText(s, lineParameter, cells.join(u'\t') + u'\t' + todayCell + u"\t0\t"_s + historyTotal + u"\r\n"_s);
        ok = sqlite3_step(s) == SQLITE_DONE;
        added += ok;
    }
    sqlite3_finalize(s);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok ? msSince(t) : -1;
}

// The stored rows of TblCst in the order of insertion, every field but the identifier as SQLite reads it
// (storage class and bytes): per row a digest, or with `row` only that row's fields named one by one.
QList<QByteArray> storedRows(const storage::DataFolder &store, const QString &path, qint64 row = -1)
{
    QList<QByteArray> rows;
    sqlite3 *db = bareOpen(store, path);
    if (!db)
        return rows;
    QStringList shown;
    for (const Field &f : tblCst().fields)
        if (f.name != u"qIdu")
            shown.append(u"'"_s + f.name + u"=' || typeof(\""_s + f.name + u"\") || ':' || hex(\""_s + f.name
                         + u"\")"_s);
    const QString limit = row < 0 ? QString() : u" LIMIT 1 OFFSET "_s + QString::number(row);
    const QByteArray sql = (u"SELECT "_s + shown.join(u", "_s) + u" FROM TblCst ORDER BY rowid"_s + limit).toUtf8();
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            QCryptographicHash digest(QCryptographicHash::Sha1);
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const QByteArray field(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
                if (row < 0)
                    digest.addData(field + '\n');
                else
                    rows.append(field);
            }
            if (row < 0)
                rows.append(digest.result());
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Whether the two group files store the same rows; the first difference printed.
bool sameStoredRows(const storage::DataFolder &store, const QString &ours, const QString &bare)
{
    const QList<QByteArray> a = storedRows(store, ours), b = storedRows(store, bare);
    if (a.size() != b.size()) {
        print(u"stored rows: ours %1, bare %2"_s.arg(a.size()).arg(b.size()));
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const QList<QByteArray> fa = storedRows(store, ours, i), fb = storedRows(store, bare, i);
        for (qsizetype f = 0; f < fa.size() && f < fb.size(); ++f)
            if (fa[f] != fb[f])
                print(u"row %1 differs: ours %2  bare %3"_s.arg(i + 1).arg(QString::fromUtf8(fa[f].left(160)),
                                                                           QString::fromUtf8(fb[f].left(160))));
        return false;
    }
    return !a.isEmpty();
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QCoreApplication app(argc, argv);
    bench::answerQuestionsByGivingUp(u"question: "_s);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_textexchange DATAFOLDER [runs]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const QString data = QDir(args[1]).absolutePath() + u'/';
    QTemporaryDir scratchDir;
    store.dataFolder = data;
    store.programFolder = data;
    store.setConfigurationDefaults();
    QList<CustomerListEntry> entries;
    if (!loadCustomerList(store, 1, {}, entries)) {
        print(u"cannot read group 1 of "_s + data);
        return 1;
    }
    const QString emptyGroup = scratchDir.filePath(u"empty.mdb"_s);
    if (!createGroupDatabase({emptyGroup, store.password})) {
        print(u"cannot make an empty group file"_s);
        return 1;
    }
    store.dataFolder = scratchDir.path() + u'/';
    const QString target = store.databasePath(2);
    const QString ourFile = scratchDir.filePath(u"ours.csv"_s);
    const QString bareFile = scratchDir.filePath(u"bare.csv"_s);
    const QString oursStored = scratchDir.filePath(u"ours-stored.mdb"_s);

    print(u"bench_textexchange: %1 list lines of group 1, %2 runs, load %3"_s.arg(entries.size())
              .arg(runs)
              .arg(bench::loadAverage()));
    QList<double> exportOurs, exportBare, importOurs, importBare, importOursCpu, importBareCpu;
    for (int run = 0; run < runs; ++run) {
        exportOurs.append(oursExport(store, entries, ourFile));
        exportBare.append(bareExport(entries, bareFile));
        if (run == 0)
            print(bytesOf(ourFile) == bytesOf(bareFile) ? u"exported files: the same bytes"_s
                                                        : u"exported files: NOT the same bytes"_s);
        // The two imports take turns in going first.
        int addedOurs = 0, addedBare = 0;
        const auto importOnce = [&](bool ours) {
            QFile::remove(target);
            if (!QFile::copy(emptyGroup, target))
                return false;
            const double cpu0 = cpuMs(RUSAGE_SELF);
            if (ours) {
                importOurs.append(oursImport(store, ourFile, addedOurs));
                importOursCpu.append(cpuMs(RUSAGE_SELF) - cpu0);
                QFile::remove(oursStored);
                return QFile::copy(target, oursStored);
            }
            importBare.append(bareImport(store, target, ourFile, addedBare));
            importBareCpu.append(cpuMs(RUSAGE_SELF) - cpu0);
            return true;
        };
        if (!importOnce(run % 2 == 0) || !importOnce(run % 2 != 0))
            return 1;
        print(u"run %1: export ours %2 ms  bare %3 ms;  import ours %4 ms (%5 rows)  bare %6 ms (%7 rows);  processor "
              u"time ours %8 ms  bare %9 ms"_s.arg(run + 1)
                  .arg(exportOurs.last(), 0, 'f', 1)
                  .arg(exportBare.last(), 0, 'f', 1)
                  .arg(importOurs.last(), 0, 'f', 1)
                  .arg(addedOurs)
                  .arg(importBare.last(), 0, 'f', 1)
                  .arg(addedBare)
                  .arg(importOursCpu.last(), 0, 'f', 1)
                  .arg(importBareCpu.last(), 0, 'f', 1));
        if (addedOurs != entries.size() || addedBare != entries.size()) {
            print(u"row counts differ"_s);
            return 1;
        }
        if (run == 0)
            print(sameStoredRows(store, oursStored, target) ? u"imported rows: the same stored fields"_s
                                                            : u"imported rows: NOT the same stored fields"_s);
    }
    const double eo = bench::median(exportOurs), eb = bench::median(exportBare);
    print(u"export median: ours %1 ms  bare %2 ms  ratio %3 (cold %4)"_s.arg(eo, 0, 'f', 1)
              .arg(eb, 0, 'f', 1)
              .arg(eo / eb, 0, 'f', 2)
              .arg(exportOurs[0] / exportBare[0], 0, 'f', 2));
    const double io = bench::median(importOurs), ib = bench::median(importBare);
    print(u"import median: ours %1 ms  bare %2 ms  ratio %3 (cold %4)"_s.arg(io, 0, 'f', 1)
              .arg(ib, 0, 'f', 1)
              .arg(io / ib, 0, 'f', 2)
              .arg(importOurs[0] / importBare[0], 0, 'f', 2));
    const double co = bench::median(importOursCpu), cb = bench::median(importBareCpu);
    print(u"import median processor time: ours %1 ms  bare %2 ms  ratio %3"_s.arg(co, 0, 'f', 1)
              .arg(cb, 0, 'f', 1)
              .arg(co / cb, 0, 'f', 2));
    print(u"load after: "_s + bench::loadAverage());
    return 0;
}
