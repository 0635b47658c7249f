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

using namespace Qt::StringLiterals;

namespace {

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

    QList<double> cliExport, ownExport, freshExport, cliImport, ownImport;
    double cliExportCold = 0, ownExportCold = 0;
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
        double c = 0, o = 0;
        if (round % 2 == 0) {
            c = cliSide();
            o = ownSide();
        } else {
            o = ownSide();
            c = cliSide();
        }
        if (round == 0) {
            cliExportCold = c;
            ownExportCold = o;
        }
        cliExport.append(c);
        ownExport.append(o);
        // The library once more deriving the file keys as a new process must.
        storage::keys::testing::forgetKeys();
        freshExport.append(ownSide());
    }
    QFile a(cliFile), b(ownFile);
    const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    bench::print(u"export: kuramasu-cli %1 ms, library %2 ms, ratio %3 (first run %4 / %5 ms); same bytes: %6"_s
                     .arg(bench::median(cliExport), 0, 'f', 1)
                     .arg(bench::median(ownExport), 0, 'f', 1)
                     .arg(bench::median(cliExport) / bench::median(ownExport), 0, 'f', 3)
                     .arg(cliExportCold, 0, 'f', 1)
                     .arg(ownExportCold, 0, 'f', 1)
                     .arg(same ? u"yes"_s : u"NO"_s));
    bench::print(u"export, the library deriving the file keys anew: %1 ms, ratio %2"_s
                     .arg(bench::median(freshExport), 0, 'f', 1)
                     .arg(bench::median(cliExport) / bench::median(freshExport), 0, 'f', 3));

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
        if (round % 2 == 0) {
            cliImport.append(cliSide());
            ownImport.append(ownSide());
        } else {
            ownImport.append(ownSide());
            cliImport.append(cliSide());
        }
    }
    bench::print(u"import: kuramasu-cli %1 ms, library %2 ms, ratio %3"_s
                     .arg(bench::median(cliImport), 0, 'f', 1)
                     .arg(bench::median(ownImport), 0, 'f', 1)
                     .arg(bench::median(cliImport) / bench::median(ownImport), 0, 'f', 3));
    QFile::remove(scratchFile);
    QFile::remove(cliFile);
    QFile::remove(ownFile);

    const QString cliPdf = folder + u"bench_cli.pdf"_s;
    const QString ownPdf = folder + u"bench_own.pdf"_s;
    QList<double> cliPrint, ownPrint, freshPrint;
    double cliPrintCold = 0, ownPrintCold = 0;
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
        double c = 0, o = 0;
        if (round % 2 == 0) {
            c = cliSide();
            o = ownSide();
        } else {
            o = ownSide();
            c = cliSide();
        }
        if (round == 0) {
            cliPrintCold = c;
            ownPrintCold = o;
        }
        cliPrint.append(c);
        ownPrint.append(o);
        // The library once more deriving the file keys as a new process must (the fonts stay loaded).
        storage::keys::testing::forgetKeys();
        freshPrint.append(ownSide());
    }
    bench::print(u"print (slot %1, %2 kB PDF): kuramasu-cli %3 ms, library %4 ms, ratio %5 (first run %6 / %7 ms); "_s
                 u"load %8"_s.arg(slot)
                     .arg(QFileInfo(cliPdf).size() / 1024)
                     .arg(bench::median(cliPrint), 0, 'f', 1)
                     .arg(bench::median(ownPrint), 0, 'f', 1)
                     .arg(bench::median(cliPrint) / bench::median(ownPrint), 0, 'f', 3)
                     .arg(cliPrintCold, 0, 'f', 1)
                     .arg(ownPrintCold, 0, 'f', 1)
                     .arg(bench::loadAverage()));
    bench::print(u"print, the library deriving the file keys anew: %1 ms, ratio %2"_s
                     .arg(bench::median(freshPrint), 0, 'f', 1)
                     .arg(bench::median(cliPrint) / bench::median(freshPrint), 0, 'f', 3));
    QFile::remove(cliPdf);
    QFile::remove(ownPdf);
    return 0;
}
