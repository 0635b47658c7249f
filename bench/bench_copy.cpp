// Times copying every customer file of group 1 to an empty group 2, as "fcx" does after the questions
// (one transaction over both files, a new identifier per copy, field for field), beside the bare library
// doing the same work: SQLCipher's C API in this process with the same keys, both files attached on one
// connection in exclusive locking mode, one INSERT … SELECT of the same rows in the same order with new
// identifiers of the same form. The sqlcipher shell running that INSERT … SELECT is timed too; its
// figure includes starting the process and deriving both keys, which a shell run that only opens the two
// files shows apart (net = copy − open).
//
//   bench_copy DATAFOLDER [runs (default 5)]
//
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers is the goal's case). Every run
// works on fresh scratch copies of group 1's file and of an empty group file, so the data stays as it was.
// The first run of each side is the cold figure; the median is over all runs.
#include "benchsupport.h"
#include "platform/clock.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/recordids.h"
#include "storage/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace storage;
using bench::print;

namespace {

// The identifier of this second as a number, the first a bulk copy takes when the target is empty.
QString recordIdOfNowNumber()
{
    return QString::number(recordIdOfNow().toLongLong());
}

QByteArray rawKeyOf(storage::DataFolder &store, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = f.read(keys::saltSize);
    return "x'" + keys::fileKey(store.password.toUtf8(), salt).toHex() + salt.toHex() + "'";
}

bool rawExec(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        print(u"raw: "_s + QString::fromUtf8(message));
    sqlite3_free(message);
    return ok;
}

// The columns of TblCst, quoted, in stored order.
QStringList columns()
{
    QStringList names;
    for (const Field &f : tblCst().fields)
        names.append(u'"' + f.name + u'"');
    return names;
}

// INSERT … SELECT of every row, by identifier, each with a new twelve-digit identifier counted up from
// the one of this second.
QString copyStatement(const QString &targetSchema)
{
    QStringList values = columns();
    // The generated file holds its rows in identifier order, so the row numbers count them in that order
    // (the library has no window functions).
    values[0] = u"printf('%012lld', "_s + recordIdOfNowNumber() + u" + rowid - 1)"_s;
    return u"INSERT INTO "_s + targetSchema + u".\"TblCst\" ("_s + columns().join(u", "_s) + u") SELECT "_s
           + values.join(u", "_s) + u" FROM main.\"TblCst\" ORDER BY \"qIdu\";"_s;
}

struct Scratch
{
    QString source;
    QString target;
};

bool freshCopies(const QString &sourceTemplate, const QString &targetTemplate, const Scratch &scratch)
{
    QFile::remove(scratch.source);
    QFile::remove(scratch.target);
    QFile::remove(scratch.source + u"-journal"_s);
    QFile::remove(scratch.target + u"-journal"_s);
    return QFile::copy(sourceTemplate, scratch.source) && QFile::copy(targetTemplate, scratch.target);
}

double ours(storage::DataFolder &store, const CustomerSelection &selection, int &copied)
{
    CustomerSelection written;
    QElapsedTimer t;
    t.start();
    const bool ok = transferCustomerFiles(store, Transfer::Copy, 1, 2, selection, written).ok();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    copied = ok ? int(written.size()) : -1;
    return ms;
}

double bare(storage::DataFolder &store, const Scratch &scratch, int &copied)
{
    const QByteArray sourceKey = rawKeyOf(store, scratch.source);
    const QByteArray targetKey = rawKeyOf(store, scratch.target);
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    bool ok =
        sqlite3_open_v2(QFile::encodeName(scratch.source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_key(db, sourceKey.constData(), int(sourceKey.size())) == SQLITE_OK
        && rawExec(db, u"PRAGMA locking_mode = EXCLUSIVE"_s)
        && rawExec(db, u"ATTACH DATABASE '"_s + scratch.target + u"' AS other KEY \""_s + QString::fromLatin1(targetKey)
                           + u"\""_s)
        && rawExec(db, u"BEGIN IMMEDIATE"_s) && rawExec(db, copyStatement(u"other"_s));
    copied = ok ? sqlite3_changes(db) : -1;
    ok = ok && rawExec(db, u"COMMIT"_s);
    sqlite3_close(db);
    if (!ok)
        copied = -1;
    return double(t.nsecsElapsed()) / 1e6;
}

double shell(storage::DataFolder &store, const QString &program, const Scratch &scratch, bool copy)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, {scratch.source});
    const QString key = store.password;
    QString script = u"PRAGMA key = '"_s + key + u"';\nATTACH DATABASE '"_s + scratch.target + u"' AS other KEY '"_s
                     + key + u"';\n"_s;
    script += copy ? u"BEGIN IMMEDIATE;\n"_s + copyStatement(u"other"_s) + u"\nCOMMIT;\n"_s
                   : u"SELECT count(*) FROM main.TblCst; SELECT count(*) FROM other.TblCst;\n"_s;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0 || !p.readAllStandardError().isEmpty())
        return -1;
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the benchmark works on
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        print(u"usage: bench_copy DATAFOLDER [runs]"_s);
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const QString data = QDir(args[1]).absolutePath() + u'/';
    QTemporaryDir scratchDir;
    store.dataFolder = data;
    store.programFolder = data;
    store.setConfigurationDefaults();
    const QString sourceTemplate = store.databasePath(1);
    const QString targetTemplate = scratchDir.filePath(u"empty.mdb"_s);
    if (!createGroupDatabase({targetTemplate, store.password})) {
        print(u"cannot make an empty group file"_s);
        return 1;
    }
    QList<CustomerListEntry> entries;
    if (!loadCustomerList(store, 1, {}, entries)) {
        print(u"cannot read group 1 of "_s + data);
        return 1;
    }
    CustomerSelection selection;
    for (int i = 0; i < entries.size(); ++i)
        selection.append({i + 1, entries.at(i).id});
    store.dataFolder = scratchDir.path() + u'/';
    const Scratch scratch{store.databasePath(1), store.databasePath(2)};
    const QString shellProgram = QStandardPaths::findExecutable(u"sqlcipher"_s);

