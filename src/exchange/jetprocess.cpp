#include "jetprocess.h"

#include "jetpipe.h"

#include "platform/installdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace exchange {
namespace {

JetReadEnd failed(QString *error, JetReadEnd end, const QString &text)
{
    if (error)
        *error = text;
    return end;
}

void limit(int resource, rlim_t value)
{
    const rlimit l{value, value};
    setrlimit(resource, &l);
}

// A build with AddressSanitizer (README: the sanitizer build) reserves terabytes of address space for its
// shadow memory: an address-space limit would stop the helper before it starts. Its own handler would
// also turn a crash into an exit status; the helper is told to leave crashes to the system.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace

bool jetReaderMemoryLimitApplies()
{
    return !kAddressSanitizer;
}

QString defaultJetReaderProgram()
{
    return platform::helperProgramPath(QCoreApplication::applicationDirPath(), u"kuramasu-jetread"_s);
}

JetReadEnd readJetTableApart(const JetReaderProcess &reader, const QString &path, const QString &table,
                             const QStringList &columns, JetRows &result, QString *error)
{
    if (!QFileInfo(path).isFile())
        return failed(error, JetReadEnd::Refused, u"the file does not exist: "_s + path);
    const QString program = reader.program.isEmpty() ? defaultJetReaderProgram() : reader.program;
    QProcess helper;
    helper.setProgram(program);
    helper.setArguments(QStringList{path, table} + columns);
    helper.setStandardInputFile(QProcess::nullDevice());
    // libmdb's own complaints are of no use to the user and could quote the file.
    helper.setStandardErrorFile(QProcess::nullDevice());
    const int cpu = reader.cpuSeconds;
    const qint64 memory = reader.memoryBytes;
    // Runs in the helper between fork and exec: only calls that are safe there.
    helper.setChildProcessModifier([cpu, memory] {
        limit(RLIMIT_CPU, rlim_t(cpu));
        if (!kAddressSanitizer)
            limit(RLIMIT_AS, rlim_t(memory));
        limit(RLIMIT_CORE, 0);
    });
    if (kAddressSanitizer) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString options = environment.value(u"ASAN_OPTIONS"_s);
        environment.insert(u"ASAN_OPTIONS"_s,
                           (options.isEmpty() ? QString() : options + u':') + u"handle_segv=0:handle_sigbus=0"_s);
        helper.setProcessEnvironment(environment);
    }
    helper.start(QIODevice::ReadOnly);
    if (!helper.waitForStarted(30000))
        return failed(error, JetReadEnd::NotStarted, program + u" cannot be started: "_s + helper.errorString());

    jetpipe::Decoder decoder(int(columns.size()));
    const QString what = u"the reader of "_s + QFileInfo(path).fileName() + u" ("_s + table + u")"_s;
    auto stop = [&helper] {
        helper.kill();
        helper.waitForFinished(-1);
    };
    for (;;) {
        const bool arrived = helper.waitForReadyRead(reader.idleSeconds * 1000);
        if (!decoder.feed(helper.readAllStandardOutput())) {
            stop();
            return failed(error, JetReadEnd::Broke, what + u" sent a broken stream: "_s + decoder.error());
        }
        if (arrived)
            continue;
        if (helper.state() == QProcess::NotRunning)
            break;
        // Nothing came for the whole time: the helper hangs (libmdb in a loop over a damaged page).
        stop();
        return failed(error, JetReadEnd::Broke,
                      what + u" was ended after %1 seconds without output"_s.arg(reader.idleSeconds));
    }
    helper.waitForFinished(-1);
    if (!decoder.feed(helper.readAllStandardOutput())) {
        return failed(error, JetReadEnd::Broke, what + u" sent a broken stream: "_s + decoder.error());
    }
    if (helper.exitStatus() == QProcess::CrashExit)
        // The exit code of a crashed process is the signal that ended it.
        return failed(
            error, JetReadEnd::Broke,
            what
                + u" crashed (signal %1; limits %2 s of processor time, %3 MB of memory)"_s.arg(helper.exitCode())
                      .arg(reader.cpuSeconds)
                      .arg(reader.memoryBytes / (1024 * 1024)));
    if (decoder.readerFailed())
        return failed(error, JetReadEnd::Refused, decoder.error());
    if (!decoder.finish())
        return failed(error, JetReadEnd::Broke,
                      what + u" ended (exit code %1) with a broken stream: "_s.arg(helper.exitCode())
                          + decoder.error());
    if (helper.exitCode() != 0)
        return failed(error, JetReadEnd::Broke, what + u" ended with exit code %1"_s.arg(helper.exitCode()));
    result.columns = columns;
    result.rows = std::move(decoder.rows());
    return JetReadEnd::Read;
}

QString findFileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace exchange
