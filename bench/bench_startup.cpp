// Times the start of work as a user meets it, in the real program: a new process of kuramasu on the data
// folder shows its initial menu; after a pause (the user reads the menu) Alt+S is pressed through the X
// server (XTest, as a keyboard would); the clock runs from the key press until the customer list is on
// the screen, which the benchmark sees in the window's pixels (XGetImage, polled every millisecond): the
// condition column of the list rows in its own colour (192, 192, 255). The memory of the process is read
// once the list is shown. Every process is a first start (cold); the first process of the run also
// finds the files outside the page cache when nothing read them before.
//
// The paints of the progress bar are counted in the same processes: the library bench_paintlog, loaded
// into the program (LD_PRELOAD), writes the time, value and range of every paint of a progress bar. The
// list load of the start runs from the bar's first paint at 0 of the group's rows to its paint at the full
// bar; the bar may paint at its start, at its end and once per 40 ms of work between.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" bench_startup [--evict] DATAFOLDER [processes (default 5)]
//       [pause before Alt+S in ms (default 500)]
//
// --evict drops the data folder's files from the system's page cache before each process
// (posix_fadvise, these files only): every start then reads them from the disk, as the first start after
// booting the PC does.
//
// DATAFOLDER is filled by bench_generate (group 1 with 20,000 customers shows the goal's case); the program
// runs standalone on it with a settings file of its own, so the window opens at its default place.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using bench::median;
using bench::print;

// XTest's key injection, taken from the library at run time (only its runtime is installed).
using FakeKeyEvent = int (*)(Display *, unsigned int keycode, Bool press, unsigned long delay);

