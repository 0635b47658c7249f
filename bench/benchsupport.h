#pragma once

#include "platform/message.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

// What the benchmark programs share besides their own work.
namespace bench {

// A line of the report, at once (a long run shows its progress).
inline void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The middle value of the runs (the upper middle of an even count).
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// How long f takes, in milliseconds.
inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The machine's load average over 1, 5 and 15 minutes, printed beside the figures: other work on the
// machine slows both sides of a comparison.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

// Writes out what the system still holds unwritten of the folder's files, so that the next side of a
// comparison does not pay, in its own time, for the writing back of the pages the side before it changed.
// With evict, the files' pages also leave the page cache (these files only): the next side reads them
// from the disk, as the first work after the PC started does.
inline void flushFiles(const QString &folder, bool evict = false)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ::fdatasync(f.handle());
        if (evict)
            ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

// Nobody is there to answer: every question is printed after the prefix and answered by giving up (a
// retry would only fail again, for ever).
inline void answerQuestionsByGivingUp(const QString &prefix)
{
    platform::setMessagePresenter([prefix](const platform::Message &m) {
        const QString text = prefix + m.title + u' ' + QString(m.text).replace(u'\r', u' ');
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        switch (m.buttons) {
        case platform::Buttons::Ok:
            return platform::Answer::Ok;
        case platform::Buttons::YesNo:
            return platform::Answer::No;
        default:
            return platform::Answer::Cancel;
        }
    });
}

} // namespace bench
