// The failing file layer. Defined in the executable, these functions take the place of the C library's
// for every library the process loads; each hands the call on to the C library's own (dlsym RTLD_NEXT)
// unless it is the one armed.

#include "faultlayer.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace faultlayer {
namespace {

// The one record that arm() fills and every replaced call reads. The flags and counters are atomic
// because calls may come from several threads. The other fields are plain, so arm() clears armed
// before it changes them and sets it again last.
struct State
{
    std::atomic<bool> armed{false};
    std::atomic<bool> fired{false};
    std::string folder; // ends with '/'
    Call kind = Call::Write;
    int n = 0;
    Outcome outcome = Outcome::Fail;
    int error = EIO;
    // Indexed by the value of Call, Write 0 to Unlink 3. Another enumerator needs a longer array.
    std::atomic<int> counts[4]{};
};

State &state()
{
    // Built on first use, since write() may be called by another static initializer before this
    // file's own would have run.
    static State s;
    return s;
}

bool underFolder(const char *path)
{
    if (!path)
        return false;
    const std::string &folder = state().folder;
    // A comparison of text only: relative paths and symbolic links are not resolved. The '/' at
    // the end of folder keeps "/tmp/ab/x" from matching the folder "/tmp/a".
    return std::strncmp(path, folder.c_str(), folder.size()) == 0;
}

bool fdUnderFolder(int fd)
{
    char link[64];
    // The kernel shows each open descriptor as a link to its file. For a pipe or socket the link
    // reads like "pipe:[123]", which matches no absolute folder.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink() writes no terminator, so one byte is kept back for it.
    const ssize_t size = ::readlink(link, target, sizeof target - 1);
    if (size <= 0)
        return false;
    target[size] = '\0';
    return underFolder(target);
}

// Counts the call; true when it is the one that must fail (errno is set then). Ends the process when that
// is the outcome armed.
bool strikes(Call kind, bool watched)
{
    State &s = state();
    if (!s.armed.load() || !watched)
        return false;
    // The increment is atomic, so two threads get different numbers and only one of them can meet
    // n.
    const int seen = ++s.counts[int(kind)];
    // With n = 3 the first two calls of the kind pass, the third strikes and the fourth passes
    // again. Calls of other kinds are counted but never strike.
    if (kind != s.kind || seen != s.n || s.n == 0)
        return false;
    s.fired = true;
    // _exit() runs no destructors or exit handlers and flushes no stdio buffers, so buffered data
    // is lost as in a kill.
    if (s.outcome == Outcome::EndProcess)
        ::_exit(kEndedExitCode);
    errno = s.error;
    return true;
}

template<typename F>
F next(const char *symbol)
{
    // RTLD_NEXT searches the libraries after this one. A plain call by name would come back to the
    // replacement and recurse without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

} // namespace

void arm(const QString &folder, Call kind, int n, Outcome outcome, int error)
{
    State &s = state();
    s.armed = false;
    s.folder = QFile::encodeName(folder).toStdString();
    if (s.folder.empty() || s.folder.back() != '/')
        s.folder += '/';
    s.kind = kind;
    s.n = n;
    s.outcome = outcome;
    s.error = error;
    s.fired = false;
    for (auto &c : s.counts)
        c = 0;
    s.armed = true;
}

void disarm()
{
    state().armed = false;
}

int count(Call kind)
{
    return state().counts[int(kind)].load();
}

bool fired()
{
    return state().fired.load();
}

const char *name(Call kind)
{
    switch (kind) {
    case Call::Write:
        return "write";
    case Call::Sync:
        return "sync";
    case Call::Rename:
        return "rename";
    case Call::Unlink:
        return "unlink";
    }
    return "?";
}

} // namespace faultlayer

using faultlayer::Call;

extern "C" {

ssize_t write(int fd, const void *buffer, size_t size)
{
    static const auto real = faultlayer::next<ssize_t (*)(int, const void *, size_t)>("write");
    // Descriptors 0 to 2 are left out, so test output is never counted. Testing armed first spares
    // the readlink() while nothing is armed.
    if (faultlayer::state().armed.load() && fd > 2 && faultlayer::strikes(Call::Write, faultlayer::fdUnderFolder(fd)))
        return -1;
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void *buffer, size_t size, off_t offset)
{
    // Counts as Call::Write, so n runs over write, pwrite and pwrite64 together.
    static const auto real = faultlayer::next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    if (faultlayer::state().armed.load() && faultlayer::strikes(Call::Write, faultlayer::fdUnderFolder(fd)))
        return -1;
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t size, off64_t offset)
{
    static const auto real = faultlayer::next<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    if (faultlayer::state().armed.load() && faultlayer::strikes(Call::Write, faultlayer::fdUnderFolder(fd)))
        return -1;
    return real(fd, buffer, size, offset);
}

int fsync(int fd)
{
    static const auto real = faultlayer::next<int (*)(int)>("fsync");
    if (faultlayer::state().armed.load() && faultlayer::strikes(Call::Sync, faultlayer::fdUnderFolder(fd)))
        return -1;
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = faultlayer::next<int (*)(int)>("fdatasync");
    if (faultlayer::state().armed.load() && faultlayer::strikes(Call::Sync, faultlayer::fdUnderFolder(fd)))
        return -1;
    return real(fd);
}

int rename(const char *from, const char *to)
{
    static const auto real = faultlayer::next<int (*)(const char *, const char *)>("rename");
    if (faultlayer::state().armed.load()
        && faultlayer::strikes(Call::Rename, faultlayer::underFolder(from) || faultlayer::underFolder(to)))
        return -1;
    return real(from, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static const auto real = faultlayer::next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    // The directory descriptors are not looked at, so only absolute paths under the folder are
    // counted.
    if (faultlayer::state().armed.load()
        && faultlayer::strikes(Call::Rename, faultlayer::underFolder(from) || faultlayer::underFolder(to)))
        return -1;
    // A C library without renameat2 gives a null pointer; the caller then gets the error of a
    // kernel that lacks the call.
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    static const auto real = faultlayer::next<int (*)(const char *)>("unlink");
    if (faultlayer::state().armed.load() && faultlayer::strikes(Call::Unlink, faultlayer::underFolder(path)))
        return -1;
    return real(path);
}

} // extern "C"