QString windowName(Display *dpy, Window w)
{
    static const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QString name;
    if (XGetWindowProperty(dpy, w, netWmName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success
        && data) {
        name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
        XFree(data);
    }
    return name;
}

// The viewable top-level window of that name, or None.
Window findWindow(Display *dpy, const QString &name)
{
    Window root = DefaultRootWindow(dpy), parent = None, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
        return None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable
            && windowName(dpy, children[i]) == name)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// Whether the window shows the condition column of list rows: in the left part of the window, at least
// 300 pixels in its colour (a few rows' cells; nothing else of the window has that colour).
bool showsListRows(Display *dpy, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return false;
    const int width = std::min(a.width, 240);
    XImage *image = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    int pixels = 0;
    for (int y = 0; y < a.height && pixels < 300; ++y)
        for (int x = 0; x < width; ++x)
            pixels += (XGetPixel(image, x, y) & 0xffffff) == 0xc0c0ff;
    XDestroyImage(image);
    return pixels >= 300;
}

qint64 residentKb(qint64 pid)
{
    QFile f(u"/proc/%1/status"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QByteArray value = line.mid(6).trimmed();
            return value.left(value.indexOf(' ')).toLongLong();
        }
    }
    return -1;
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Paint
{
    qint64 ns = 0;
    int value = 0, minimum = 0, maximum = 0;
};

QList<Paint> readPaints(const QString &path, qint64 fromNs)
{
    QList<Paint> paints;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return paints;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 4)
            continue;
        const Paint p{parts[0].toLongLong(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
        if (p.ns >= fromNs)
            paints << p;
    }
    return paints;
}

// The paints of the list load: from the first paint at the start of a range of more than one row to the
// first paint of the full bar after it. Empty when the log shows no such load.
QList<Paint> listLoadPaints(const QList<Paint> &paints)
{
    qsizetype first = 0;
    while (first < paints.size() && !(paints[first].maximum > 1 && paints[first].value == paints[first].minimum))
        ++first;
    for (qsizetype last = first; last < paints.size(); ++last)
        if (paints[last].maximum == paints[first].maximum && paints[last].value == paints[last].maximum)
            return paints.mid(first, last - first + 1);
    return {};
}

// Drops the folder's files from the page cache (written pages are written first).
void evictFromPageCache(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs, int pollMs = 1)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::usleep(unsigned(pollMs) * 1000);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool evict = args.removeAll(u"--evict"_s) > 0;
    bool ok = args.size() >= 2 && args.size() <= 4 && !args[1].startsWith(u'-');
    const int processes = args.size() > 2 ? args[2].toInt(&ok) : 5;
    bool pauseOk = true;
    const int pauseMs = args.size() > 3 ? args[3].toInt(&pauseOk) : 500;
    if (!ok || !pauseOk || processes < 1 || pauseMs < 0) {
        print(u"usage: xvfb-run -a -s \"-screen 0 1600x1000x24\" bench_startup [--evict] DATAFOLDER [processes (5)] "
              u"[pause before Alt+S, ms (500)]"_s);
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        print(u"no X display: run under xvfb-run"_s);
        return 2;
    }
    void *xtest = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey = xtest ? reinterpret_cast<FakeKeyEvent>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) {
        print(u"libXtst.so.6 (XTest) is not installed"_s);
        return 2;
    }
    const unsigned int alt = XKeysymToKeycode(dpy, XK_Alt_L);
    const unsigned int s = XKeysymToKeycode(dpy, XK_s);
    const QString data = QDir(args[1]).absolutePath() + u'/';
    const QString menuTitle = u"『クラマス 3.0』 初期メニュ"_s;
    const QString mainTitle = u"『クラマス』"_s;

    print(u"load average before: %1"_s.arg(bench::loadAverage()));
    QList<double> painted, memoryMb;
    bool paintsWithin = true;
    for (int p = 0; p < processes; ++p) {
        QTemporaryDir user;
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString paintLog = user.filePath(u"paints.log"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LD_PRELOAD"_s, QStringLiteral(PAINTLOG_LIBRARY));
        environment.insert(u"KURAMASU_BENCH_PAINTLOG"_s, paintLog);
        program.setProcessEnvironment(environment);
        if (evict)
            evictFromPageCache(data);
        program.start(QStringLiteral(KURAMASU_PROGRAM),
                      {u"--program-folder"_s, data, u"--settings-file"_s, user.filePath(u"user.ini"_s)});
        Window menu = None;
        if (!program.waitForStarted()
            || !waitFor([&] { return (menu = findWindow(dpy, menuTitle)) != None; }, 30000, 5)) {
            print(u"process %1: the initial menu did not appear"_s.arg(p + 1));
            return 1;
        }
        QThread::msleep(unsigned(pauseMs)); // the user reads the menu
        XSetInputFocus(dpy, menu, RevertToParent, CurrentTime);
        XSync(dpy, False);
        QThread::msleep(50); // the menu takes the focus

        QElapsedTimer clock;
        clock.start();
        const qint64 pressedNs = monotonicNs();
        fakeKey(dpy, alt, True, 0);
        fakeKey(dpy, s, True, 0);
        fakeKey(dpy, s, False, 0);
        fakeKey(dpy, alt, False, 0);
        XFlush(dpy);
        Window main = None;
        const bool shown = waitFor(
            [&] {
                if (main == None)
                    main = findWindow(dpy, mainTitle);
                return main != None && showsListRows(dpy, main);
            },
            60000);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!shown) {
            print(u"process %1: no list appeared within a minute"_s.arg(p + 1));
            program.kill();
            program.waitForFinished();
            return 1;
        }
        painted << ms;
        QThread::msleep(300); // settled: what the process holds with the list open
        memoryMb << residentKb(program.processId()) / 1024.0;
        print(u"process %1: Alt+S to the list on the screen %2 ms, resident %3 MB"_s.arg(p + 1)
                  .arg(ms, 0, 'f', 1)
                  .arg(memoryMb.last(), 0, 'f', 1));
        const QList<Paint> load = listLoadPaints(readPaints(paintLog, pressedNs));
        if (load.isEmpty()) {
            print(u"  progress bar: no list load seen in its paints"_s);
            paintsWithin = false;
        } else {
            const double spanMs = double(load.last().ns - load.first().ns) / 1e6;
            QStringList at;
            for (const Paint &paint : load)
                at << u"%1 ms (%2/%3)"_s.arg(double(paint.ns - pressedNs) / 1e6, 0, 'f', 1)
                          .arg(paint.value)
                          .arg(paint.maximum);
            const qsizetype allowed = 2 + qsizetype(spanMs / 40);
            paintsWithin = paintsWithin && load.size() <= allowed;
            print(u"  progress bar: %1 paints during the list load of %2 ms (allowed %3): %4"_s.arg(load.size())
                      .arg(spanMs, 0, 'f', 1)
                      .arg(allowed)
                      .arg(at.join(u", "_s)));
        }
        program.kill(); // the benchmark's own child; it writes nothing on the way out
        program.waitForFinished();
    }
    XCloseDisplay(dpy);
    print(u"load average after:  %1"_s.arg(bench::loadAverage()));
    QList<double> later = painted.mid(1);
    // Every process is a new one; with --evict its files also come from the disk.
    const QString kind = evict ? u"COLD (every process a first start, its files read from the disk)"_s
                               : u"COLD process (every process a first start, the files in the page cache)"_s;
    print(u"%1: median of %2 processes %3 ms; the first process %4 ms, the others' median %5 ms"_s.arg(kind)
              .arg(painted.size())
              .arg(median(painted), 0, 'f', 1)
              .arg(painted.first(), 0, 'f', 1)
              .arg(later.isEmpty() ? 0 : median(later), 0, 'f', 1));
    print(u"memory with the list open: resident %1 MB (median)"_s.arg(median(memoryMb), 0, 'f', 1));
    print(paintsWithin ? u"progress bar: at most one paint per 40 ms of the list load in every process"_s
                       : u"progress bar: MORE paints than one per 40 ms of the list load (or no load seen)"_s);
    return 0;
}
