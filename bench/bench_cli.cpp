// bench_cli DATAFOLDER [group] [scratch group] [runs] [slot]: kuramasu-cli's export, import and print as
// processes beside the same library calls in this process, each side starting from a new DataFolder as a
// process must.
//
// export: group `group` (default 1) as Shift_JIS text with every item, to a file. import: that file into
// the scratch group (default 10), whose database file is deleted before every run of either side so that
// both make it anew and store the same lines. print: the group's customers with layout `slot` (default 3, the
// A4 labels; 20,000 customers reach the page limit of 500 sheets) to a PDF file. The sides take turns in going first; the figures are medians.
// The library side keeps the keys it derived in earlier runs (the engine remembers them per process), the
// process side derives them every time: its cold figure is the one a script meets.
#include "benchsupport.h"

#include "exchange/textfile.h"
#include "storage/customerfiles.h"
#include "storage/keyderivation.h"
#include "usecases/conditions.h"
#include "usecases/customerexchange.h"
#include "usecases/customerprint.h"
#include "usecases/folderaccess.h"
#include "print/pdfengine.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The times of one command on both sides, run by run.
struct Sides
{
    QList<double> cli, own, fresh; // fresh: the library deriving the file keys anew, as a new process must
    double cliCold = 0, ownCold = 0;
};

// One run of both sides, the side that goes first taking turns from run to run; with `anew`, the library
// side once more after it has forgotten the file keys.
void timeRun(int run, Sides &sides, const std::function<double()> &cliSide, const std::function<double()> &ownSide,
             bool anew)
{
    double c = 0, o = 0;
    if (run % 2 == 0) {
        c = cliSide();
        o = ownSide();
    } else {
        o = ownSide();
        c = cliSide();
    }
    if (run == 0) {
        sides.cliCold = c;
        sides.ownCold = o;
    }
    sides.cli.append(c);
    sides.own.append(o);
    if (anew) {
        storage::keys::testing::forgetKeys();
        sides.fresh.append(ownSide());
    }
}

bool runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(KURAMASU_CLI), arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

bool exportInProcess(const QString &folder, int group, const QString &file)
{
    storage::DataFolder data;
    if (!usecases::openDataFolder(folder, {}, std::nullopt, data, group))
        return false;
    QList<storage::CustomerListEntry> customers;
    if (!usecases::customersOfGroup(data, group, {}, customers))
        return false;
    exchange::TextExchangeOptions options;
    const QList<QStringList> rows = usecases::customerExportLines(customers, 1, int(customers.size()), options.items,
                                                                  data.config.itemsOfGroup(group));
    return exchange::writeDelimitedFile(file, usecases::delimitedFormatOf(options), rows);
}

bool importInProcess(const QString &folder, int group, const QString &file)
{
    storage::DataFolder data;
    if (!usecases::openDataFolder(folder, {}, std::nullopt, data, group))
        return false;
    exchange::TextExchangeOptions options;
    options.fileName = file;
    return usecases::importCustomerText(data, group, options, false).outcome
           == usecases::CustomerTextImport::Imported;
}

bool printInProcess(const QString &folder, int group, int slot, const QString &file)
{
    storage::DataFolder data;
    if (!usecases::openDataFolder(folder, {}, std::nullopt, data, group))
        return false;
    usecases::PrintRequest request;
    request.group = group;
    request.choice.slot = slot;
    print::PdfEngine engine(file);
    return usecases::printCustomers(data, request, engine, usecases::storedPrintSender()).outcome
           == usecases::CustomerPrint::Printed;
}

} // namespace

