// Loaded into the real program by bench_startup (LD_PRELOAD): every paint of a progress bar is written, as it
// happens, to the file named by KURAMASU_BENCH_PAINTLOG, one line each: the monotonic clock in nanoseconds,
// the bar's value, minimum and maximum. The program itself is not changed: an application-wide event
// filter sees the paint events (also those of a synchronous repaint) before the bar does.
#include <QApplication>
#include <QEvent>
#include <QProgressBar>

#include <cstdio>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

class PaintLog : public QObject
{
public:
    explicit PaintLog(int fd) : m_fd(fd) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (const auto *bar = qobject_cast<const QProgressBar *>(watched)) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                char line[96];
                const int n = std::snprintf(line, sizeof line, "%lld %d %d %d\n",
                                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                            bar->value(), bar->minimum(), bar->maximum());
                if (n > 0 && ::write(m_fd, line, size_t(n)) < 0) {
                    // nothing to be done: the benchmark sees the lines that were written
                }
            }
        }
        return false;
    }

private:
    int m_fd;
};

void installPaintLog()
{
    const QByteArray path = qgetenv("KURAMASU_BENCH_PAINTLOG");
    if (path.isEmpty())
        return;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    auto *log = new PaintLog(fd);
    log->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(log);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installPaintLog)
