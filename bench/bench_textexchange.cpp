// Times the text export and import of customer files.
//
// Export: the list lines of group 1 (every item selected, comma, double quotes, code page 932) as "io2"
// writes them, beside a bare loop that splits the same list lines, joins the same cells with the same
// delimiters and writes the same CP932 bytes to a file.
//
// Import: that file read and stored as new customer files in an empty group, as "io1" does after its
// questions, beside the sqlcipher shell importing the same file with ".import" into a bare table of 72
// columns and copying those rows with one INSERT … SELECT into TblCst of an empty group file (the shell's
// figure includes starting the process and deriving the key).
//
//   bench_textexchange DATAFOLDER [runs (default 5)]
//
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers is the goal's case). Every run works
// on a fresh copy of an empty group file. The first run is the cold figure; the median is over all runs.
#include "benchsupport.h"
#include "exchange/textfile.h"
#include "exchange/textimport.h"
#include "storage/cp932.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/recordids.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

double bareExport(const QList<CustomerListEntry> &entries, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    for (const CustomerListEntry &e : entries) {
        const QStringList cells = e.listLine.split(u'\t').mid(0, kBasicItems);
        QString line = u"\""_s + cells.join(u"\",\""_s) + u"\"\r\n"_s;
        f.write(cp932::encode(line));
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

// The shell: .import into a bare table, then one INSERT … SELECT into TblCst with identifiers of the
// current second counted up.
double shellImport(storage::DataFolder &store, const QString &program, const QString &target, const QString &file,
                   int &added)
{
    QStringList columns, values;
    for (int i = 1; i <= kBasicItems; ++i)
        columns.append(u"c%1"_s.arg(i));
    // The same stored columns as an import writes: the typed items, the four packed item columns, the list
    // line and the update date (the shell does not convert numbers and dates into their cell forms).
    QStringList targets{u"qIdu"_s}, sources{u"printf('%012lld', "_s + recordIdOfNow() + u" + rowid - 1)"_s};
    const auto packed = [](int first, int count, const QString &separator, const QString &end) {
        QStringList parts;
        for (int i = first; i < first + count; ++i)
            parts.append(u"c%1"_s.arg(i));
        return parts.join(u" || "_s + separator + u" || "_s) + u" || "_s + end;
    };
    const QString crlf = u"char(13, 10)"_s;
    for (int i = 1; i <= kStringItems; ++i) {
        targets.append(u"qStr%1"_s.arg(i, 2, 10, QChar(u'0')));
        sources.append(u"c%1"_s.arg(i));
    }
    for (int i = 1; i <= kNumberItems; ++i) {
        targets.append(u"dNum%1"_s.arg(i, 2, 10, QChar(u'0')));
        sources.append(u"CAST(c%1 AS REAL)"_s.arg(kStringItems + i));
        targets.append(u"lDte%1"_s.arg(i, 2, 10, QChar(u'0')));
        sources.append(u"CAST(replace(c%1, '/', '') AS INTEGER)"_s.arg(kStringItems + kNumberItems + i));
        targets.append(u"iChk%1"_s.arg(i, 2, 10, QChar(u'0')));
        sources.append(u"CAST(c%1 AS INTEGER)"_s.arg(kStringItems + kNumberItems + kDateItems + i));
    }
    targets << u"qClpAabStr"_s << u"qClpAabNum"_s << u"qClpAabDte"_s << u"qClpAabChk"_s << u"qClpAas"_s << u"lDteUpd"_s;
    sources << packed(1, kStringItems, crlf, crlf) << packed(kStringItems + 1, kNumberItems, crlf, crlf)
            << packed(kStringItems + kNumberItems + 1, kDateItems, crlf, crlf)
            << packed(kStringItems + kNumberItems + kDateItems + 1, kCheckItems, crlf, crlf)
            << packed(1, kBasicItems, u"char(9)"_s, u"'2026/12/15' || char(9) || '0' || char(9) || '0' || "_s + crlf)
            << QString::number(storedToday());
    const QString script = u"PRAGMA key = '"_s + store.password + u"';\n"_s + u"CREATE TEMP TABLE t("_s
                           + columns.join(u", "_s) + u");\n.mode csv\n.import '"_s + file + u"' t\n"_s
                           + u"BEGIN IMMEDIATE;\nINSERT INTO TblCst ("_s + targets.join(u", "_s) + u") SELECT "_s
                           + sources.join(u", "_s) + u" FROM t;\nCOMMIT;\nSELECT count(*) FROM TblCst;\n"_s;
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, {target});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const double ms = msSince(t);
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() != 0 || !err.isEmpty()) {
        print(u"shell: "_s + QString::fromUtf8(err));
        return -1;
    }
    added = p.readAllStandardOutput().trimmed().toInt();
    return ms;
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
    const QString shellProgram = QStandardPaths::findExecutable(u"sqlcipher"_s);

    print(u"bench_textexchange: %1 list lines of group 1, %2 runs, load %3"_s.arg(entries.size())
              .arg(runs)
              .arg(bench::loadAverage()));
    QList<double> exportOurs, exportBare, importOurs, importShell, importOursCpu, importShellCpu;
    for (int run = 0; run < runs; ++run) {
        exportOurs.append(oursExport(store, entries, ourFile));
        exportBare.append(bareExport(entries, bareFile));
        QFile::remove(target);
        if (!QFile::copy(emptyGroup, target))
            return 1;
        int addedOurs = 0, addedShell = 0;
        const double cpu0 = cpuMs(RUSAGE_SELF);
        importOurs.append(oursImport(store, ourFile, addedOurs));
        importOursCpu.append(cpuMs(RUSAGE_SELF) - cpu0);
        QString line = u"run %1: export ours %2 ms  bare %3 ms;  import ours %4 ms (%5 rows)"_s.arg(run + 1)
                           .arg(exportOurs.last(), 0, 'f', 1)
                           .arg(exportBare.last(), 0, 'f', 1)
                           .arg(importOurs.last(), 0, 'f', 1)
                           .arg(addedOurs);
        if (!shellProgram.isEmpty()) {
            QFile::remove(target);
            if (!QFile::copy(emptyGroup, target))
                return 1;
            const double child0 = cpuMs(RUSAGE_CHILDREN);
            importShell.append(shellImport(store, shellProgram, target, ourFile, addedShell));
            importShellCpu.append(cpuMs(RUSAGE_CHILDREN) - child0);
            line +=
                u"  shell %1 ms (%2 rows);  processor time ours %3 ms  shell %4 ms"_s.arg(importShell.last(), 0, 'f', 1)
                    .arg(addedShell)
                    .arg(importOursCpu.last(), 0, 'f', 1)
                    .arg(importShellCpu.last(), 0, 'f', 1);
        }
        print(line);
        if (addedOurs != entries.size() || (!shellProgram.isEmpty() && addedShell != entries.size())) {
            print(u"row counts differ"_s);
            return 1;
        }
    }
    const double eo = bench::median(exportOurs), eb = bench::median(exportBare);
    print(u"export median: ours %1 ms  bare %2 ms  ratio %3 (cold %4)"_s.arg(eo, 0, 'f', 1)
              .arg(eb, 0, 'f', 1)
              .arg(eo / eb, 0, 'f', 2)
              .arg(exportOurs[0] / exportBare[0], 0, 'f', 2));
    if (!importShell.isEmpty()) {
        const double io = bench::median(importOurs), is = bench::median(importShell);
        print(u"import median: ours %1 ms  shell %2 ms  ratio %3 (cold %4)"_s.arg(io, 0, 'f', 1)
                  .arg(is, 0, 'f', 1)
                  .arg(io / is, 0, 'f', 2)
                  .arg(importOurs[0] / importShell[0], 0, 'f', 2));
        const double co = bench::median(importOursCpu), cs = bench::median(importShellCpu);
        print(u"import median processor time: ours %1 ms  shell %2 ms  ratio %3"_s.arg(co, 0, 'f', 1)
                  .arg(cs, 0, 'f', 1)
                  .arg(co / cs, 0, 'f', 2));
    }
    print(u"load after: "_s + bench::loadAverage());
    return 0;
}
