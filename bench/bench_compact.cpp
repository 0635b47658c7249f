// Times the compaction of a database file in place beside the sqlcipher shell's sqlcipher_export of the
// same file into a new file:
//   bench_compact FILE [runs (default 3)]
// The password is the DatabasePassword of the kuramasu.ini beside FILE, else the program's default: a
// password never goes on a command line.
// Each run works on a fresh copy of FILE in a temporary folder, so the file itself is never changed. Our
// side holds the file exclusively, writes the copy, checks its row counts and runs the engine's quick
// integrity check, then renames it over the file; the shell side only exports (its figure includes
// starting the process and deriving both keys).
#include "benchsupport.h"

#include "platform/settingkeys.h"
#include "storage/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        bench::print(u"usage: bench_compact FILE [runs]"_s);
        return 2;
    }
    const QString file = args[1];
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    const QString password = QSettings(QFileInfo(file).dir().filePath(platform::inikeys::kFileName.toString()),
                                       QSettings::IniFormat)
                                 .value(platform::inikeys::kDatabasePassword.path(),
                                        platform::inikeys::kDatabasePassword.defaultValue.toString())
                                 .toString();
    const QString shell = QStandardPaths::findExecutable(u"sqlcipher"_s);
    QTemporaryDir dir;
    bench::print(
        u"file %1 (%2 MB), load %3"_s.arg(file).arg(QFileInfo(file).size() / 1e6, 0, 'f', 1).arg(bench::loadAverage()));

    QList<double> ours, theirs;
    for (int run = 0; run < runs; ++run) {
        const QString copy = dir.filePath(u"mlx30x01.mdb"_s);
        const QString temporary = dir.filePath(u"tmp.mdb"_s);
        QFile::remove(copy);
        QFile::copy(file, copy);
        QElapsedTimer t;
        t.start();
        if (const storage::Result compacted = storage::compactDatabaseFileInPlace(copy, temporary, password);
            !compacted) {
            bench::print(u"compaction failed: "_s + compacted.error());
            return 1;
        }
        ours.append(t.elapsed() / 1000.0);

        if (!shell.isEmpty()) {
            QFile::remove(copy);
            QFile::copy(file, copy);
            const QString exported = dir.filePath(u"exported.mdb"_s);
            QFile::remove(exported);
            QProcess p;
            t.restart();
            p.start(shell, {copy});
            p.write((u"PRAGMA key = '"_s + password + u"';\nATTACH DATABASE '"_s + exported + u"' AS c KEY '"_s
                     + password + u"';\nSELECT sqlcipher_export('c');\nDETACH DATABASE c;\n"_s)
                        .toUtf8());
            p.closeWriteChannel();
            p.waitForFinished(-1);
            theirs.append(t.elapsed() / 1000.0);
            QFile::remove(exported);
        }
        bench::print(u"run %1: ours %2 s, sqlcipher shell %3 s"_s.arg(run + 1)
                         .arg(ours.last(), 0, 'f', 2)
                         .arg(theirs.isEmpty() ? 0.0 : theirs.last(), 0, 'f', 2));
    }
    const double o = bench::median(ours);
    const double s = bench::median(theirs);
    bench::print(u"median: ours %1 s, sqlcipher shell %2 s, ratio %3 (load %4)"_s.arg(o, 0, 'f', 2)
                     .arg(s, 0, 'f', 2)
                     .arg(s > 0 ? o / s : 0.0, 0, 'f', 2)
                     .arg(bench::loadAverage()));
    return 0;
}