    print(u"bench_copy: %1 customer files of group 1 to an empty group, %2 runs, load %3"_s.arg(selection.size())
              .arg(runs)
              .arg(bench::loadAverage()));
    QList<double> oursMs, bareMs, shellMs, shellOpenMs;
    for (int run = 0; run < runs; ++run) {
        int copiedOurs = 0, copiedBare = 0;
        if (!freshCopies(sourceTemplate, targetTemplate, scratch))
            return 1;
        oursMs.append(ours(store, selection, copiedOurs));
        if (!freshCopies(sourceTemplate, targetTemplate, scratch))
            return 1;
        bareMs.append(bare(store, scratch, copiedBare));
        if (copiedOurs != selection.size() || copiedBare != selection.size()) {
            print(u"copied %1 (ours) and %2 (bare) of %3"_s.arg(copiedOurs).arg(copiedBare).arg(selection.size()));
            return 1;
        }
        QString line = u"run %1: ours %2 ms  bare %3 ms"_s.arg(run + 1)
                           .arg(oursMs.last(), 0, 'f', 1)
                           .arg(bareMs.last(), 0, 'f', 1);
        if (!shellProgram.isEmpty()) {
            if (!freshCopies(sourceTemplate, targetTemplate, scratch))
                return 1;
            shellMs.append(shell(store, shellProgram, scratch, true));
            shellOpenMs.append(shell(store, shellProgram, scratch, false));
            line +=
                u"  shell %1 ms (open only %2 ms)"_s.arg(shellMs.last(), 0, 'f', 1).arg(shellOpenMs.last(), 0, 'f', 1);
        }
        print(line);
    }
    const double o = bench::median(oursMs);
    const double b = bench::median(bareMs);
    print(u"cold (run 1): ours %1 ms  bare %2 ms  ratio %3"_s.arg(oursMs[0], 0, 'f', 1)
              .arg(bareMs[0], 0, 'f', 1)
              .arg(oursMs[0] / bareMs[0], 0, 'f', 2));
    print(u"median: ours %1 ms  bare library %2 ms  ratio %3"_s.arg(o, 0, 'f', 1)
              .arg(b, 0, 'f', 1)
              .arg(o / b, 0, 'f', 2));
    if (!shellMs.isEmpty()) {
        const double s = bench::median(shellMs);
        const double net = s - bench::median(shellOpenMs);
        print(u"median: sqlcipher shell %1 ms (net of start and keys %2 ms)  ratio ours/shell %3, ours/net %4"_s
                  .arg(s, 0, 'f', 1)
                  .arg(net, 0, 'f', 1)
                  .arg(o / s, 0, 'f', 2)
                  .arg(net > 0 ? o / net : 0, 0, 'f', 2));
    }
    print(u"load after: "_s + bench::loadAverage());
    return 0;
}
