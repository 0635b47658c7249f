// Times the two operations that rewrite many customer records at once, each beside the bare library doing
// the same UPDATEs of the same columns in one transaction in this process (SQLCipher's C API, the same keys,
// the same files):
//
// - the item move of class 1 (strings 1 and 2, numbers 1 and 2, dates 1 and 2, checks 1 and 2 exchanged)
//   over every record of every group of the class: ours is moveItems; the bare side opens the common file,
//   attaches the ten group files, exchanges the headings in TblHed and, for every record, reads the typed
//   items and the list line, makes the same new cell texts, list line and packed texts, and UPDATEs them;
// - a bulk change of every row of group 1 (each row's cells as its list line shows them): ours is
//   writeBulkChange; the bare side reads each record's stored list line, update date and history rows by
//   its identifier, makes the typed values, packed texts and list line from the cells, and UPDATEs them.
//
//   bench_itemmove [--evict] DATAFOLDER [runs (default 3)] [groups of class 1 (default 10)]
//
// --evict also drops the folder's files from the page cache before each side: every side reads them from
// the disk (cold); without it they stay in the page cache from the side before (warm).
//
// With fewer groups of class 1 the later groups are class 2 for the run (stored so, since the move checks
// the stored classes, and given back at the end): the move leaves them alone on both sides.
//
// DATAFOLDER comes from bench_generate (10 groups of 20,000 customers for the goal's case; every group is of
// class 1). The runs change the data back and forth (an exchange done twice is none), so the folder stays
// usable. The two sides take turns in going first from one run to the next, and before each side the files
// are written out (untimed), so that no side pays for the writing back of the pages the side before it
// changed. The peak memory of the process is printed after the item moves.
#include "benchsupport.h"
#include "platform/clock.h"
#include "storage/bulkchange.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/itemmove.h"
#include "storage/keyderivation.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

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

bool rawExec(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        print(u"raw: "_s + QString::fromUtf8(message));
    // After a success the message is still null, and sqlite3_free accepts that, so both outcomes
    // share this line.
    sqlite3_free(message);
    return ok;
}

// Column names carry a two-digit number counted from 1: numbered("qStr", 1) gives qStr01 and
// numbered("qStr", 36) gives qStr36.
std::string numbered(const char *stem, int n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02d", stem, n);
    return buf;
}

