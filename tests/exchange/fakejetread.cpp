// A stand-in for kuramasu-jetread that misbehaves as the file it is given says (its first word), so that
// the tests can see what the program makes of each way a reader can fail:
//   crash            ends by SIGABRT
//   hang             sends nothing and waits
//   memory BYTES     takes and touches BYTES of memory, then sends a valid empty table
//   garbage          sends a frame of an unknown kind
//   trailing         sends a valid empty table and more bytes after it
//   quiet            ends with exit status 0 and sends nothing
//   exit3            sends a valid empty table and ends with exit status 3
#include "exchange/jetpipe.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

void put(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void emptyTable(int columns)
{
    put(exchange::jetpipe::encodeStart(columns));
    put(exchange::jetpipe::encodeEnd(0));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> words = file.readAll().simplified().split(' ');
    const QByteArray mode = words.value(0);
    const int columns = argc - 3;
    if (mode == "crash") {
        std::abort();
    } else if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::hours(1));
    } else if (mode == "memory") {
        const size_t total = size_t(words.value(1).toLongLong());
        std::vector<std::unique_ptr<char[]>> blocks;
        const size_t block = 16 * 1024 * 1024;
        for (size_t taken = 0; taken < total; taken += block) {
            blocks.emplace_back(new char[block]);
            std::memset(blocks.back().get(), 1, block);
        }
        emptyTable(columns);
    } else if (mode == "garbage") {
        put(exchange::jetpipe::encodeStart(columns));
        put(QByteArray("Z\0\0\0\0", 5));
    } else if (mode == "trailing") {
        emptyTable(columns);
        put("more");
    } else if (mode == "exit3") {
        emptyTable(columns);
        std::fflush(stdout);
        return 3;
    }
    return 0;
}