int main(int argc, char **argv)
{
    // The print draws with Qt's fonts, as kuramasu-cli print does, on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        bench::print(u"usage: bench_cli DATAFOLDER [group] [scratch group] [runs] [slot]"_s);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath() + u'/';
    const int group = args.value(2, u"1"_s).toInt();
    const int scratch = args.value(3, u"10"_s).toInt();
    const int runs = std::max(1, args.value(4, u"5"_s).toInt());
    const int slot = args.value(5, u"3"_s).toInt();
    const QString cliFile = folder + u"bench_cli.csv"_s;
    const QString ownFile = folder + u"bench_own.csv"_s;
    storage::DataFolder probe;
    if (!usecases::openDataFolder(folder, {}, std::nullopt, probe)) {
        bench::print(u"not a data folder: "_s + folder);
        return 1;
    }
    const QString scratchFile = probe.databasePath(scratch);
    bench::print(u"load %1; group %2 exported, imported into group %3; %4 runs"_s.arg(bench::loadAverage())
                     .arg(group)
                     .arg(scratch)
                     .arg(runs));

    Sides exports, imports;
    for (int round = 0; round < runs; ++round) {
        const auto cliSide = [&] {
            return bench::timeMs([&] {
                if (!runCli({u"export"_s, folder, u"-g"_s, QString::number(group), u"-o"_s, cliFile, u"-q"_s}))
                    bench::print(u"kuramasu-cli export failed"_s);
            });
        };
        const auto ownSide = [&] {
            return bench::timeMs([&] {
                if (!exportInProcess(folder, group, ownFile))
                    bench::print(u"library export failed"_s);
            });
        };
        timeRun(round, exports, cliSide, ownSide, true);
    }
    QFile a(cliFile), b(ownFile);
    const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    bench::print(u"export: kuramasu-cli %1 ms, library %2 ms, ratio %3 (first run %4 / %5 ms); same bytes: %6"_s
                     .arg(bench::median(exports.cli), 0, 'f', 1)
                     .arg(bench::median(exports.own), 0, 'f', 1)
                     .arg(bench::median(exports.cli) / bench::median(exports.own), 0, 'f', 3)
                     .arg(exports.cliCold, 0, 'f', 1)
                     .arg(exports.ownCold, 0, 'f', 1)
                     .arg(same ? u"yes"_s : u"NO"_s));
    bench::print(u"export, the library deriving the file keys anew: %1 ms, ratio %2"_s
                     .arg(bench::median(exports.fresh), 0, 'f', 1)
                     .arg(bench::median(exports.cli) / bench::median(exports.fresh), 0, 'f', 3));

    for (int round = 0; round < runs; ++round) {
        const auto cliSide = [&] {
            QFile::remove(scratchFile);
            return bench::timeMs([&] {
                if (!runCli({u"import"_s, folder, ownFile, u"-g"_s, QString::number(scratch), u"-q"_s}))
                    bench::print(u"kuramasu-cli import failed"_s);
            });
        };
        const auto ownSide = [&] {
            QFile::remove(scratchFile);
            return bench::timeMs([&] {
                if (!importInProcess(folder, scratch, ownFile))
                    bench::print(u"library import failed"_s);
            });
        };
        timeRun(round, imports, cliSide, ownSide, false);
    }
    bench::print(u"import: kuramasu-cli %1 ms, library %2 ms, ratio %3"_s
                     .arg(bench::median(imports.cli), 0, 'f', 1)
                     .arg(bench::median(imports.own), 0, 'f', 1)
                     .arg(bench::median(imports.cli) / bench::median(imports.own), 0, 'f', 3));
    QFile::remove(scratchFile);
    QFile::remove(cliFile);
    QFile::remove(ownFile);

    const QString cliPdf = folder + u"bench_cli.pdf"_s;
    const QString ownPdf = folder + u"bench_own.pdf"_s;
    Sides prints;
    for (int round = 0; round < runs; ++round) {
        const auto cliSide = [&] {
            return bench::timeMs([&] {
                if (!runCli({u"print"_s, folder, u"-g"_s, QString::number(group), u"-s"_s, QString::number(slot),
                             u"--pdf"_s, cliPdf, u"-q"_s}))
                    bench::print(u"kuramasu-cli print failed"_s);
            });
        };
        const auto ownSide = [&] {
            return bench::timeMs([&] {
                if (!printInProcess(folder, group, slot, ownPdf))
                    bench::print(u"library print failed"_s);
            });
        };
        timeRun(round, prints, cliSide, ownSide, true);
    }
    bench::print(u"print (slot %1, %2 kB PDF): kuramasu-cli %3 ms, library %4 ms, ratio %5 (first run %6 / %7 ms); "_s
                 u"load %8"_s.arg(slot)
                     .arg(QFileInfo(cliPdf).size() / 1024)
                     .arg(bench::median(prints.cli), 0, 'f', 1)
                     .arg(bench::median(prints.own), 0, 'f', 1)
                     .arg(bench::median(prints.cli) / bench::median(prints.own), 0, 'f', 3)
                     .arg(prints.cliCold, 0, 'f', 1)
                     .arg(prints.ownCold, 0, 'f', 1)
                     .arg(bench::loadAverage()));
    bench::print(u"print, the library deriving the file keys anew: %1 ms, ratio %2"_s
                     .arg(bench::median(prints.fresh), 0, 'f', 1)
                     .arg(bench::median(prints.cli) / bench::median(prints.fresh), 0, 'f', 3));
    QFile::remove(cliPdf);
    QFile::remove(ownPdf);
    return 0;
}
