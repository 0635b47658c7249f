/*
 * Runs the command-line tool as a child process and hands back its exit status and both output
 * streams for a test to compare. environment() prepares the child's variables and cli() runs it to
 * the end with them. HeldFile keeps a second process alive meanwhile, so that a test can meet a
 * held file.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// kuramasu-cli run as a process, as a script runs it: without a display, under the language given.
namespace clirun {

struct Run
{
    int status = -1; // -1: it did not end by itself
    QByteArray out;
    QString err;
};

inline QProcessEnvironment environment(const QString &lang, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES would override the LANG set below.
    for (const QString &name :
         {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM"),
          QStringLiteral("LC_ALL"), QStringLiteral("LC_MESSAGES"), QStringLiteral("KURAMASU_PASSWORD")})
        env.remove(name);
    env.insert(QStringLiteral("LANG"), lang);
    // Applied last, so extra can replace LANG or put back a variable removed above.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    return env;
}

inline Run cli(const QStringList &arguments, const QString &lang = QStringLiteral("C.UTF-8"),
               const QProcessEnvironment &extra = {})
{
    QProcess process;
    process.setProcessEnvironment(environment(lang, extra));
    process.start(QStringLiteral(KURAMASU_CLI), arguments);
    // A read from standard input meets end of file at once instead of waiting out the timeout.
    process.closeWriteChannel();
    Run run;
    // A failed start, a crash or 120 seconds without an end leaves status -1 and both streams
    // empty.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// One line on standard error, from the tool.
inline bool oneErrorLine(const Run &run)
{
    return run.err.startsWith(QStringLiteral("kuramasu-cli: ")) && run.err.endsWith(u'\n') && run.err.count(u'\n') == 1;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds a database file in another process (storage_lock_holder) until it is destroyed.
class HeldFile
{
public:
    HeldFile(const QString &path, const QString &password)
    {
        m_process.start(QStringLiteral(LOCK_HOLDER), {path, password, QStringLiteral("exclusive")});
        // False if the first line isn't "ready" or nothing comes within 20 seconds, so check
        // ready() first.
        m_ready = m_process.waitForReadyRead(20000) && m_process.readLine().trimmed() == "ready";
    }
    ~HeldFile()
    {
        // End of input tells the holder to finish; waiting keeps later steps from overtaking its
        // exit.
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace clirun
