#pragma once

#include "jetrows.h"

#include <QString>
#include <QStringList>

// Reading a table of a previous-version Jet file in a process of its own: kuramasu-jetread, installed
// beside the program. libmdb, which does the reading there, is C code we do not own; a damaged file can
// make it crash, loop or eat memory. Here that ends only the helper, and the read fails with a reason,
// while the program carries on. The rows come over a pipe in the stream of jetpipe.h, checked as they come.
namespace exchange {

// The helper and the limits it runs under.
struct JetReaderProcess
{
    // The helper's path; empty: kuramasu-jetread in the folder of the running program.
    QString program;
    // The longest the helper may go without handing over anything before it is ended.
    int idleSeconds = 60;
    // Processor time and address space the helper may take (set as its resource limits).
    int cpuSeconds = 600;
    qint64 memoryBytes = qint64(2) * 1024 * 1024 * 1024;
};

// How a read through the helper ended.
enum class JetReadEnd {
    Read,       // the table was read
    Refused,    // the helper read the file and said why it could not give the table (no such table, column…)
    Broke,      // the helper crashed, overran a limit or sent what is not a valid stream: the file is suspect
    NotStarted, // the helper could not be started
};

// Whether memoryBytes is applied: not in a build with AddressSanitizer, whose shadow memory takes more
// address space than any limit would allow.
bool jetReaderMemoryLimitApplies();

// The path of kuramasu-jetread: beside the running program, else in the installation's libexec/kuramasu.
QString defaultJetReaderProgram();

// As readJetTable (jetreader.h), but read by the helper. error says why it failed, for the log.
JetReadEnd readJetTableApart(const JetReaderProcess &reader, const QString &path, const QString &table,
                             const QStringList &columns, JetRows &result, QString *error = nullptr);

} // namespace exchange