sqlite3 *openRaw(storage::DataFolder &store, const QString &path)
{
    const QByteArray key = rawKeyOf(store, path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK
        || !rawExec(db, "PRAGMA locking_mode = EXCLUSIVE")) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string text(sqlite3_stmt *s, int col)
{
    // sqlite3_column_text comes before sqlite3_column_bytes, so the byte count belongs to the
    // UTF-8 form just fetched. A NULL column becomes an empty string.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, col))) : std::string();
}

// The cells 73..75 of a list line (after the 72nd TAB), without the line end.
std::string tailCells(const std::string &line)
{
    // Each round steps past one TAB, so after 72 rounds `from` stands at the start of cell 73. A
    // line with fewer TABs yields two TABs, which is three empty cells, and the rebuilt line still
    // has 75.
    size_t from = 0;
    for (int tabs = 0; tabs < 72; ++tabs) {
        const size_t pos = line.find('\t', from);
        if (pos == std::string::npos)
            return "\t\t";
        from = pos + 1;
    }
    std::string tail = line.substr(from);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r'))
        tail.pop_back();
    return tail;
}

// Zero shows as an empty cell. Other values get up to 15 significant digits without padding or
// thousands separators, so 1500.50 becomes "1500.5".
std::string plainNumber(double v)
{
    if (v == 0)
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string dateText(long v)
{
    // Dates are whole numbers in the form yyyymmdd: 20261201 splits into 20261201 / 10000 = 2026,
    // 202612 % 100 = 12 and 20261201 % 100 = 1, giving "2026/12/01". Zero and anything outside the
    // two bounds become an empty cell.
    if (v < 19000101 || v > 20991231)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04ld/%02ld/%02ld", v / 10000, v / 100 % 100, v % 100);
    return buf;
}

// The exchange of the first two slots of every kind.
constexpr int swapped(int i)
{
    // Slots count from 0 here, while the column names and ItemMove count from 1. The function is
    // its own inverse, so it serves equally as "where does this slot go" and "where did it come
    // from".
    return i == 0 ? 1 : i == 1 ? 0 : i;
}

double bareItemMove(storage::DataFolder &store, int groups, int &rewritten)
{
    rewritten = 0;
    QElapsedTimer t;
    t.start();
    sqlite3 *db = openRaw(store, store.databasePath(0));
    bool ok = db != nullptr;
    for (int group = 1; ok && group <= kGroups; ++group) {
        const QString path = store.databasePath(group);
        ok = rawExec(db, std::string("ATTACH DATABASE '") + path.toStdString() + "' AS g" + std::to_string(group)
                             + " KEY \"" + rawKeyOf(store, path).toStdString() + "\"");
    }
    ok = ok && rawExec(db, "BEGIN IMMEDIATE");
    std::string hed = "UPDATE main.TblHed SET ";
    for (const char *stem : {"qHedStr", "qHedNum", "qHedDte", "qHedChk", "bImeStr", "bCmaNum", "lKtaNum"})
        hed +=
            numbered(stem, 1) + " = " + numbered(stem, 2) + ", " + numbered(stem, 2) + " = " + numbered(stem, 1) + ", ";
    hed.resize(hed.size() - 2);
    ok = ok && rawExec(db, hed + " WHERE qIdu = '000000000001' AND lCla = 1");

    std::string select = "SELECT qIdu, qClpAas";
    std::string update = "SET qClpAas = ?1";
    int param = 2;
    const std::pair<const char *, int> kinds[] = {{"qStr", 36}, {"dNum", 12}, {"lDte", 12}, {"iChk", 12}};
    for (const auto &[stem, count] : kinds)
        for (int n = 1; n <= count; ++n) {
            select += ", ";
            select += numbered(stem, n);
            update += std::string(", ") + numbered(stem, n) + " = ?" + std::to_string(param++);
        }
    for (const char *packed : {"qClpAabStr", "qClpAabNum", "qClpAabDte", "qClpAabChk"})
        update += std::string(", ") + packed + " = ?" + std::to_string(param++);
    update += std::string(" WHERE qIdu = ?") + std::to_string(param);
    for (int group = 1; ok && group <= groups; ++group) {
        const std::string schema = std::string("g") + std::to_string(group);
        sqlite3_stmt *read = nullptr;
        sqlite3_stmt *write = nullptr;
        ok = sqlite3_prepare_v2(db, (select + " FROM " + schema + ".TblCst ORDER BY qIdu").c_str(), -1, &read, nullptr)
                 == SQLITE_OK
             && sqlite3_prepare_v2(db, ("UPDATE " + schema + ".TblCst " + update).c_str(), -1, &write, nullptr)
                    == SQLITE_OK;
        while (ok && sqlite3_step(read) == SQLITE_ROW) {
            std::vector<std::string> cells(72);
            std::string packed[4];
            int p = 2;
            sqlite3_reset(write);
            for (int i = 0; i < 36; ++i) {
                const int from = 2 + swapped(i);
                cells[size_t(i)] = text(read, from);
                sqlite3_bind_text(write, p++, cells[size_t(i)].c_str(), int(cells[size_t(i)].size()), SQLITE_TRANSIENT);
            }
            for (int i = 0; i < 12; ++i) {
                const double v = sqlite3_column_double(read, 38 + swapped(i));
                cells[size_t(36 + i)] = plainNumber(v);
                sqlite3_bind_double(write, p++, v);
            }
            for (int i = 0; i < 12; ++i) {
                const long v = long(sqlite3_column_int64(read, 50 + swapped(i)));
                cells[size_t(48 + i)] = dateText(v);
                sqlite3_bind_int64(write, p++, v);
            }
            for (int i = 0; i < 12; ++i) {
                const long v = long(sqlite3_column_int64(read, 62 + swapped(i)));
                cells[size_t(60 + i)].assign(1, v ? '1' : '0');
                sqlite3_bind_int64(write, p++, v);
            }
            std::string line;
            for (int i = 0; i < 72; ++i) {
                line += cells[size_t(i)];
                line += '\t';
                const int kind = i < 36 ? 0 : i < 48 ? 1 : i < 60 ? 2 : 3;
                packed[kind] += cells[size_t(i)];
                packed[kind] += "\r\n";
            }
            line += tailCells(text(read, 1));
            line += "\r\n";
            sqlite3_bind_text(write, 1, line.c_str(), int(line.size()), SQLITE_TRANSIENT);
            for (int k = 0; k < 4; ++k)
                sqlite3_bind_text(write, p++, packed[k].c_str(), int(packed[k].size()), SQLITE_TRANSIENT);
            const std::string id = text(read, 0);
            sqlite3_bind_text(write, p, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(write) == SQLITE_DONE;
            ++rewritten;
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    }
    ok = ok && rawExec(db, "COMMIT");
    sqlite3_close(db);
    if (!ok)
        rewritten = -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// A number cell's value as the bare side reads it: the digits, sign and point, thousands separators dropped.
double numberOf(const std::string &cell)
{
    // "1,234.5" becomes "1234.5" and then 1234.5; an empty cell counts as 0, the reverse of
    // plainNumber.
    std::string plain;
    for (char c : cell)
        if (c != ',')
            plain += c;
    return plain.empty() ? 0 : std::strtod(plain.c_str(), nullptr);
}

long dateOf(const std::string &cell)
{
    // All three parts must be read, otherwise the result is 0: "2026/12/01" gives 20260000 + 1200
    // + 1 = 20261201, an empty cell 0.
    int y = 0, m = 0, d = 0;
    return std::sscanf(cell.c_str(), "%d/%d/%d", &y, &m, &d) == 3 ? long(y) * 10000 + m * 100 + d : 0;
}

double bareBulkChange(storage::DataFolder &store, const QList<BulkChangeRow> &rows, int &written)
{
    written = 0;
    QElapsedTimer t;
    t.start();
    sqlite3 *db = openRaw(store, store.databasePath(1));
    bool ok = db != nullptr && rawExec(db, "BEGIN IMMEDIATE");
    std::string update = "UPDATE TblCst SET qClpAas = ?1";
    int param = 2;
    const std::pair<const char *, int> kinds[] = {{"qStr", 36}, {"dNum", 12}, {"lDte", 12}, {"iChk", 12}};
    for (const auto &[stem, count] : kinds)
        for (int n = 1; n <= count; ++n)
            update += std::string(", ") + numbered(stem, n) + " = ?" + std::to_string(param++);
    for (const char *packed : {"qClpAabStr", "qClpAabNum", "qClpAabDte", "qClpAabChk", "lDteUpd"})
        update += std::string(", ") + packed + " = ?" + std::to_string(param++);
    update += std::string(" WHERE qIdu = ?") + std::to_string(param);
    sqlite3_stmt *read = nullptr;
    sqlite3_stmt *write = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db, "SELECT qClpAas, lDteUpd, lAahRowS FROM TblCst WHERE qIdu = ?1", -1, &read, nullptr)
                == SQLITE_OK
         && sqlite3_prepare_v2(db, update.c_str(), -1, &write, nullptr) == SQLITE_OK;
    const std::string today = "2026/12/01";
    for (const BulkChangeRow &r : rows) {
        if (!ok)
            break;
        const std::string id = r.id.toStdString();
        sqlite3_reset(read);
        sqlite3_bind_text(read, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(read) != SQLITE_ROW)
            continue;
        const std::string tail = tailCells(text(read, 0));
        const std::string historyRows = std::to_string(sqlite3_column_int64(read, 2));
        sqlite3_reset(write);
        std::string line, packed[4];
        int p = 2;
        for (int i = 0; i < 72; ++i) {
            const std::string cell = r.cells[i].toStdString();
            line += cell;
            line += '\t';
            const int kind = i < 36 ? 0 : i < 48 ? 1 : i < 60 ? 2 : 3;
            packed[kind] += cell;
            packed[kind] += "\r\n";
            switch (kind) {
            case 0:
                sqlite3_bind_text(write, p++, cell.c_str(), int(cell.size()), SQLITE_TRANSIENT);
                break;
            case 1:
                sqlite3_bind_double(write, p++, numberOf(cell));
                break;
            case 2:
                sqlite3_bind_int64(write, p++, dateOf(cell));
                break;
            default:
                sqlite3_bind_int64(write, p++, cell == "1" ? 1 : 0);
                break;
            }
        }
        line += today;
        line += '\t';
        line += historyRows;
        line += '\t';
        line.append(tail, tail.rfind('\t') + 1);
        line += "\r\n";
        sqlite3_bind_text(write, 1, line.c_str(), int(line.size()), SQLITE_TRANSIENT);
        for (int k = 0; k < 4; ++k)
            sqlite3_bind_text(write, p++, packed[k].c_str(), int(packed[k].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, p++, 20261201);
        sqlite3_bind_text(write, p, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(write) == SQLITE_DONE;
        ++written;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    ok = ok && rawExec(db, "COMMIT");
    sqlite3_close(db);
    if (!ok)
        written = -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// VmHWM is the highest resident memory Linux has recorded for the process. It never falls, so the
// figure covers everything done so far, by both sides. Where /proc is missing the result is "?".
QString peakMemory()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return u"?"_s;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return u"?"_s;
}

void report(const QString &what, const QList<double> &oursMs, const QList<double> &bareMs)
{
    const double o = bench::median(oursMs);
    const double b = bench::median(bareMs);
    print(u"%1 first run of the process: ours %2 ms  bare %3 ms  ratio %4"_s.arg(what)
              .arg(oursMs[0], 0, 'f', 0)
              .arg(bareMs[0], 0, 'f', 0)
              .arg(oursMs[0] / bareMs[0], 0, 'f', 2));
    print(u"%1 median: ours %2 ms  bare library %3 ms  ratio %4"_s.arg(what)
              .arg(o, 0, 'f', 0)
              .arg(b, 0, 'f', 0)
              .arg(o / b, 0, 'f', 2));
    // The two sides of one run ran one after the other under the same load: their ratio drifts less with
    // the machine's other work than the two medians do.
    QList<double> ratios;
    for (qsizetype i = 0; i < oursMs.size() && i < bareMs.size(); ++i)
        ratios << oursMs[i] / bareMs[i];
    QStringList each;
    for (double r : ratios)
        each << QString::number(r, 'f', 2);
    print(u"%1 ratio within each run: %2; median %3"_s.arg(what, each.join(u", "_s)).arg(bench::median(ratios), 0, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool evict = args.removeAll(u"--evict"_s) > 0;
    if (args.size() < 2) {
        print(u"usage: bench_itemmove [--evict] DATAFOLDER [runs] [groups]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    const int groups = args.size() > 3 ? std::clamp(args[3].toInt(), 1, int(kGroups)) : int(kGroups);
    const QString data = QDir(args[1]).absolutePath() + u'/';
    store.dataFolder = data;
    store.programFolder = data;
    store.setConfigurationDefaults();
    bench::answerQuestionsByGivingUp(u"question: "_s);
    if (!loadStorageAtStartup(store)) {
        print(u"cannot load "_s + data);
        return 1;
    }
    platform::testing::setNow(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    // The item move checks the groups' classes as stored, so the later groups are stored as class 2 for
    // the run and get their classes back at the end, also when a side fails.
    struct StoredClasses
    {
        DataFolder &store;
        std::array<int, kGroups> before{};
        bool changed = false;
        ~StoredClasses()
        {
            if (!changed)
                return;
            for (int group = 1; group <= kGroups; ++group)
                store.config.groups[size_t(group - 1)].classNumber = before[size_t(group - 1)];
            if (!saveGroups(store))
                print(u"the groups' classes could not be stored back"_s);
        }
    } classes{store};
    for (int group = 1; group <= kGroups; ++group) {
        int &classNumber = store.config.groups[size_t(group - 1)].classNumber;
        classes.before[size_t(group - 1)] = classNumber;
        classes.changed |= classNumber != (group <= groups ? 1 : 2);
        classNumber = group <= groups ? 1 : 2;
    }
    if (classes.changed && !saveGroups(store)) {
        print(u"cannot store the groups' classes"_s);
        return 1;
    }
    qint64 records = 0;
    for (int group = 1; group <= kGroups; ++group) {
        QList<CustomerListEntry> entries;
        if (store.config.group(group).classNumber == 1 && loadCustomerList(store, group, {}, entries))
            records += entries.size();
    }
    ItemMove move = ItemMove::identity();
    for (ItemKind kind : {ItemKind::String, ItemKind::Number, ItemKind::Date, ItemKind::Check}) {
        move.setFormerSlot(kind, 1, 2);
        move.setFormerSlot(kind, 2, 1);
    }
    print(u"bench_itemmove: item move over %1 records of class 1, %2 runs, %3, load %4"_s.arg(records)
              .arg(runs)
              .arg(evict ? u"every side's files read from the disk (cold)"_s : u"the files in the page cache (warm)"_s)
              .arg(bench::loadAverage()));
    QList<double> oursMs, bareMs;
    for (int run = 0; run < runs; ++run) {
        // The sides take turns in going first: the one that follows finds the pages the other just wrote.
        for (const bool ours : {run % 2 == 0, run % 2 != 0}) {
            bench::flushFiles(data, evict);
            if (ours) {
                QElapsedTimer t;
                t.start();
                if (const Result moved = moveItems(store, 1, move); !moved) {
                    print(u"ours failed: "_s + moved.error());
                    return 1;
                }
                oursMs.append(double(t.nsecsElapsed()) / 1e6);
            } else {
                int rewritten = 0;
                bareMs.append(bareItemMove(store, groups, rewritten));
                if (rewritten != records) {
                    print(u"bare rewrote %1 of %2"_s.arg(rewritten).arg(records));
                    return 1;
                }
            }
            // The definitions in memory follow the file, as the program's do after a move.
            applyItemMove(store.config.items[0], move);
        }
        print(u"run %1: ours %2 ms  bare %3 ms"_s.arg(run + 1)
                  .arg(oursMs.last(), 0, 'f', 0)
                  .arg(bareMs.last(), 0, 'f', 0));
    }
    report(u"item move"_s, oursMs, bareMs);
    print(u"peak memory of the process after the item moves: "_s + peakMemory());

    QList<CustomerListEntry> entries;
    if (!loadCustomerList(store, 1, {}, entries)) {
        print(u"cannot read group 1"_s);
        return 1;
    }
    QList<BulkChangeRow> rows;
    for (int i = 0; i < entries.size(); ++i)
        rows.append(
            {i + 1, entries[i].id, splitClip(entries[i].listLine, ClipForm::Row, kListLineCells).cells.mid(0, 72)});
    print(
        u"bulk change of %1 rows of group 1, %2 runs, load %3"_s.arg(rows.size()).arg(runs).arg(bench::loadAverage()));
    oursMs.clear();
    bareMs.clear();
    for (int run = 0; run < runs; ++run) {
        for (const bool ours : {run % 2 == 0, run % 2 != 0}) {
            bench::flushFiles(data, evict);
            if (ours) {
                QList<BulkWrittenRow> written;
                QElapsedTimer t;
                t.start();
                QString error;
                if (writeBulkChange(store, 1, rows, true, written, nullptr, {}, &error) != BulkChangeResult::Written
                    || written.size() != rows.size()) {
                    print(u"ours failed: "_s + error);
                    return 1;
                }
                oursMs.append(double(t.nsecsElapsed()) / 1e6);
                continue;
            }
            int bareWritten = 0;
            bareMs.append(bareBulkChange(store, rows, bareWritten));
            if (bareWritten != rows.size()) {
                print(u"bare wrote %1 of %2"_s.arg(bareWritten).arg(rows.size()));
                return 1;
            }
        }
        print(u"run %1: ours %2 ms  bare %3 ms"_s.arg(run + 1)
                  .arg(oursMs.last(), 0, 'f', 0)
                  .arg(bareMs.last(), 0, 'f', 0));
    }
    report(u"bulk change"_s, oursMs, bareMs);
    print(u"load after: "_s + bench::loadAverage());
    return 0;
}
